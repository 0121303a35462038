// Helpers of the splitter tests: runs of the built DIURNIX, and log and
// day-file fixtures. The model of the split is tests/support/split_model.h.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "program_texts.h"

namespace splitter_tests {

inline constexpr std::string_view kTitle =
    "DIURNIX - Version 1.1 - Divide PCBoard Caller Log Into Days";
using testing_support::kMakerNotice;
inline constexpr std::string_view kThanks = "Thank You For Using Diurnix!";
inline constexpr std::string_view kFirstHelpLine =
    "Diurnix.EXE is for the use of PCBoard Version 12 and 14 SYSOPs. This program";
using testing_support::kReturnPrompt;

// DIURNIX with the arguments, in directory; standard input is /dev/null and
// standard output a pipe.
testing_support::ChildResult runDiurnix(const std::filesystem::path& directory,
                                        const std::vector<std::string>& arguments = {});

// Day-file records of the texts: as the splitter writes them, ended by CR LF.
std::string dayRecords(const std::vector<std::string>& texts);

}  // namespace splitter_tests
