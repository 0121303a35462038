// What caller-log-split says: every failure is one line on standard error,
// "caller-log-split: FILE: what happened; what to do".
#pragma once

#include <string>

void reportFailure(const std::string& file, const std::string& what, const std::string& todo);

// The platform's words for an errno value, in small letters as a line goes on.
std::string reason(int error);
