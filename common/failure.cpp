#include "failure.h"

#include <array>
#include <cerrno>
#include <utility>

#include "file_system.h"

namespace failure {
namespace {

constexpr std::array<std::pair<int, std::string_view>, 19> kMessages{{
    {kIllegalFunctionCall, "Illegal function call"},
    {kOverflow, "Overflow"},
    {kOutOfMemory, "Out of memory"},
    {kFieldOverflow, "FIELD overflow"},
    {kBadFileNameOrNumber, "Bad file name or number"},
    {kFileNotFound, "File not found"},
    {kBadFileMode, "Bad file mode"},
    {kFileAlreadyOpen, "File already open"},
    {kDeviceIoError, "Device I/O error"},
    {kDiskFull, "Disk full"},
    {kBadRecordNumber, "Bad record number"},
    {kBadFileName, "Bad file name"},
    {kTooManyFiles, "Too many files"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kDiskMediaError, "Disk-media error"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
}};

// The message of a code in the table, or none.
const std::string_view* messageOf(int code) {
  for (const auto& [known, text] : kMessages) {
    if (known == code) return &text;
  }
  return nullptr;
}

}  // namespace

std::string_view message(int code) {
  const std::string_view* text = messageOf(code);
  return text != nullptr ? *text : "Unprintable error";
}

bool isFailureCode(int code) {
  return messageOf(code) != nullptr;
}

int fromErrno(int error, FileAction action) {
  const bool transfer = action == FileAction::kRead || action == FileAction::kWrite;
  switch (error) {
    // A record position the platform cannot reach.
    case EINVAL:
      if (transfer) return kBadRecordNumber;
      break;
    case EOVERFLOW:
      if (action == FileAction::kRead) return kBadRecordNumber;
      break;

    // The storage must be written but cannot take it.
    case ENOSPC:  // no room left on the device
    case EDQUOT:  // the user's quota is used up
    case EFBIG:   // beyond the largest file the process may write (RLIMIT_FSIZE)
      return action == FileAction::kCreate ? kTooManyFiles : kDiskFull;

    // Write-protected or read-only storage, and locks held by others.
    case EROFS:    // mounted read-only
    case ETXTBSY:  // a running program's image, shared with the kernel
    case EAGAIN:   // a mandatory lock held by another process
      return kPermissionDenied;

    // A directory of the path is missing, or a component is no directory.
    case ENOENT:
    case ENOTDIR:
      return action == FileAction::kDelete ? kFileNotFound : kPathNotFound;

    case ENAMETOOLONG:  // the platform's own limit on a name
      return kBadFileName;

    case ENOMEM:
      return kOutOfMemory;

    // The medium.
    case EIO:  // a low-level input/output error
      return kDeviceIoError;
#ifdef ENOMEDIUM
    case ENOMEDIUM:  // no medium in the drive
      return kDiskNotReady;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE:  // a medium of a kind that cannot be read
      return kDiskMediaError;
#endif
    case ENXIO:   // a device file without its device
    case ENODEV:  // no such device
      return kDiskNotReady;

    // Refused permissions, whatever the action.
    case EACCES:
    case EPERM:
      return kPathFileAccessError;

    // A file of the run that is a link, not followed, or no ordinary file (a
    // FIFO, a device, a socket), not opened.
    case disk::kLinkNotFollowed:
    case disk::kNotOrdinaryFile:
      return kPathFileAccessError;

    // A directory where a file is wanted, a handle opened without the access
    // now tried, too many open files, something in the place of a file to be
    // made anew, and the rest: a file to delete is not found, any other action
    // refused.
    case EISDIR:
    case EEXIST:
    case EBADF:
    case EMFILE:
    case ENFILE:
    default:
      break;
  }
  return action == FileAction::kDelete ? kFileNotFound : kPathFileAccessError;
}

bool isMissing(int error) {
  return error == ENOENT;
}

bool appearedMeanwhile(int error) {
  return error == EEXIST;
}

bool triesNarrowerAccess(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == EISDIR || error == ETXTBSY;
}

int refusalToKeep(int kept, int refusal) {
  return kept == 0 || refusal == EROFS ? refusal : kept;
}

int explainedTransferError(int transferError, int accessRefusal) {
  return transferError == EBADF && accessRefusal != 0 ? accessRefusal : transferError;
}

int fromLockErrno(int error) {
  return error == EWOULDBLOCK ? kPermissionDenied : 0;
}

}  // namespace failure
