#include "record_file.h"

#include <cerrno>
#include <new>
#include <optional>
#include <vector>

#include "failure.h"
#include "resolve_name.h"
#include "run_end.h"

namespace records {
namespace {

using failure::FileAction;
using namespace detail;

int directoryLock = -1;

// Why a file to be made anew is refused: its name was taken after the old
// file went.
constexpr std::string_view kTakenMeanwhile =
    "Put in place by another process after the old one was deleted; not written through";

std::string currentDirectoryOrFail(std::string_view name, Where where) {
  disk::DirectoryResult current = disk::currentDirectory();
  if (current.error != 0) refused(current.error, FileAction::kOpen, name, where);
  return current.path;
}

// A name as the platform is to see it: relative to the current directory
// where it stays inside it, so that an open asks the system for no path and
// opens the file that the name gives though the directory be renamed. Any
// other name is resolved against the directory's full path, which also tells
// why a directory that is gone refuses every name.
ResolvedName resolveForPlatform(std::string_view name, NameUse use, Where where) {
  if (std::optional<ResolvedName> inside = resolveInside(name, use)) return *std::move(inside);
  return resolveName(name, use, currentDirectoryOrFail(name, where));
}

// Opens with the first access granted; refusal keeps why a wider access was
// refused, read-only storage above all, for a transfer the access lacks.
disk::OpenResult openWithFallback(const std::string& path, disk::Access& access, int& refusal) {
  disk::OpenResult result;
  for (disk::Access tried :
       {disk::Access::kReadWrite, disk::Access::kWriteOnly, disk::Access::kReadOnly}) {
    result = disk::openExisting(path, tried);
    // Set before the result is judged, so that access names the last mode tried: kReadOnly when
    // both wider ones were refused and the third was granted.
    access = tried;
    if (result.error != 0) refusal = failure::refusalToKeep(refusal, result.error);
    if (result.error == 0 || !failure::triesNarrowerAccess(result.error)) return result;
  }
  return result;
}

// The path of a name to open in a slot, once the name, the slot and the
// record length have passed their checks.
std::string pathToOpen(int slot, std::string_view name, int recordLength, Where where) {
  atSafePoint();
  ResolvedName resolved = resolveForPlatform(name, NameUse::kOpen, where);
  if (resolved.failure != 0) fatalError(resolved.failure, where, {name});
  if (!validSlot(slot)) fatalError(failure::kBadFileNameOrNumber, where, {name});
  if (slots[slot]) fatalError(failure::kFileAlreadyOpen, where, {name});
  if (recordLength < 1 || recordLength > kMaxRecords)
    fatalError(failure::kIllegalFunctionCall, where, {name});
  if (resolved.device) fatalError(failure::kDeviceUnavailable, where, {name});
  return std::move(resolved.path);
}

// Puts the file just opened into its slot, with a record buffer.
void occupySlot(int slot, std::string_view name, std::string path, disk::OpenResult opened,
                disk::Access access, int refusal, bool created, int recordLength, Where where) {
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[recordLength]());
  if (!buffer) {
    disk::closeHandle(opened.handle);
    fatalError(failure::kOutOfMemory, where, {name, ENOMEM});
  }
  slots[slot] = RecordFile{.name = std::string(name),
                           .resolvedName = {},
                           .path = std::move(path),
                           .handle = opened.handle,
                           .access = access,
                           .refusal = refusal,
                           .created = created,
                           .recordLength = recordLength,
                           .buffer = std::move(buffer),
                           .generation = ++openings};
}

}  // namespace

void open(int slot, std::string_view name, int recordLength, Where where) {
  std::string path = pathToOpen(slot, name, recordLength, where);
  disk::Access access = disk::Access::kReadWrite;
  int refusal = 0;
  bool created = false;
  disk::OpenResult opened = openWithFallback(path, access, refusal);
  if (failure::isMissing(opened.error)) {
    opened = disk::createFile(path);
    created = opened.error == 0;
    if (failure::appearedMeanwhile(opened.error)) {
      opened = openWithFallback(path, access, refusal);  // another process made it meanwhile
    } else if (opened.error != 0) {
      refused(opened.error, FileAction::kCreate, name, where);
    }
  }
  if (opened.error != 0) refused(opened.error, FileAction::kOpen, name, where);
  // Only reading is granted on a directory; it is no record file.
  if (access == disk::Access::kReadOnly && disk::isDirectory(opened.handle)) {
    disk::closeHandle(opened.handle);
    fatalError(failure::kPathFileAccessError, where, {name, EISDIR});
  }
  occupySlot(slot, name, std::move(path), opened, access, refusal, created, recordLength, where);
}

