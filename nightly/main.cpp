// caller-log-split: the nightly split of the board's caller log into day files.
#include <string_view>

#include "file_system.h"

int main(int argc, char** argv) {
  const std::string_view usage =
      "usage: caller-log-split [-v] [--settle=MINUTES] LOG DAYDIR\n"
      "       caller-log-split -h | --help | --version\n";
  if (argc == 2) {
    const std::string_view word = argv[1];
    if (word == "-h" || word == "--help") {
      disk::writeAll(1, usage);
      return 0;
    }
    if (word == "--version") {
      disk::writeAll(1, "caller-log-split 1.1\n");
      return 0;
    }
  }
  disk::writeAll(2, usage);
  return 2;
}
