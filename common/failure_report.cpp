/*
 * Builds the texts of a failure and writes those meant for standard error; the report line is
 * returned to the caller. The module name is shared state: setModuleName stores it, and moduleName
 * and programName give views into it. A failure's line is put together in a string when there is a
 * cause to tell, otherwise in a FixedLine. Both kinds, and the notes, go out through
 * writeOnStandardError, which decides whether to write and adds the prefix.
 */
#include "failure_report.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "failure.h"
#include "file_system.h"
#include "stream_write.h"

namespace {

constexpr std::size_t kModuleNameLength = 8;

std::string module(kModuleNameLength, ' ');

// The module name without the blanks that pad it to eight characters.
std::string_view unpadded(std::string_view name) {
  // For a name of blanks alone the search gives npos, and npos + 1 wraps to 0, so the result is
  // empty. "DIURNIX " has its last letter at 6 and keeps 7 characters.
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

}  // namespace

std::string printable(std::string_view text) {
  std::string shown;
  for (char c : text) {
    // Where char is signed, a byte such as 0xC3 would be negative and print as FFFFFFC3; the cast
    // keeps it to two digits.
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code < 127) {
      shown += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
      shown += escaped;
    }
  }
  return shown;
}

namespace {

bool namesNothing(const FailureCause& cause) {
  return cause.subject.empty() && cause.error == 0 && cause.reason.empty();
}

// The line of a failure that names nothing, in place.
FixedLine plainDiagnostic(int code, std::string_view name) {
  FixedLine line;
  line << unpadded(name) << ": " << failure::message(code) << " (code " << code << ")\n";
  return line;
}

}  // namespace

FixedLine& FixedLine::operator<<(std::string_view text) {
  // Never more than the room left, so size_ cannot pass the capacity; once full, further text is
  // dropped without a sign.
  const std::size_t taken = std::min(text.size(), sizeof bytes_ - size_);
  std::memcpy(bytes_ + size_, text.data(), taken);
  size_ += taken;
  return *this;
}

FixedLine& FixedLine::operator<<(int number) {
  // The longest int, -2147483648, takes 11 characters. to_chars writes no terminator, so the
  // length comes from end.
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

// Views taken earlier from moduleName or programName must not be used after this call, which
// replaces the string they point into.
void setModuleName(std::string_view name) {
  module = std::string(name.substr(0, kModuleNameLength));
  module.resize(kModuleNameLength, ' ');
}

std::string_view moduleName() {
  return module;
}

std::string_view programName() {
  return unpadded(module);
}

std::string reportAddress(CallSite where) {
  // Only the last part of the path is hashed, so the directory of the sources does not change the
  // address.
  std::string_view file = where.fileName;
  if (std::size_t slash = file.rfind('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;  // FNV-1a
  auto mix = [&hash](char c) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  };
  for (char c : file) mix(c);
  mix(':');
  for (char c : std::to_string(where.line)) mix(c);
  char text[10];
  // The upper and lower halves of the hash: 0x0012ABCD gives "0012:ABCD".
  std::snprintf(text, sizeof text, "%04X:%04X", hash >> 16, hash & 0xFFFFu);
  return text;
}

FixedLine failureReport(int code, std::string_view name, CallSite where) {
  FixedLine report;
  report << "\r\n"
         << failure::message(code) << " in module " << name << " at address "
         << reportAddress(where) << "\r\n";
  return report;
}

std::string failureDiagnostic(int code, std::string_view name, const FailureCause& cause) {
  if (namesNothing(cause)) return std::string(plainDiagnostic(code, name).text());
  std::string line(unpadded(name));
  line += ": ";
  if (!cause.subject.empty()) line += printable(cause.subject) + ": ";
  std::string reason(cause.reason);
  // A reason given by the caller wins over the words of the error number.
  if (reason.empty() && cause.error != 0) reason = disk::errorText(cause.error);
  const std::string codeText = "code " + std::to_string(code);
  if (reason.empty()) {
    line += std::string(failure::message(code)) + " (" + codeText + ")";
  } else {
    line += reason + " (" + std::string(failure::message(code)) + ", " + codeText + ")";
  }
  return line + "\n";
}

void writeFailureOnStandardError(int code, std::string_view name, const FailureCause& cause) {
  if (!namesNothing(cause)) {
    try {
      writeOnStandardError(failureDiagnostic(code, name, cause), journal::Priority::kError);
      return;
    } catch (const std::bad_alloc&) {
      // No memory for the words of the cause: the line names the failure alone.
    }
  }
  writeOnStandardError(plainDiagnostic(code, name), journal::Priority::kError);
}

void writeOnStandardError(std::string_view line, journal::Priority priority) {
  // sameFile is also false when either handle cannot be examined, so with standard output closed
  // the line is still written.
  if (disk::sameFile(STDOUT_FILENO, STDERR_FILENO)) return;
  const std::string_view before = journal::prefix(priority);
  if (before.empty()) {
    streams::writeAll(STDERR_FILENO, line);
    return;
  }
  // The prefix and its line in one write where they fit in place, so that
  // they reach the journal together.
  FixedLine joined;
  joined << before << line;
  // The sizes agree only if nothing was cut: with a prefix of 3 bytes, a line of 253 fits and one
  // of 254 goes out in two writes.
  if (joined.text().size() == before.size() + line.size()) {
    streams::writeAll(STDERR_FILENO, joined);
  } else {
    streams::writeAll(STDERR_FILENO, before);
    streams::writeAll(STDERR_FILENO, line);
  }
}

void noteOnStandardError(std::string_view text, journal::Priority priority) {
  writeOnStandardError(std::string(programName()) + ": " + printable(text) + "\n", priority);
}
