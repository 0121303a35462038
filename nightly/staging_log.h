// The staging log DAYDIR/CALLER, where DIURNIX finds the entries of one
// chunk: made here alone (anew, no link followed), written from the pieces
// of the board's log that go to DIURNIX, held open while DIURNIX runs so
// that a file put in its place meanwhile is noticed, and removed after.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "file_system.h"

class StagingLog {
 public:
  explicit StagingLog(std::string path) : path_(std::move(path)) {}

  // Makes it anew (whatever bore the name is removed first) and empty; 0 or
  // the errno value.
  int make();

  // Appends bytes; 0 or the errno value.
  int append(std::span<const std::uint8_t> bytes);

  // Whether the name still denotes the file made.
  bool stillOurs() const;

  // Removes it for good (not the directory's entry: see the caller); 0 or
  // the errno value. Removing one that is not there is no failure.
  int remove();

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  disk::Handle handle_;
  disk::FileStatus made_;
  std::int64_t length_ = 0;
};
