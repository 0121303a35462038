/*
 * Saves the state and removes the staging log for the other steps of a run.
 */
#include "run.h"

#include "failure.h"
#include "file_system.h"
#include "report.h"

std::optional<Stop> saveState(Run& run) {
  const std::string text = formatState(run.state);
  if (text == run.savedState) return std::nullopt;
  if (int error = writeState(run.dayDirectory, run.statePath, run.state)) {
    reportFailure(run.statePath, "cannot be written: " + reason(error),
                  "make room or give write permission in DAYDIR; nothing is lost, the next run "
                  "goes on from the last state written");
    return Stop{kStatusOwnFiles};
  }
  // Updated only after a successful write, so a failed one is tried again at the next call.
  run.savedState = text;
  return std::nullopt;
}

int removeStaging(const Run& run) {
  const int error = disk::removeFile(run.stagingPath);
  // A file already gone counts as removed, and the directory is still forced to the storage.
  if (error != 0 && !failure::isMissing(error)) return error;
  return disk::syncDirectory(run.dayDirectory);
}

// A view only: text must outlive it and stay unchanged.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
