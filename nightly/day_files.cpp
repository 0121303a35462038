/*
 * Measures the files a chunk may write, and later cuts them back to those sizes or forces them to
 * the storage. recordSizes has to run before anything is written, since putBack goes by its sizes
 * alone to tell what to cut and what to remove. Each pass over the files stops at the first one it
 * cannot deal with and returns that name with the error.
 */
#include "day_files.h"

#include "failure.h"
#include "file_system.h"

namespace {

std::string pathOf(const std::string& directory, const std::string& name) {
  return directory + "/" + name;
}

// Opens an ordinary file (no link followed) and forces it to the storage,
// cut to a size first when size >= 0.
int cutAndSync(const std::string& path, std::int64_t size) {
  disk::OpenedFile opened =
      disk::openFile(path, {size >= 0 ? disk::Access::kWriteOnly : disk::Access::kReadOnly});
  if (opened.error != 0) return opened.error;
  int error = 0;
  // A file is only ever shortened: with 1000 bytes recorded, one of 1640 is cut to 1000, and one
  // of 900 stays as it is.
  if (size >= 0 && opened.status.length > size) {
    error = disk::truncateHandle(opened.handle.get(), size);
  }
  if (error == 0) error = disk::syncHandle(opened.handle.get());
  const int closed = opened.handle.close();
  // The first failure is the one reported; an error on closing counts only when all before it went
  // well.
  return error != 0 ? error : closed;
}

// Whether there is an ordinary file of that name to act on; a problem when
// it cannot be looked at.
bool ordinaryFileThere(const std::string& path, int& error) {
  const disk::FileStatus status = disk::statusOfEntry(path);
  // A missing file gives false with error 0, so the callers pass over it instead of stopping.
  error = failure::isMissing(status.error) ? 0 : status.error;
  return status.error == 0 && status.ordinaryFile;
}

}  // namespace

FileProblem recordSizes(const std::string& directory, const std::vector<std::string>& names,
                        std::vector<DayFileSize>& sizes) {
  sizes.clear();
  for (const std::string& name : names) {
    const disk::FileStatus status = disk::statusOfEntry(pathOf(directory, name));
    if (failure::isMissing(status.error)) {
      sizes.push_back({name, kNoFile});
    } else if (status.error != 0) {
      return {name, status.error};
    } else {
      sizes.push_back({name, status.length});
    }
  }
  return {};
}

FileProblem putBack(const std::string& directory, const std::vector<DayFileSize>& sizes) {
  for (const DayFileSize& file : sizes) {
    const std::string path = pathOf(directory, file.name);
    int error = 0;
    if (ordinaryFileThere(path, error)) {
      // Can be repeated after an interruption: a file already removed is passed over, and one
      // already cut has its size.
      error = file.size == kNoFile ? disk::removeIfPresent(path) : cutAndSync(path, file.size);
    }
    if (error != 0) return {file.name, error};
  }
  // A removal outlasts a power cut only once the directory itself is synced; the empty name stands
  // for that directory.
  if (int error = disk::syncDirectory(directory)) return {"", error};
  return {};
}

FileProblem syncFiles(const std::string& directory, const std::vector<DayFileSize>& sizes) {
  for (const DayFileSize& file : sizes) {
    const std::string path = pathOf(directory, file.name);
    int error = 0;
    if (ordinaryFileThere(path, error)) error = cutAndSync(path, -1);
    if (error != 0) return {file.name, error};
  }
  return {};
}

std::vector<DayFileSize> filesOf(const PendingSplit& pending) {
  std::vector<DayFileSize> files = pending.dayFiles;
  if (pending.setAsideSize) files.push_back({kSetAsideName, *pending.setAsideSize});
  return files;
}
