// The board's caller log, opened for reading only: never written, moved or
// cut. It may lie anywhere, a symbolic link to it included, for the run reads
// it with the rights of the day directory's owner alone. It is read a piece
// at a time, so that a run holds no more of it than one chunk.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "file_system.h"
#include "report.h"

class BoardLog {
 public:
  // Opens the log; a missing one, one that cannot be read and one that is no
  // ordinary file (a FIFO is refused without waiting for a writer) stop the run.
  static Outcome open(const std::string& path, BoardLog& log);

  const disk::FileStatus& status() const { return status_; }
  // Its whole records, as they were when it was opened.
  std::int64_t wholeLength() const;

  // Reads the bytes at position into buffer (fewer at the log's end); the
  // bytes read, or a refusal.
  Outcome read(std::int64_t position, std::span<std::uint8_t> buffer, std::int64_t& got) const;

  // Forces what the board wrote onto the storage, as far as the platform
  // lets a reader do it (Linux does).
  Outcome sync() const;

 private:
  std::string path_;
  disk::Handle handle_;
  disk::FileStatus status_;
};
