/*
 * Makes, fills, checks and removes the staging file, remembering the identity and length of the
 * file it made. make() has to come before append() and stillOurs(), which rely on both.
 */
#include "staging_log.h"

#include "file_system.h"

int StagingLog::make() {
  handle_.close();
  length_ = 0;
  if (int error = disk::removeIfPresent(path_)) return error;
  disk::OpenedFile opened =
      disk::openFile(path_, {disk::Access::kWriteOnly, disk::Creation::kAnew, false, 0600});
  if (opened.error != 0) return opened.error;
  handle_ = std::move(opened.handle);
  made_ = opened.status;
  return 0;
}

int StagingLog::append(std::span<const std::uint8_t> bytes) {
  const disk::TransferResult written =
      disk::writeAt(handle_.get(), bytes, static_cast<std::uint64_t>(length_));
  // Counted even when the write failed part way, so length_ matches what reached the file.
  length_ += written.bytes;
  return written.error;
}

bool StagingLog::stillOurs() const {
  const disk::FileStatus now = disk::statusOfEntry(path_);
  // Device and inode tell a replaced file; the length tells one that was added to or cut short.
  return now.error == 0 && now.ordinaryFile && now.device == made_.device &&
         now.inode == made_.inode && now.length == length_;
}

int StagingLog::remove() {
  handle_.close();
  return disk::removeIfPresent(path_);
}
