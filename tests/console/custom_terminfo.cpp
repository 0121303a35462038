/*
 * Turns terminfo source text into a compiled database by way of a file and the tic program.
 */
#include "custom_terminfo.h"

#include <fstream>
#include <stdexcept>

#include "child_process.h"

namespace console_testing {

std::filesystem::path compileTerminfo(const std::filesystem::path& directory,
                                      const std::string& source) {
  const std::filesystem::path compiled = directory / "terminfo";
  const std::filesystem::path written = directory / "entries.src";
  // The unnamed stream closes at the end of this statement, so tic finds the file complete.
  std::ofstream(written) << source;
  const auto result = testing_support::runChild({"tic", "-x", "-o", compiled.string(), written});
  if (result.exitStatus != 0) throw std::runtime_error("tic refused the entries: " + result.errors);
  return compiled;
}

}  // namespace console_testing
