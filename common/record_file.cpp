#include "record_file.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "failure.h"
#include "resolve_name.h"
#include "run_end.h"

namespace records {
namespace {

using failure::FileAction;

std::array<std::optional<RecordFile>, kLastSlot + 1> slots;
std::uint32_t openings = 0;
int directoryLock = -1;

bool validSlot(int slot) {
  return slot >= kFirstSlot && slot <= kLastSlot;
}

RecordFile* fileIn(int slot) {
  if (!validSlot(slot) || !slots[slot]) return nullptr;
  return &*slots[slot];
}

RecordFile& openFileIn(int slot, Where where) {
  RecordFile* file = fileIn(slot);
  if (file == nullptr) fatalError(failure::kBadFileNameOrNumber, where);
  return *file;
}

// The name of the file open in the slot, empty for a free slot.
std::string_view slotName(int slot) {
  RecordFile* file = fileIn(slot);
  return file ? std::string_view(file->name) : std::string_view();
}

// Ends the run over a refusal of the platform concerning the named file.
[[noreturn]] void refused(int error, FileAction action, std::string_view name, Where where) {
  fatalError(failure::fromErrno(error, action), where, {name, error});
}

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

// Frees the slot; returns the errno value of the close, 0 when it went well.
int release(int slot) {
  RecordFile& file = *slots[slot];
  int error = disk::closeHandle(file.handle);
  slots[slot].reset();
  return error;
}

// Opens with the first access granted; refusal keeps why a wider access was
// refused, read-only storage above all, for a transfer the access lacks.
disk::OpenResult openWithFallback(const std::string& path, disk::Access& access, int& refusal) {
  disk::OpenResult result;
  for (disk::Access tried :
       {disk::Access::kReadWrite, disk::Access::kWriteOnly, disk::Access::kReadOnly}) {
    result = disk::openExisting(path, tried);
    access = tried;
    if (result.error != 0) refusal = failure::refusalToKeep(refusal, result.error);
    if (result.error == 0 || !failure::triesNarrowerAccess(result.error)) return result;
  }
  return result;
}

}  // namespace

void open(int slot, std::string_view name, int recordLength, Where where) {
  atSafePoint();
  ResolvedName resolved = resolveForPlatform(name, NameUse::kOpen, where);
  if (resolved.failure != 0) fatalError(resolved.failure, where, {name});
  if (!validSlot(slot)) fatalError(failure::kBadFileNameOrNumber, where, {name});
  if (slots[slot]) fatalError(failure::kFileAlreadyOpen, where, {name});
  if (recordLength < 1 || recordLength > kMaxRecords)
    fatalError(failure::kIllegalFunctionCall, where, {name});
  if (resolved.device) fatalError(failure::kDeviceUnavailable, where, {name});

  disk::Access access = disk::Access::kReadWrite;
  int refusal = 0;
  bool created = false;
  disk::OpenResult opened = openWithFallback(resolved.path, access, refusal);
  if (failure::isMissing(opened.error)) {
    opened = disk::createFile(resolved.path);
    created = opened.error == 0;
    if (failure::appearedMeanwhile(opened.error)) {
      opened = openWithFallback(resolved.path, access,
                                refusal);  // another process made it meanwhile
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

  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[recordLength]());
  if (!buffer) {
    disk::closeHandle(opened.handle);
    fatalError(failure::kOutOfMemory, where, {name, ENOMEM});
  }
  slots[slot] = RecordFile{.name = std::string(name),
                           .resolvedName = {},
                           .path = std::move(resolved.path),
                           .handle = opened.handle,
                           .access = access,
                           .refusal = refusal,
                           .created = created,
                           .recordLength = recordLength,
                           .buffer = std::move(buffer),
                           .generation = ++openings};
}

namespace detail {
void defineField(int slot, int width, int& offset, Field& field, Where where) {
  RecordFile* file = fileIn(slot);
  if (file == nullptr) fatalError(failure::kBadFileMode, where);
  if (width < 0) fatalError(failure::kIllegalFunctionCall, where, {file->name});
  if (offset + width > file->recordLength) fatalError(failure::kFieldOverflow, where, {file->name});
  field = Field{slot, offset, width, file->generation};
  offset += width;
}
}  // namespace detail

std::string_view fieldText(const Field& field) {
  RecordFile* file = fileIn(field.slot);
  if (file == nullptr || file->generation != field.generation) return {};
  return {reinterpret_cast<const char*>(file->buffer.get()) + field.offset,
          static_cast<std::size_t>(field.width)};
}

void fitText(const Field& field, std::string_view text) {
  RecordFile* file = fileIn(field.slot);
  if (file == nullptr || file->generation != field.generation) return;
  std::uint8_t* start = file->buffer.get() + field.offset;
  std::size_t width = static_cast<std::size_t>(field.width);
  std::size_t kept = std::min(text.size(), width);
  // The text may be another field of the same buffer, overlapping this one.
  std::memmove(start, text.data(), kept);
  if (kept < width) std::memset(start + kept, ' ', width - kept);
}

namespace {

// The open file of a transfer and the byte position of its record, after the
// checks every transfer makes, in their order.
struct Transfer {
  RecordFile& file;
  std::uint64_t position;
  std::span<std::uint8_t> buffer;
};

// A transfer that fails its checks, out of line, so that one that passes them
// needs no frame of its own: the same checks in the same order, to the failure.
[[noreturn, gnu::noinline, gnu::cold]] void refuseTransfer(int slot, std::int32_t number,
                                                           Where where) {
  if (number < 1) fatalError(failure::kBadRecordNumber, where, {slotName(slot)});
  RecordFile& file = openFileIn(slot, where);
  fatalError(failure::kBadRecordNumber, where, {file.name});  // beyond 32 bits
}

// Inlined, so that its result stays in registers.
[[gnu::always_inline]] inline Transfer prepareTransfer(int slot, std::int32_t number, Where where) {
  atSafePoint();
  RecordFile* file = fileIn(slot);
  if (number < 1 || file == nullptr) refuseTransfer(slot, number, where);
  const std::uint64_t position =
      static_cast<std::uint64_t>(number - 1) * static_cast<std::uint64_t>(file->recordLength);
  if (position > 0xFFFFFFFFu) refuseTransfer(slot, number, where);
  return {
      *file, position,
      std::span<std::uint8_t>(file->buffer.get(), static_cast<std::size_t>(file->recordLength))};
}

[[noreturn, gnu::noinline, gnu::cold]] void refuseRead(const RecordFile& file, int error,
                                                       Where where) {
  refused(failure::explainedTransferError(error, file.refusal), FileAction::kRead, file.name,
          where);
}

[[noreturn, gnu::noinline, gnu::cold]] void refuseWrite(int slot, int transferError, Where where) {
  RecordFile& file = *slots[slot];
  const int error = failure::explainedTransferError(transferError, file.refusal);
  if (failure::fromErrno(error, FileAction::kWrite) == failure::kDiskFull) {
    // What reached the file stays; the file is closed before the report.
    const std::string name = file.name;  // the slot's file goes with the slot
    release(slot);
    refused(error, FileAction::kWrite, name, where);
  }
  refused(error, FileAction::kWrite, file.name, where);
}

}  // namespace

void readRecord(int slot, std::int32_t number, Where where) {
  Transfer transfer = prepareTransfer(slot, number, where);
  disk::TransferResult read =
      disk::readAt(transfer.file.handle, transfer.buffer, transfer.position);
  if (read.error != 0) refuseRead(transfer.file, read.error, where);
  // A record partly or wholly past the end reads as zeros there.
  const auto bytes = static_cast<std::size_t>(read.bytes);
  if (bytes < transfer.buffer.size()) {
    std::memset(transfer.buffer.data() + bytes, 0, transfer.buffer.size() - bytes);
  }
}

void writeRecord(int slot, std::int32_t number, Where where) {
  Transfer transfer = prepareTransfer(slot, number, where);
  disk::TransferResult written =
      disk::writeAt(transfer.file.handle, transfer.buffer, transfer.position);
  if (written.error != 0) refuseWrite(slot, written.error, where);
}

std::int16_t recordCount(int slot, Where where) {
  RecordFile& file = openFileIn(slot, where);
  disk::LengthResult length = disk::fileLength(file.handle);
  if (length.error != 0) refused(length.error, FileAction::kLength, file.name, where);
  std::int64_t count = length.length / file.recordLength;
  if (count > kMaxRecords) fatalError(failure::kOverflow, where, {file.name});
  return static_cast<std::int16_t>(count);
}

void close(int slot, Where where) {
  RecordFile* file = fileIn(slot);
  if (file == nullptr) return;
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

  std::size_t cut = resolved.path.rfind('/');
  std::string directory = cut == 0 ? "/" : resolved.path.substr(0, cut);
  std::string pattern = resolved.path.substr(cut + 1);
  auto pathOf = [&directory](const std::string& entry) {
    return directory == "/" ? "/" + entry : directory + "/" + entry;
  };

  std::vector<std::string> found;
  if (pattern.find_first_of("*?") == std::string::npos) {
    if (!pattern.empty() && disk::kindOf(resolved.path).ordinaryFile) found.push_back(pattern);
  } else {
    for (std::string& entry : disk::listDirectory(directory).names) {
      if (matchesWildcards(pattern, entry) && disk::kindOf(pathOf(entry)).ordinaryFile)
        found.push_back(entry);
    }
  }
  if (found.empty()) fatalError(failure::kFileNotFound, where, {name, ENOENT});

  for (const std::string& entry : found) {
    const std::string path = pathOf(entry);
    for (const auto& file : slots) {
      if (file && fullPath(file->path, currentDirectory) == fullPath(path, currentDirectory)) {
        fatalError(failure::kFileAlreadyOpen, where, {entry});
      }
    }
    if (int error = disk::removeFile(path)) refused(error, FileAction::kDelete, entry, where);
  }
}

const RecordFile* slotFile(int slot) {
  RecordFile* file = fileIn(slot);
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
  directoryLock = -1;
}

}  // namespace records
