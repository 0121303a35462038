// The failure report that ends the output of a failed run, and the one way
// the tests read it:
//
//   "\r\n<message> in module <module> at address XXXX:XXXX\r\n"
//
// <module> is the program's name blank-padded to eight characters (all blanks
// for a run that has none), XXXX four capital hex digits.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

inline constexpr std::string_view kSplitterModule = "DIURNIX ";
inline constexpr std::string_view kCollectorModule = "HEBDOMAX";
inline constexpr std::string_view kNoModule = "        ";  // the test-only programs

struct ReportLine {
  std::string before;  // everything before the report's leading CR LF
  std::string message;
  std::string module;
  std::string address;  // XXXX:XXXX
};

// The report that ends output; none when output does not end in one.
std::optional<ReportLine> reportAtEnd(std::string_view output);

// Whether text is an address of a report: two groups of four capital hex digits.
bool isReportAddress(std::string_view text);

// Whether output ends in the report of message from module.
testing::AssertionResult endsWithReport(std::string_view output, std::string_view message,
                                        std::string_view module);

// The report line of message from module, any address, as a regular
// expression for a death test.
std::string reportPattern(std::string_view message, std::string_view module);

}  // namespace testing_support
