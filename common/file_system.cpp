#include "file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace disk {
namespace {

// open(2), again while a signal interrupts it; -1 with errno set on failure.
int openRetrying(const std::string& path, int flags, mode_t mode = 0) {
  // The mode counts only when the flags include O_CREAT; the other callers leave it at 0.
  int handle;
  do {
    handle = ::open(path.c_str(), flags, mode);
  } while (handle < 0 && errno == EINTR);
  return handle;
}

// The exclusive lock of an open handle; 0 or the errno value. Without a
// wait, a signal does not end the try; a wait, it does (EINTR).
int lockExclusively(int handle, bool wait) {
  int locked;
  do {
    locked = ::flock(handle, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (locked != 0 && errno == EINTR && !wait);
  return locked == 0 ? 0 : errno;
}

// Takes the exclusive lock on a handle just opened (-1: the open failed,
// errno says why), without waiting; the handle is closed when refused.
LockResult lockOpened(int handle) {
  if (handle < 0) return {-1, errno};
  if (const int error = lockExclusively(handle, false)) {
    ::close(handle);
    return {-1, error};
  }
  return {handle, 0};
}

// Why an open was refused, the entry itself looked at where the errno value
// leaves it open: ELOOP under O_NOFOLLOW is a link in the last level or a
// circle of links above it; ENXIO is a socket, a FIFO without a reader or a
// device without its driver, none of them an ordinary file.
int openRefusal(const std::string& path, int error) {
  struct stat entry {};
  if ((error != ELOOP && error != ENXIO) || ::lstat(path.c_str(), &entry) != 0) return error;
  if (S_ISLNK(entry.st_mode)) return kLinkNotFollowed;
  return S_ISREG(entry.st_mode) || S_ISDIR(entry.st_mode) ? error : kNotOrdinaryFile;
}

// The flags of open(2) for an access.
int accessFlags(Access access) {
  switch (access) {
    case Access::kReadWrite:
      return O_RDWR;
    case Access::kWriteOnly:
      return O_WRONLY;
    case Access::kReadOnly:
      break;
  }
  return O_RDONLY;
}

}  // namespace

OpenResult openExisting(const std::string& path, Access access) {
  // O_NONBLOCK keeps a FIFO or a device from holding the open, and O_NOCTTY
  // a terminal from becoming the run's own, until the kind is seen and the
  // handle refused. O_NONBLOCK then stays set: Linux ignores it on ordinary
  // files and directories, whose reads and writes never wait for a peer.
  int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  flags |= accessFlags(access);
  const int handle = openRetrying(path, flags);
  if (handle < 0) return {-1, openRefusal(path, errno)};
  struct stat status {};
  int error = ::fstat(handle, &status) == 0 ? 0 : errno;
  if (error == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) error = kNotOrdinaryFile;
  if (error == 0) return {handle, 0};
  ::close(handle);
  return {-1, error};
}

OpenResult createFile(const std::string& path) {
  const int handle = openRetrying(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  return handle < 0 ? OpenResult{-1, errno} : OpenResult{handle, 0};
}

bool isDirectory(int handle) {
  struct stat status {};
  // A handle that cannot be examined counts as no directory.
  return ::fstat(handle, &status) == 0 && S_ISDIR(status.st_mode);
}

// pread may deliver less than asked, so the loop goes on from where it stopped: if 60 of 100 bytes
// arrive, the next call asks for 40 at position + 60. The handle's own file offset is neither used
// nor moved.
TransferResult readAt(int handle, std::span<std::uint8_t> buffer, std::uint64_t position) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    ssize_t got = ::pread(handle, buffer.data() + done, buffer.size() - done,
                          static_cast<off_t>(position + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      // Bytes already read are not reported on an error; the caller gets -1 rather than a partial
      // count.
      return {-1, errno};
    }
    if (got == 0) break;  // end of file
    done += static_cast<std::size_t>(got);
  }
  return {static_cast<std::int64_t>(done), 0};
}

TransferResult writeAt(int handle, std::span<const std::uint8_t> buffer, std::uint64_t position) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    ssize_t put = ::pwrite(handle, buffer.data() + done, buffer.size() - done,
                           static_cast<off_t>(position + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      // Unlike readAt, a failure here keeps the count, so the caller can tell how far the file was
      // changed.
      return {static_cast<std::int64_t>(done), errno};
    }
    // Without this exit, a call that writes nothing and reports no error would repeat forever.
    if (put == 0) return {static_cast<std::int64_t>(done), ENOSPC};
    // A short write is the file size limit or a full device; the next try
    // tells which, or finishes the record.
    done += static_cast<std::size_t>(put);
  }
  return {static_cast<std::int64_t>(done), 0};
}

LengthResult fileLength(int handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return {0, errno};
  return {static_cast<std::int64_t>(status.st_size), 0};
}

int closeHandle(int handle) {
  // Linux releases the handle even when close reports an error; never retry.
  return ::close(handle) == 0 || errno == EINTR ? 0 : errno;
}

DirectoryResult currentDirectory() {
  std::string path(256, '\0');
  // ERANGE means the buffer was too small, so it doubles from 256 to 512 and onward; any other
  // error ends the attempt.
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return {{}, errno};
    path.resize(path.size() * 2);
  }
  // Cuts the string at the terminator getcwd wrote, dropping the unused rest of the buffer.
  path.resize(path.find('\0'));
  return {path, 0};
}