void createAnew(int slot, std::string_view name, int recordLength, Where where) {
  std::string path = pathToOpen(slot, name, recordLength, where);
  const disk::OpenResult opened = disk::createFile(path);
  if (failure::appearedMeanwhile(opened.error)) {
    fatalError(failure::fromErrno(opened.error, FileAction::kCreate), where,
               {name, opened.error, kTakenMeanwhile});
  }
  if (opened.error != 0) refused(opened.error, FileAction::kCreate, name, where);
  occupySlot(slot, name, std::move(path), opened, disk::Access::kReadWrite, 0, true, recordLength,
             where);
}

void close(int slot, Where where) {
  RecordFile* file = fileIn(slot);
  if (file == nullptr) return;
  // Copied, because release destroys the slot's RecordFile and the report still needs its name.
  const std::string name = file->name;
  if (int error = release(slot)) refused(error, FileAction::kClose, name, where);
}

void closeAll(Where where) {
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) close(slot, where);
}

std::vector<int> closeAllReporting() {
  std::vector<int> refusals;
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    if (fileIn(slot) == nullptr) continue;
    // Not through close, which would end the run at the first refusal and leave the later slots
    // open.
    if (int error = release(slot))
      refusals.push_back(failure::fromErrno(error, FileAction::kClose));
  }
  return refusals;
}

void deleteFile(std::string_view name, Where where) {
  atSafePoint();
  // The directory's path first, as every name of a directory that is gone is refused.
  const std::string currentDirectory = currentDirectoryOrFail(name, where);
  ResolvedName resolved = resolveForPlatform(name, NameUse::kDelete, where);
  if (resolved.failure != 0) fatalError(resolved.failure, where, {name});
  if (resolved.device) fatalError(failure::kFileNotFound, where, {name});

  // The path ./DAY splits into . and DAY. In /DAY the slash is at 0, so the directory is the root,
  // and pathOf adds no second slash, which would spoil the comparison with the slots' paths.
  std::size_t cut = resolved.path.rfind('/');
  std::string directory = cut == 0 ? "/" : resolved.path.substr(0, cut);
  std::string pattern = resolved.path.substr(cut + 1);
  auto pathOf = [&directory](const std::string& entry) {
    return directory == "/" ? "/" + entry : directory + "/" + entry;
  };

  std::vector<std::string> found;
  if (pattern.find_first_of("*?") == std::string::npos) {
    // The pattern is empty when the path is the root itself, which then ends as file not found.
    if (!pattern.empty() && disk::kindOf(resolved.path).ordinaryFile) found.push_back(pattern);
  } else {
    for (std::string& entry : disk::listDirectory(directory).names) {
      // The resolver upper-cased the pattern and the match is exact in case: d*.txt becomes D*.TXT
      // and takes DAY.TXT but not day.txt.
      if (matchesWildcards(pattern, entry) && disk::kindOf(pathOf(entry)).ordinaryFile)
        found.push_back(entry);
    }
  }
  if (found.empty()) fatalError(failure::kFileNotFound, where, {name, ENOENT});

  for (const std::string& entry : found) {
    const std::string path = pathOf(entry);
    const std::string full = fullPath(path, currentDirectory);
    for (const auto& file : slots) {
      // Both sides are made full paths, as a slot may hold ./DAY while the name given was
      // /BBS/DAY; with /BBS as the current directory they compare equal.
      if (file && fullPath(file->path, currentDirectory) == full) {
        fatalError(failure::kFileAlreadyOpen, where, {entry});
      }
    }
    if (int error = disk::removeFile(path)) refused(error, FileAction::kDelete, entry, where);
  }
}

const RecordFile* slotFile(int slot) {
  RecordFile* file = fileIn(slot);
  // Worked out once and kept; when the directory's path cannot be had, the field stays empty and
  // the next call tries again.
  if (file != nullptr && file->resolvedName.empty()) {
    const disk::DirectoryResult current = disk::currentDirectory();
    if (current.error == 0) file->resolvedName = fullPath(file->path, current.path);
  }
  return file;
}

int lockWorkingDirectory(Where where) {
  if (directoryLock >= 0) return 0;
  disk::LockResult lock = disk::lockDirectory(".");
  if (lock.error == 0) {
    directoryLock = lock.handle;
    return 0;
  }
  if (int code = failure::fromLockErrno(lock.error)) {
    const std::string directory = workingDirectory();
    fatalError(code, where, {directory, lock.error, "another run holds this directory's lock"});
  }
  return lock.error;
}

std::string workingDirectory() {
  return disk::currentDirectory().path;
}

void unlockWorkingDirectory() {
  if (directoryLock < 0) return;
  disk::closeHandle(directoryLock);
  // Back to -1, so that a second call closes nothing and the lock can be taken again.
  directoryLock = -1;
}

}  // namespace records
