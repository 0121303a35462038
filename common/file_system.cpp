#include "file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace disk {
namespace {

// open(2), again while a signal interrupts it; -1 with errno set on failure.
int openRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int handle;
  do {
    handle = ::open(path.c_str(), flags, mode);
  } while (handle < 0 && errno == EINTR);
  return handle;
}

// Takes the exclusive lock on a handle just opened (-1: the open failed,
// errno says why), without waiting; the handle is closed when refused.
LockResult lockOpened(int handle) {
  if (handle < 0) return {-1, errno};
  int locked;
  do {
    locked = ::flock(handle, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return {handle, 0};
  const int error = errno;
  ::close(handle);
  return {-1, error};
}

// The writes after hurryStreams, and the one under way when it came.
constexpr auto kPatienceOfLastWrites = std::chrono::milliseconds(500);
volatile std::sig_atomic_t hurried = 0;
// The stream of the write under way (-1: none), and its flags from before the
// signal handler made it non-blocking (-1: it did not).
volatile std::sig_atomic_t streamInWrite = -1;
volatile std::sig_atomic_t flagsBeforeHurry = -1;
std::optional<std::chrono::steady_clock::time_point> lastWritesEnd;

// Makes the stream non-blocking; returns its flags from before, or -1 when
// they stay as they were. The flags belong to the open stream, which the
// shell may share, so they are set back right after the write.
int setNonBlocking(int handle) {
  const int flags = ::fcntl(handle, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK) != 0) return -1;
  return ::fcntl(handle, F_SETFL, flags | O_NONBLOCK) == 0 ? flags : -1;
}

void restoreFlags(int handle, int flags) {
  if (flags >= 0) ::fcntl(handle, F_SETFL, flags);
}

void leaveWrite(int handle) {
  streamInWrite = -1;
  if (flagsBeforeHurry >= 0) {
    restoreFlags(handle, flagsBeforeHurry);
    flagsBeforeHurry = -1;
  }
}

// A write after hurryStreams: it never blocks, and waits for the stream to
// take more only until the deadline that all such writes share.
void writeBeforeDeadline(int handle, std::string_view bytes) {
  using Clock = std::chrono::steady_clock;
  if (!lastWritesEnd) lastWritesEnd = Clock::now() + kPatienceOfLastWrites;
  const int flags = setNonBlocking(handle);
  while (!bytes.empty()) {
    const ssize_t put = ::write(handle, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put == 0 || errno != EAGAIN) break;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*lastWritesEnd - Clock::now());
    if (left.count() <= 0) break;
    pollfd stream{handle, POLLOUT, 0};
    ::poll(&stream, 1, static_cast<int>(left.count()));
  }
  restoreFlags(handle, flags);
}

}  // namespace

OpenResult openExisting(const std::string& path, Access access) {
  int flags = O_CLOEXEC;
  switch (access) {
    case Access::kReadWrite:
      flags |= O_RDWR;
      break;
    case Access::kWriteOnly:
      flags |= O_WRONLY;
      break;
    case Access::kReadOnly:
      flags |= O_RDONLY;
      break;
  }
  int handle;
  do {
    handle = ::open(path.c_str(), flags);
  } while (handle < 0 && errno == EINTR);
  return handle < 0 ? OpenResult{-1, errno} : OpenResult{handle, 0};
}

OpenResult createFile(const std::string& path) {
  int handle;
  do {
    handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (handle < 0 && errno == EINTR);
  return handle < 0 ? OpenResult{-1, errno} : OpenResult{handle, 0};
}

bool isDirectory(int handle) {
  struct stat status {};
  return ::fstat(handle, &status) == 0 && S_ISDIR(status.st_mode);
}

TransferResult readAt(int handle, std::span<std::uint8_t> buffer, std::uint64_t position) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    ssize_t got = ::pread(handle, buffer.data() + done, buffer.size() - done,
                          static_cast<off_t>(position + done));
    if (got < 0) {
      if (errno == EINTR) continue;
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
      return {static_cast<std::int64_t>(done), errno};
    }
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
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return {{}, errno};
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return {path, 0};
}

ListResult listDirectory(const std::string& path) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return {{}, errno};
  ListResult result;
  while (const dirent* entry = ::readdir(directory)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") result.names.emplace_back(name);
  }
  ::closedir(directory);
  return result;
}

int removeFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

void openClosedStandardHandles() {
  for (int handle = 0; handle <= 2; ++handle) {
    if (::fcntl(handle, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free handle is the one just found closed.
    ::open("/dev/null", handle == 0 ? O_RDONLY : O_WRONLY);
  }
}

bool sameFile(int first, int second) {
  struct stat one {
  }, other{};
  if (::fstat(first, &one) != 0 || ::fstat(second, &other) != 0) return false;
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

LockResult lockDirectory(const std::string& path) {
  return lockOpened(openRetrying(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

namespace {

FileStatus statusFrom(const struct stat& status) {
  FileStatus result;
  result.device = static_cast<std::uint64_t>(status.st_dev);
  result.inode = static_cast<std::uint64_t>(status.st_ino);
  result.ordinaryFile = S_ISREG(status.st_mode);
  result.directory = S_ISDIR(status.st_mode);
  result.length = static_cast<std::int64_t>(status.st_size);
  result.modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                               static_cast<std::int64_t>(status.st_mtim.tv_nsec);
  return result;
}

}  // namespace

FileStatus statusOf(int handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return FileStatus{.error = errno};
  return statusFrom(status);
}

FileStatus statusOfPath(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return FileStatus{.error = errno};
  return statusFrom(status);
}

KindResult kindOf(const std::string& path) {
  const FileStatus status = statusOfPath(path);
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
  const int handle = openRetrying(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return errno;
  const int error = syncHandle(handle);
  ::close(handle);
  return error;
}

int truncateHandle(int handle, std::int64_t length) {
  int cut;
  do {
    cut = ::ftruncate(handle, static_cast<off_t>(length));
  } while (cut != 0 && errno == EINTR);
  return cut == 0 ? 0 : errno;
}

OpenResult createEmptied(const std::string& path) {
  const int handle =
      openRetrying(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  return handle < 0 ? OpenResult{-1, errno} : OpenResult{handle, 0};
}

int renameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

LockResult lockFile(const std::string& path) {
  return lockOpened(openRetrying(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
}

DirectoryResult realPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {{}, errno};
  std::string result = resolved;
  std::free(resolved);
  return {result, 0};
}

void writeAll(int handle, std::string_view bytes) {
  while (!bytes.empty()) {
    // Announced before the last look at the request: a signal from here on
    // makes this write non-blocking (hurryStreams).
    streamInWrite = handle;
    if (hurried) break;
    const ssize_t put = ::write(handle, bytes.data(), bytes.size());
    const int error = errno;
    leaveWrite(handle);
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      continue;
    }
    // Interrupted, or refused by the handler's non-blocking mode: the loop
    // looks at the request again.
    if (put < 0 && (error == EINTR || (error == EAGAIN && hurried))) continue;
    return;
  }
  leaveWrite(handle);
  if (!bytes.empty()) writeBeforeDeadline(handle, bytes);
}

void hurryStreams() {
  const int saved = errno;
  hurried = 1;
  const int handle = streamInWrite;
  if (handle >= 0 && flagsBeforeHurry < 0) flagsBeforeHurry = setNonBlocking(handle);
  errno = saved;
}

std::string errorText(int error) {
  return std::strerror(error);
}

}  // namespace disk
