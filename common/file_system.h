// The only module that talks to the platform's file system. Plain calls, each
// returning what happened and the errno value read right at the failing call
// (0 on success); the callers decide what a refusal means.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace disk {

enum class Access { kReadWrite, kWriteOnly, kReadOnly };

struct OpenResult {
  int handle = -1;
  int error = 0;
};

// The refusals of this layer's own, given as error where the platform has no
// errno value for them, with words of their own (errorText): a symbolic link
// in the last level of a path, which no open here follows, and a FIFO, a
// device or a socket where an ordinary file is wanted.
inline constexpr int kLinkNotFollowed = 0x10001;
inline constexpr int kNotOrdinaryFile = 0x10002;

// Opens an existing ordinary file or directory with the given access; never
// creates. A symbolic link in the last level is not followed
// (kLinkNotFollowed), and anything else that is no ordinary file and no
// directory is refused (kNotOrdinaryFile) without waiting for a peer or a
// device, and without becoming the controlling terminal.
OpenResult openExisting(const std::string& path, Access access);

// Creates a missing ordinary file (default permissions) and opens it for
// reading and writing. error is EEXIST when anything has the name, a link
// (never followed) or a file that appeared meanwhile.
OpenResult createFile(const std::string& path);

// Whether an open handle denotes a directory.
bool isDirectory(int handle);

// Reads up to buffer.size() bytes at position; returns the bytes read (fewer
// only at the end of the file) or -1 with error set.
struct TransferResult {
  std::int64_t bytes = 0;
  int error = 0;
};
TransferResult readAt(int handle, std::span<std::uint8_t> buffer, std::uint64_t position);

// Writes the whole buffer at position; bytes tells how much reached the file
// when the platform refused the rest.
TransferResult writeAt(int handle, std::span<const std::uint8_t> buffer, std::uint64_t position);

struct LengthResult {
  std::int64_t length = 0;
  int error = 0;
};
LengthResult fileLength(int handle);

// Closes the handle; the handle is gone even when the close reports an error.
int closeHandle(int handle);

// The current working directory, or empty with error set.
struct DirectoryResult {
  std::string path;
  int error = 0;
};
DirectoryResult currentDirectory();

// What path names, a link in its last level not followed: ordinaryFile says
// whether it is an ordinary file (false for a link, a directory, a device, or
// nothing there); error is why it could not be looked at, 0 when it could.
struct KindResult {
  bool ordinaryFile = false;
  int error = 0;
};
KindResult kindOf(const std::string& path);

// The names in a directory (without "." and ".."), or error when it cannot be read.
struct ListResult {
  std::vector<std::string> names;
  int error = 0;
};
ListResult listDirectory(const std::string& path);

// Removes a file; returns 0 or the errno value.
int removeFile(const std::string& path);

// Whether two open handles are the same file (device and inode).
bool sameFile(int first, int second);

// Takes an exclusive advisory lock (flock) on the directory itself, without
// waiting and without creating anything in it. The handle holds the lock
// until it is closed or the process ends; error is EWOULDBLOCK when another
// open of the directory holds it, or why the directory cannot be locked.
struct LockResult {
  int handle = -1;
  int error = 0;
};
LockResult lockDirectory(const std::string& path);

// What the platform knows of a file: its identity (device and inode), its
// kind, owner, length and last change of its contents.
struct FileStatus {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool ordinaryFile = false;
  bool directory = false;
  std::uint32_t owner = 0;  // the owning user's number
  std::uint32_t group = 0;  // and group's
  std::int64_t length = 0;
  std::timespec modified{};  // since the epoch
  int error = 0;
};
FileStatus statusOf(int handle);
// Follows links, as a directory is reached; error is ENOENT for a missing file.
FileStatus statusOfPath(const std::string& path);
// The entry itself, a link in the last level not followed, as a file of the
// run is opened (openExisting, openFile); error is ENOENT for a missing file.
FileStatus statusOfEntry(const std::string& path);

// Forces the file's contents and length onto the storage (fsync); 0 or the errno value.
int syncHandle(int handle);

// Forces a directory's entries (names made, renamed, removed) onto the storage.
int syncDirectory(const std::string& path);

// Cuts the file to length bytes; 0 or the errno value.
int truncateHandle(int handle, std::int64_t length);

// Renames over whatever the new name held, in one step; 0 or the errno value.
int renameFile(const std::string& from, const std::string& to);

// The path with every link, "." and ".." resolved (realpath), or error.
DirectoryResult realPath(const std::string& path);

// The platform's own words for an errno value, and this layer's for its own
// refusals.
std::string errorText(int error);

// An open file that closes itself; it can be handed on (moved) or let go.
class Handle {
 public:
  Handle() = default;
  explicit Handle(int handle) : handle_(handle) {}
  Handle(Handle&& other) noexcept : handle_(other.release()) {}
  Handle& operator=(Handle&& other) noexcept;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle();

  int get() const { return handle_; }
  explicit operator bool() const { return handle_ >= 0; }
  // Hands the handle over, to be closed by whoever takes it.
  int release();
  // Closes it now; 0 or the errno value of a close that reported an error.
  int close();

 private:
  int handle_ = -1;
};

// How openFile opens: its access; whether it may make the file (made anew:
// nothing at all may bear the name yet); and whether a symbolic link in the
// last level is followed, which only a file outside the run's own
// directories may be (the board's log). A file made gets the mode, less the
// umask. Whatever is opened is an ordinary file: anything else is refused
// (kNotOrdinaryFile) without waiting for a peer or a device.
enum class Creation { kExisting, kIfMissing, kAnew };
struct Opening {
  Access access = Access::kReadOnly;
  Creation creation = Creation::kExisting;
  bool followLinks = false;
  unsigned mode = 0600;
};
struct OpenedFile {
  Handle handle;
  FileStatus status;  // of the file opened
  int error = 0;
};
OpenedFile openFile(const std::string& path, const Opening& how);

// Removes a file, or nothing when there is none: 0 then too.
int removeIfPresent(const std::string& path);

// A lock (flock) on a lock file, made when missing (owner only, no link
// followed, an ordinary file): taken at once, or waited for as long as
// another open holds it (a wait that a signal breaks gives EINTR). error is
// EWOULDBLOCK when held, without waiting. The handle is not closed by an exec,
// so that a program started meanwhile holds the lock as long as it runs.
enum class LockWait { kNo, kYes };
struct HeldLock {
  Handle handle;
  int error = 0;
};
HeldLock lockFileFor(const std::string& path, LockWait wait);

}  // namespace disk
