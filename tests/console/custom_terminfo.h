// Terminfo entries made for a test: compiled from their source into a
// directory of the test's own, which TERMINFO then names to the program.
#pragma once

#include <filesystem>
#include <string>

namespace console_testing {

// Compiles the source (one or more entries) with tic into directory/terminfo
// and returns that directory; throws when tic refuses it.
std::filesystem::path compileTerminfo(const std::filesystem::path& directory,
                                      const std::string& source);

}  // namespace console_testing
