/*
 * Sets up the values a run shares, building the paths in the day directory from its name without
 * trailing slashes.
 */
#include "night.h"

#include "caller_log.h"
#include "day_files.h"
#include "diurnix.h"

namespace {

// "/srv/bbs/days/" is named "/srv/bbs/days" in a line, "/" as it is.
std::string named(std::string directory) {
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

// For "/" the general form would give two slashes.
std::string joined(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

}  // namespace

// Members are set in the order the struct declares them: directoryName must stay above the paths
// made from it, and statePath above stateFile.
Night::Night(const Options& given)
    : options(given),
      dayDirectory(given.dayDirectory),
      directoryName(named(given.dayDirectory)),
      statePath(joined(directoryName, ".caller-log-split.state")),
      lockPath(joined(directoryName, ".caller-log-split.lock")),
      stagingPath(joined(directoryName, std::string(caller_log::kLogName))),
      setAsidePath(joined(directoryName, kSetAsideName)),
      stateFile(dayDirectory, statePath, directoryName),
      diurnix(findDiurnix()) {}

std::string inDayDirectory(const Night& night, const std::string& name) {
  return joined(night.directoryName, name);
}
