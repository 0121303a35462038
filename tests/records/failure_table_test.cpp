// The failure codes, their messages, and what the platform's errors become.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string_view>

#include "failure.h"

namespace {

using failure::FileAction;

struct KnownFailure {
  int constant;
  int code;
  std::string_view message;
};

// The table of the reports, quoted exactly.
constexpr KnownFailure kTable[] = {
    {failure::kIllegalFunctionCall, 5, "Illegal function call"},
    {failure::kOverflow, 6, "Overflow"},
    {failure::kOutOfMemory, 7, "Out of memory"},
    {failure::kFieldOverflow, 50, "FIELD overflow"},
    {failure::kBadFileNameOrNumber, 52, "Bad file name or number"},
    {failure::kFileNotFound, 53, "File not found"},
    {failure::kBadFileMode, 54, "Bad file mode"},
    {failure::kFileAlreadyOpen, 55, "File already open"},
    {failure::kDeviceIoError, 57, "Device I/O error"},
    {failure::kDiskFull, 61, "Disk full"},
    {failure::kBadRecordNumber, 63, "Bad record number"},
    {failure::kBadFileName, 64, "Bad file name"},
    {failure::kTooManyFiles, 67, "Too many files"},
    {failure::kDeviceUnavailable, 68, "Device unavailable"},
    {failure::kPermissionDenied, 70, "Permission denied"},
    {failure::kDiskNotReady, 71, "Disk not ready"},
    {failure::kDiskMediaError, 72, "Disk-media error"},
    {failure::kPathFileAccessError, 75, "Path/File access error"},
    {failure::kPathNotFound, 76, "Path not found"},
};

TEST(FailureTable, EveryCodeHasItsOwnNumberAndExactMessage) {
  std::set<int> seen;
  for (const KnownFailure& known : kTable) {
    SCOPED_TRACE(known.code);
    EXPECT_EQ(known.constant, known.code);
    EXPECT_TRUE(seen.insert(known.constant).second) << "code used twice";
    EXPECT_EQ(failure::message(known.code), known.message);
  }
}

TEST(FailureTable, CodesOutsideTheTableAreUnprintable) {
  for (int code : {0, 1, 4, 8, 51, 56, 62, 77, 255, -61}) {
    EXPECT_EQ(failure::message(code), "Unprintable error") << code;
  }
}

TEST(FailureTable, PlatformErrorsBecomeTheirFailureCodes) {
  struct Case {
    int error;
    FileAction action;
    int code;
  };
  constexpr int kUnknownErrno = 4095;
  const Case cases[] = {
      {ENOSPC, FileAction::kWrite, 61},
      {ENOSPC, FileAction::kCreate, 67},
      {EFBIG, FileAction::kWrite, 61},
      {EDQUOT, FileAction::kWrite, 61},
      {EROFS, FileAction::kWrite, 70},
      {EROFS, FileAction::kCreate, 70},
      {EROFS, FileAction::kDelete, 70},
      {EACCES, FileAction::kOpen, 75},
      {EACCES, FileAction::kDelete, 75},
      {EPERM, FileAction::kDelete, 75},
      {EISDIR, FileAction::kOpen, 75},
      {EBADF, FileAction::kRead, 75},
      {EBADF, FileAction::kWrite, 75},
      {EMFILE, FileAction::kOpen, 75},
      {ENOENT, FileAction::kOpen, 76},
      {ENOENT, FileAction::kCreate, 76},
      {ENOTDIR, FileAction::kOpen, 76},
      {ENOTDIR, FileAction::kCreate, 76},
      {ENOENT, FileAction::kDelete, 53},
      {EIO, FileAction::kRead, 57},
      {EIO, FileAction::kWrite, 57},
      {ENOMEM, FileAction::kOpen, 7},
      {kUnknownErrno, FileAction::kOpen, 75},
      {kUnknownErrno, FileAction::kDelete, 53},
      {kUnknownErrno, FileAction::kClose, 75},
      // A record position the platform cannot reach.
      {EINVAL, FileAction::kRead, 63},
      {EINVAL, FileAction::kWrite, 63},
      {EOVERFLOW, FileAction::kRead, 63},
      {EOVERFLOW, FileAction::kWrite, 75},
      {EINVAL, FileAction::kOpen, 75},
      {EINVAL, FileAction::kDelete, 53},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure::fromErrno(c.error, c.action), c.code)
        << "errno " << c.error << ", action " << static_cast<int>(c.action);
  }
}

}  // namespace
