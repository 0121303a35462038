// Failure codes and their messages, and the one place where the platform's
// error numbers become failure codes.
//
// Every failure of a run ends it through fatalError (run_end.h); the
// code selects the message of the report and is the run's exit status.
#pragma once

#include <string_view>

namespace failure {

inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kFieldOverflow = 50;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;

// The message of a failure code; "Unprintable error" for a code not in the table.
std::string_view message(int code);

// Whether a code is in the table: one that a run of the programs can end with.
bool isFailureCode(int code);

// What the program was doing when the platform refused.
enum class FileAction { kOpen, kCreate, kRead, kWrite, kLength, kClose, kDelete };

// The failure code for an errno value returned by the platform during an action.
int fromErrno(int error, FileAction action);

// How an open of an existing file that the platform refused goes on.
//   missing: the file is not there, so it is created;
//   appeared: the file to be created was made meanwhile by another process,
//     so it is opened after all;
//   narrower access: only this access was refused, so the next one is tried
//     (read and write, then write only, then read only).
bool isMissing(int error);
bool appearedMeanwhile(int error);
bool triesNarrowerAccess(int error);

// Of the refusals of the accesses tried, the one that explains the access
// finally granted: the first, unless read-only storage refused one.
int refusalToKeep(int kept, int refusal);

// The error that explains a refused transfer: a file opened with less access
// than the transfer needs is refused for the reason the wider access was
// (read-only storage, a permission), not for its handle.
int explainedTransferError(int transferError, int accessRefusal);

// The failure code for a refused lock of the working directory: a lock held
// by another run is 70; 0 for a directory that cannot be locked at all (a
// file system without locks, a directory we may not read), where the run
// goes on unlocked and says so.
int fromLockErrno(int error);

}  // namespace failure
