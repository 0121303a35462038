// The failure codes, their messages, and what the platform's errors become.
#include <gtest/gtest.h>

#include <cerrno>
#include <string_view>

#include "failure.h"
#include "file_system.h"

namespace {

using failure::FileAction;

// Pins down the failure codes from three sides: the message of each listed code, the text for
// codes outside the list, and the code that an errno becomes. The expected values are written out
// here instead of being taken from the program, so a changed number or message makes a test fail.
// The tests share no changing state and may run in any order.
struct KnownFailure {
  int code;
  std::string_view message;
};

// The table of the reports, quoted exactly. Each code is the exit status of
// the runs it ends; the tests of the record files, the console and the
// platform's errors below reach every one of them through the program's own
// constants.
constexpr KnownFailure kTable[] = {
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {50, "FIELD overflow"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};

TEST(FailureTable, EveryCodeHasItsExactMessage) {
  for (const KnownFailure& known : kTable) {
    EXPECT_EQ(failure::message(known.code), known.message) << known.code;
  }
}

TEST(FailureTable, CodesOutsideTheTableAreUnprintable) {
  // The values sit beside and between the listed codes: 4 below 5, 8 above 7, 51, 56 and 62 in
  // gaps one code wide, and 77 after 76. The last one, -61, is a listed code with its sign turned,
  // which must not find the message of 61.
  for (int code : {0, 1, 4, 8, 51, 56, 62, 77, 255, -61}) {
    EXPECT_EQ(failure::message(code), "Unprintable error") << code;
  }
}

// The action counts as much as the error. ENOSPC gives 61 for a write but 67 for a creation,
// ENOENT gives 76 for an open but 53 for a deletion, and EOVERFLOW gives 63 for a read but 75 for
// a write. A new case therefore needs both values.
TEST(FailureTable, PlatformErrorsBecomeTheirFailureCodes) {
  struct Case {
    int error;
    FileAction action;
    int code;
  };
  // Stands for an error without a rule of its own, to reach the fallback: 53 for a deletion, 75
  // for an open or a close.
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
      {disk::kLinkNotFollowed, FileAction::kOpen, 75},
      {disk::kNotOrdinaryFile, FileAction::kOpen, 75},
      {EEXIST, FileAction::kCreate, 75},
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
      {ENXIO, FileAction::kOpen, 71},
      {ENODEV, FileAction::kRead, 71},
#if defined(ENOMEDIUM) && defined(EMEDIUMTYPE)
      {ENOMEDIUM, FileAction::kOpen, 71},
      {EMEDIUMTYPE, FileAction::kRead, 72},
#endif
      {ENAMETOOLONG, FileAction::kOpen, 64},
      {ETXTBSY, FileAction::kWrite, 70},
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
    // The errno and the action are printed because the code alone would not tell which row failed:
    // many rows expect 75.
    EXPECT_EQ(failure::fromErrno(c.error, c.action), c.code)
        << "errno " << c.error << ", action " << static_cast<int>(c.action);
  }
}

}  // namespace
