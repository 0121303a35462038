// The file-system layer of the fuzz targets that run whole flows: the
// library's own (common/file_system.cpp), built once more here with every
// function that takes a path showing the path to the target first
// (fuzz_run.h). Linked into such a target as an object, it stands in for the
// library's layer, which the target then never pulls in; the programs and
// every other build know nothing of it.
#include "file_system.h"

#define openExisting unobservedOpenExisting
#define createFile unobservedCreateFile
#define ordinaryFile unobservedOrdinaryFile
#define listDirectory unobservedListDirectory
#define removeFile unobservedRemoveFile
#define lockDirectory unobservedLockDirectory
#include "file_system.cpp"
#undef openExisting
#undef createFile
#undef ordinaryFile
#undef listDirectory
#undef removeFile
#undef lockDirectory

#include "fuzz_run.h"

namespace disk {

OpenResult openExisting(const std::string& path, Access access) {
  fuzz_run::observePath(path);
  return unobservedOpenExisting(path, access);
}

OpenResult createFile(const std::string& path) {
  fuzz_run::observePath(path);
  return unobservedCreateFile(path);
}

KindResult ordinaryFile(const std::string& path) {
  fuzz_run::observePath(path);
  return unobservedOrdinaryFile(path);
}

ListResult listDirectory(const std::string& path) {
  fuzz_run::observePath(path);
  return unobservedListDirectory(path);
}

int removeFile(const std::string& path) {
  fuzz_run::observePath(path);
  return unobservedRemoveFile(path);
}

LockResult lockDirectory(const std::string& path) {
  fuzz_run::observePath(path);
  return unobservedLockDirectory(path);
}

}  // namespace disk
