// A directory of the fuzz targets held open from input to input, listed and
// its files read, written and removed through that one stream. Rewound, the
// stream reads the directory as it stands now, and the files are named
// relative to it: once the buffers have grown, none of this allocates. An
// opening of a directory allocates 32 KiB, which costs much under the
// sanitizer's allocator, and an input that allocates more than it frees is
// run a second time, in search of a leak.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_run {

// A list of strings whose elements keep their buffers when it is cleared,
// so that a list no longer than an earlier one is filled again without an
// allocation.
class StringList {
 public:
  void clear() { used_ = 0; }
  // A new last element, emptied.
  std::string& added();
  std::size_t size() const { return used_; }
  const std::string& operator[](std::size_t index) const { return items_[index]; }
  bool contains(std::string_view text) const;

 private:
  std::vector<std::string> items_;
  std::size_t used_ = 0;
};

class OpenDirectory {
 public:
  explicit OpenDirectory(const std::filesystem::path& path);
  ~OpenDirectory();
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;

  // The names of all its entries but "." and "..", and of those among them
  // that are ordinary files, links followed.
  void list(StringList& names, StringList& ordinaryFiles);

  // Whether the file can be read and holds exactly the bytes.
  bool holds(const std::string& name, std::string_view bytes);

  // Writes the file anew with the bytes, made where it is missing (with the
  // usual permissions, as a test's own writeFile does); false on failure,
  // and where a link stands in its place, which is never written through.
  bool write(const std::string& name, std::string_view bytes) const;

  // Removes an entry that is no directory; false on failure.
  bool remove(const std::string& name) const;

 private:
  DIR* stream_;
  std::vector<char> buffer_;  // of holds
};

}  // namespace fuzz_run
