/*
 * Runs the splitter inside runProgram, on the words after the program name.
 */
#include <span>

#include "program_frame.h"
#include "splitter.h"

int main(int argc, char** argv) {
  return runProgram("DIURNIX ", [&] {
    runSplitter(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  });
}
