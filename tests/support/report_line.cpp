/*
 * Cuts the report off the output from the back: everything after the message has a fixed width, so
 * the message can have any length and may even hold " in module " itself. reportAtEnd does the
 * cutting and endsWithReport compares its parts, while reportPattern builds the same line as a
 * pattern from the same constants.
 */
#include "report_line.h"

#include <algorithm>

namespace testing_support {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBeforeModule = " in module ";
constexpr std::string_view kBeforeAddress = " at address ";
constexpr std::size_t kModuleWidth = 8;
constexpr std::size_t kAddressWidth = 9;
// What follows the message on the report line.
constexpr std::size_t kAfterMessage =
    kBeforeModule.size() + kModuleWidth + kBeforeAddress.size() + kAddressWidth;

bool isCapitalHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::optional<ReportLine> reportAtEnd(std::string_view output) {
  if (!output.ends_with(kLineEnd)) return std::nullopt;
  const std::string_view rest = output.substr(0, output.size() - kLineEnd.size());
  // The line break before the report belongs to it, so output whose only CR LF is the closing one
  // holds no report.
  const std::size_t start = rest.rfind(kLineEnd);
  if (start == std::string_view::npos) return std::nullopt;
  const std::string_view line = rest.substr(start + kLineEnd.size());
  // The length test must come before the subtraction below, which would otherwise wrap round and
  // make substr throw.
  if (line.size() < kAfterMessage || line.find_first_of("\r\n") != std::string_view::npos) {
    return std::nullopt;
  }
  // The fixed part takes 11 + 8 + 12 + 9 = 40 characters, so a line of 49 leaves 9 for a message
  // such as "Disk full".
  const std::size_t messageEnd = line.size() - kAfterMessage;
  const std::string_view tail = line.substr(messageEnd);
  const std::string_view address = tail.substr(tail.size() - kAddressWidth);
  if (!tail.starts_with(kBeforeModule) ||
      tail.substr(kBeforeModule.size() + kModuleWidth, kBeforeAddress.size()) != kBeforeAddress ||
      !isReportAddress(address)) {
    return std::nullopt;
  }
  return ReportLine{std::string(output.substr(0, start)), std::string(line.substr(0, messageEnd)),
                    std::string(tail.substr(kBeforeModule.size(), kModuleWidth)),
                    std::string(address)};
}

bool isReportAddress(std::string_view text) {
  // The size is tested first because the index and the iterator offsets after it rely on nine
  // characters.
  return text.size() == kAddressWidth && text[4] == ':' &&
         std::all_of(text.begin(), text.begin() + 4, isCapitalHexDigit) &&
         std::all_of(text.begin() + 5, text.end(), isCapitalHexDigit);
}

testing::AssertionResult endsWithReport(std::string_view output, std::string_view message,
                                        std::string_view module) {
  const std::optional<ReportLine> report = reportAtEnd(output);
  // The module is compared with its padding, so "DIURNIX" without the blank does not match.
  if (report && report->message == message && report->module == module) {
    return testing::AssertionSuccess();
  }
  const std::string tail(output.substr(output.size() - std::min<std::size_t>(output.size(), 120)));
  return testing::AssertionFailure()
         << "the output ends in " << testing::PrintToString(tail) << ", not in the report of \""
         << message << "\" from \"" << module << "\"";
}

std::string reportPattern(std::string_view message, std::string_view module) {
  std::string pattern(kLineEnd);
  for (char c : std::string(message) + std::string(kBeforeModule) + std::string(module) +
                    std::string(kBeforeAddress)) {
    // Characters with a meaning in a regular expression get a backslash, so "a.b" becomes "a\.b"
    // and matches only itself.
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern + "[0-9A-F]{4}:[0-9A-F]{4}" + std::string(kLineEnd);
}

}  // namespace testing_support