ListResult listDirectory(const std::string& path) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return {{}, errno};
  ListResult result;
  while (const dirent* entry = ::readdir(directory)) {
    std::string_view name = entry->d_name;
    // The name is copied into a string because the entry's storage may be reused by the next
    // readdir or freed by closedir.
    if (name != "." && name != "..") result.names.emplace_back(name);
  }
  ::closedir(directory);
  return result;
}

int removeFile(const std::string& path) {
  // unlink does not follow a symbolic link in the last component: the link goes and its target
  // stays.
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

bool sameFile(int first, int second) {
  struct stat one {
  }, other{};
  if (::fstat(first, &one) != 0 || ::fstat(second, &other) != 0) return false;
  // Both numbers are needed, since inode numbers are unique only within one device.
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

LockResult lockDirectory(const std::string& path) {
  // O_DIRECTORY makes the open fail with ENOTDIR when the path names something else.
  return lockOpened(openRetrying(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

namespace {

FileStatus statusFrom(const struct stat& status) {
  FileStatus result;
  result.device = static_cast<std::uint64_t>(status.st_dev);
  result.inode = static_cast<std::uint64_t>(status.st_ino);
  result.ordinaryFile = S_ISREG(status.st_mode);
  result.directory = S_ISDIR(status.st_mode);
  result.owner = static_cast<std::uint32_t>(status.st_uid);
  result.group = static_cast<std::uint32_t>(status.st_gid);
  result.length = static_cast<std::int64_t>(status.st_size);
  result.modified = status.st_mtim;
  return result;
}

}  // namespace

FileStatus statusOf(int handle) {
  struct stat status {};
  // The other fields keep their defaults, so error must be checked before a length of 0 is
  // believed.
  if (::fstat(handle, &status) != 0) return FileStatus{.error = errno};
  return statusFrom(status);
}

FileStatus statusOfPath(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return FileStatus{.error = errno};
  return statusFrom(status);
}

FileStatus statusOfEntry(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return FileStatus{.error = errno};
  return statusFrom(status);
}

KindResult kindOf(const std::string& path) {
  const FileStatus status = statusOfEntry(path);
  return {status.error == 0 && status.ordinaryFile, status.error};
}

int syncHandle(int handle) {
  int synced;
  do {
    synced = ::fsync(handle);
  } while (synced != 0 && errno == EINTR);
  return synced == 0 ? 0 : errno;
}

int syncDirectory(const std::string& path) {
  // fsync works on a handle, so the directory is opened just for this call.
  const int handle = openRetrying(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return errno;
  const int error = syncHandle(handle);
  ::close(handle);
  return error;
}

int truncateHandle(int handle, std::int64_t length) {
  int cut;
  do {
    // A length beyond the present end extends the file with zero bytes instead of cutting it.
    cut = ::ftruncate(handle, static_cast<off_t>(length));
  } while (cut != 0 && errno == EINTR);
  return cut == 0 ? 0 : errno;
}

int renameFile(const std::string& from, const std::string& to) {
  // Both names must be on the same file system; otherwise rename fails with EXDEV.
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

DirectoryResult realPath(const std::string& path) {
  // Given a null buffer, realpath allocates the result itself, so it is copied and then released
  // with free.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {{}, errno};
  std::string result = resolved;
  std::free(resolved);
  return {result, 0};
}

std::string errorText(int error) {
  if (error == kLinkNotFollowed) return "Is a symbolic link, not followed";
  if (error == kNotOrdinaryFile) return "Not an ordinary file";
  return std::strerror(error);
}

Handle& Handle::operator=(Handle&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.release();
  }
  return *this;
}

Handle::~Handle() {
  close();
}

int Handle::release() {
  const int handle = handle_;
  handle_ = -1;
  return handle;
}

int Handle::close() {
  if (handle_ < 0) return 0;
  return closeHandle(release());
}

OpenedFile openFile(const std::string& path, const Opening& how) {
  // O_NONBLOCK keeps a FIFO or a device from holding the open; it stays set,
  // for Linux ignores it on ordinary files, whose reads and writes never wait
  // for a peer.
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (!how.followLinks) flags |= O_NOFOLLOW;
  flags |= accessFlags(how.access);
  if (how.creation == Creation::kIfMissing) flags |= O_CREAT;
  if (how.creation == Creation::kAnew) flags |= O_CREAT | O_EXCL;
  OpenedFile opened;
  opened.handle = Handle(openRetrying(path, flags, static_cast<mode_t>(how.mode)));
  if (!opened.handle) {
    opened.error = openRefusal(path, errno);
    return opened;
  }
  opened.status = statusOf(opened.handle.get());
  opened.error = opened.status.error;
  if (opened.error == 0 && !opened.status.ordinaryFile) opened.error = kNotOrdinaryFile;
  if (opened.error != 0) opened.handle.close();
  return opened;
}

int removeIfPresent(const std::string& path) {
  const int error = removeFile(path);
  return error == ENOENT ? 0 : error;
}

HeldLock lockFileFor(const std::string& path, LockWait wait) {
  OpenedFile opened = openFile(path, {Access::kReadWrite, Creation::kIfMissing, false, 0600});
  if (opened.error != 0) return {Handle(), opened.error};
  if (const int error = lockExclusively(opened.handle.get(), wait == LockWait::kYes)) {
    return {Handle(), error};
  }
  // Held by a program that the run starts, too.
  ::fcntl(opened.handle.get(), F_SETFD, 0);
  return {std::move(opened.handle), 0};
}

}  // namespace disk
