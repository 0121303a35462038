#include "durable_file.h"

#include <cstdint>
#include <span>

#include "file_system.h"

namespace disk {

WholeFile readWholeFile(const std::string& path, std::size_t limit) {
  WholeFile file;
  OpenedFile opened = openFile(path, {});
  if (opened.error != 0) {
    file.error = opened.error;
    return file;
  }
  if (opened.status.length < 0 || static_cast<std::uint64_t>(opened.status.length) > limit) {
    file.tooLong = true;
    return file;
  }
  // One byte more than the length said, to see a file that grew meanwhile.
  file.bytes.resize(static_cast<std::size_t>(opened.status.length) + 1);
  auto buffer = std::span(reinterpret_cast<std::uint8_t*>(file.bytes.data()), file.bytes.size());
  const TransferResult read = readAt(opened.handle.get(), buffer, 0);
  file.error = read.error;
  file.bytes.resize(read.error == 0 ? static_cast<std::size_t>(read.bytes) : 0);
  if (file.bytes.size() > limit) {
    file.bytes.clear();
    file.tooLong = true;
  }
  return file;
}

int replaceDurably(const std::string& directory, const std::string& path, std::string_view bytes) {
  const std::string fresh = path + ".new";
  int error = removeIfPresent(fresh);
  if (error != 0) return error;
  OpenedFile opened = openFile(fresh, {Access::kWriteOnly, Creation::kAnew, false, 0600});
  if (opened.error != 0) return opened.error;
  const auto data = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  error = writeAt(opened.handle.get(), data, 0).error;
  // Forced to the storage before the rename, so that the name never points at
  // a file whose bytes a crash could lose.
  if (error == 0) error = syncHandle(opened.handle.get());
  const int closed = opened.handle.close();
  if (error == 0) error = closed;
  if (error == 0) error = renameFile(fresh, path);
  // The rename itself onto the storage: without it a crash could bring the
  // old name back.
  if (error == 0) error = syncDirectory(directory);
  if (error != 0) removeFile(fresh);
  return error;
}

}  // namespace disk
