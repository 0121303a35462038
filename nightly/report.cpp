/*
 * Words the failure lines and writes them to standard error.
 */
#include "report.h"

#include "file_system.h"
#include "stream_write.h"

void reportFailure(const std::string& file, const std::string& what, const std::string& todo) {
  streams::writeAll(2, "caller-log-split: " + file + ": " + what + "; " + todo + "\n");
}

std::string reason(int error) {
  std::string text = disk::errorText(error);
  // "No such file" becomes "no such file"; a second character not above 'Z', as in "I/O error",
  // keeps the capital.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || text[1] > 'Z')) {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}
