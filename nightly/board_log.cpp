/*
 * Opens the caller log read-only and serves it by position, turning failures into a Refusal that
 * carries the path, the reason and advice. A successful open fills the path, handle and status
 * that the other methods rely on, so it must come first. An empty Outcome means success.
 */
#include "board_log.h"

#include <cerrno>

#include "caller_log.h"
#include "failure.h"

namespace {

Refusal unreadable(const std::string& path, int error) {
  if (error == disk::kNotOrdinaryFile) {
    return Refusal{kStatusLogUnreadable, path, "is not an ordinary file",
                   "name the board's caller log"};
  }
  return Refusal{kStatusLogUnreadable, path, "cannot be read: " + reason(error),
                 adviceFor(error, Use::kReadTheBoards, path, "its directory")};
}

}  // namespace

Outcome BoardLog::open(const std::string& path, BoardLog& log) {
  disk::OpenedFile opened =
      disk::openFile(path, {disk::Access::kReadOnly, disk::Creation::kExisting, true, 0});
  // Tested before the general error, since a missing log has a status and advice of its own; log
  // stays untouched on either refusal.
  if (failure::isMissing(opened.error)) {
    return Refusal{kStatusLogMissing, path, "no such file",
                   "name the board's caller log as the board writes it (see that its disk is "
                   "mounted); a board that has not logged a call yet makes it at its first one"};
  }
  if (opened.error != 0) return unreadable(path, opened.error);
  log.path_ = path;
  log.handle_ = std::move(opened.handle);
  log.status_ = opened.status;
  return std::nullopt;
}

std::int64_t BoardLog::wholeLength() const {
  const auto record = static_cast<std::int64_t>(caller_log::kRecordBytes);
  // Integer division drops an incomplete last record: with 64-byte records, a length of 200 gives
  // 200 / 64 * 64 = 192.
  return status_.length / record * record;
}

Outcome BoardLog::read(std::int64_t position, std::span<std::uint8_t> buffer,
                       std::int64_t& got) const {
  const disk::TransferResult read =
      disk::readAt(handle_.get(), buffer, static_cast<std::uint64_t>(position));
  if (read.error != 0) return unreadable(path_, read.error);
  // Set only on success, and possibly less than the buffer's size, so a caller must go by it and
  // not by buffer.size().
  got = read.bytes;
  return std::nullopt;
}

Outcome BoardLog::sync() const {
  const int error = disk::syncHandle(handle_.get());
  // A file system that cannot force a file (EINVAL), or that is read-only,
  // keeps nothing of it back either.
  if (error == 0 || error == EINVAL || error == EROFS) return std::nullopt;
  return Refusal{
      kStatusLogUnreadable, path_, "cannot be forced to the storage: " + reason(error),
      adviceFor(error, Use::kReadTheBoards, path_, "its directory") +
          "; nothing was split, lest a crash take back part of what the state counts as split"};
}
