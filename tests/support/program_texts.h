// What the programs say and return, as the tests expect it: written here once
// and never taken from the programs' own headers, so that a change of any of
// them shows in the tests.
#pragma once

#include <string_view>

namespace testing_support {

// The last line of a failure at a terminal, before the wait for a key.
inline constexpr std::string_view kReturnPrompt = "Hit any key to return to system";

// The title's second line in both programs.
inline constexpr std::string_view kMakerNotice =
    "Caller Log Tools - free software without warranty, source included";

// The clock of most runs of HEBDOMAX (faketime's form): its window is
// 12-12-88 back to 12-06-88.
inline constexpr const char* kDecember13 = "1988-12-13 12:00:00";

// The failure codes, each the exit status of the run it ends.
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDiskFull = 61;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;

}  // namespace testing_support
