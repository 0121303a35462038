#include "diurnix.h"

#include <cstdlib>

#include "child_program.h"
#include "file_system.h"

std::string findDiurnix() {
  if (const char* named = std::getenv("DIURNIX"); named != nullptr && *named != '\0') {
    std::string program = named;
    // DIURNIX runs in DAYDIR: a relative path means from where we were started.
    if (program.find('/') != std::string::npos && program.front() != '/') {
      disk::DirectoryResult here = disk::currentDirectory();
      if (here.error == 0) program = here.path + "/" + program;
    }
    return program;
  }
  const std::string own = child::ownDirectory();
  if (!own.empty() && child::runnable(own + "/DIURNIX")) return own + "/DIURNIX";
  return "DIURNIX";
}
