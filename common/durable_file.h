// Whole files through the file-system layer: read in one piece, up to a
// limit, and written so that after any crash the file is the old one or the
// new one, never a piece of either.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace disk {

// The bytes of an ordinary file (no link followed), when it holds at most
// limit of them. error is ENOENT for a missing file, or why it could not be
// read; tooLong says it holds more.
struct WholeFile {
  std::string bytes;
  int error = 0;
  bool tooLong = false;
};
WholeFile readWholeFile(const std::string& path, std::size_t limit);

// Writes the bytes in place of the file path, which lies in directory: to a
// new copy path + ".new" (made anew, owner only: whatever had that name is
// removed first), forced to the storage, closed with its result checked,
// renamed over path, and the directory forced to the storage after. On a
// failure the new copy is removed and the old file stays as it was. 0 or the
// errno value of the step that failed.
int replaceDurably(const std::string& directory, const std::string& path, std::string_view bytes);

}  // namespace disk
