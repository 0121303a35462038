#include "day_files.h"

#include <algorithm>

#include "failure.h"
#include "file_system.h"
#include "resolve_name.h"

namespace {

constexpr std::size_t kDateKeyLength = 8;

std::string pathOf(const std::string& directory, const std::string& name) {
  return directory + "/" + name;
}

// Opens an ordinary file (for writing when it is cut), forces it to the storage after cut
// (when cutTo >= 0) and closes it.
int cutAndSync(const std::string& path, std::int64_t cutTo) {
  disk::OpenResult opened =
      disk::openExisting(path, cutTo >= 0 ? disk::Access::kWriteOnly : disk::Access::kReadOnly);
  if (opened.error != 0) return opened.error;
  int error = cutTo >= 0 ? disk::truncateHandle(opened.handle, cutTo) : 0;
  if (error == 0) error = disk::syncHandle(opened.handle);
  const int closed = disk::closeHandle(opened.handle);
  return error != 0 ? error : closed;
}

// What is done to one day file that is there as an ordinary file; 0 or the errno value.
using DayFileStep = int (*)(const std::string& path, const DayFileSize& day,
                            const disk::FileStatus& status);

// The step on each day file there is, then the directory forced to the
// storage; the first failure ends it. Anything that is no ordinary file is
// passed over: DIURNIX wrote nothing into it.
DayFileProblem eachDayFileThere(const std::string& directory, const std::vector<DayFileSize>& sizes,
                                DayFileStep step) {
  for (const DayFileSize& day : sizes) {
    const std::string path = pathOf(directory, day.name);
    const disk::FileStatus status = disk::statusOfPath(path);
    if (failure::isMissing(status.error) || (status.error == 0 && !status.ordinaryFile)) continue;
    const int error = status.error != 0 ? status.error : step(path, day, status);
    if (error != 0) return {error, day.name};
  }
  if (int error = disk::syncDirectory(directory)) return {error, "."};
  return {};
}

// Back to its size before DIURNIX ran; removed when it was not there then.
int putBackOne(const std::string& path, const DayFileSize& day, const disk::FileStatus& status) {
  if (day.size < 0) {
    const int error = disk::removeFile(path);
    return failure::isMissing(error) ? 0 : error;
  }
  return status.length > day.size ? cutAndSync(path, day.size) : 0;
}

int syncOne(const std::string& path, const DayFileSize&, const disk::FileStatus&) {
  return cutAndSync(path, -1);
}

}  // namespace

std::vector<std::string> dayFileNames(std::span<const std::uint8_t> chunkBytes,
                                      const Chunk& chunk) {
  std::vector<std::string> names;
  for (std::int64_t start : chunk.entryStarts) {
    const auto dateRecord = static_cast<std::size_t>(start - chunk.start + kRecordBytes);
    if (dateRecord + kRecordBytes > chunkBytes.size()) continue;
    const std::string key(reinterpret_cast<const char*>(chunkBytes.data() + dateRecord),
                          kDateKeyLength);
    // DIURNIX refuses a key that leads out of its directory, then resolves
    // the name in it; only the name's last level matters here.
    if (key.find_first_of("/\\") != std::string::npos) continue;
    ResolvedName resolved = resolveName(key, NameUse::kOpen, "/");
    if (resolved.failure != 0 || resolved.device || resolved.path.size() < 2) continue;
    std::string name = resolved.path.substr(1);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

DayFileProblem recordSizes(const std::string& directory, const std::vector<std::string>& names,
                           std::vector<DayFileSize>& sizes) {
  sizes.clear();
  for (const std::string& name : names) {
    disk::FileStatus status = disk::statusOfPath(pathOf(directory, name));
    if (failure::isMissing(status.error)) {
      sizes.push_back({name, -1});
    } else if (status.error != 0) {
      return {status.error, name};
    } else {
      sizes.push_back({name, status.length});
    }
  }
  return {};
}

DayFileProblem putBack(const std::string& directory, const std::vector<DayFileSize>& sizes) {
  return eachDayFileThere(directory, sizes, putBackOne);
}

DayFileProblem syncDayFiles(const std::string& directory, const std::vector<DayFileSize>& sizes) {
  return eachDayFileThere(directory, sizes, syncOne);
}
