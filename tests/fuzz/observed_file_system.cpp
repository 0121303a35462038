// The file-system layer of the fuzz targets that run whole flows: the
// library's own (common/file_system.cpp), built once more here with every
// function that takes a path showing the path to the target first
// (fuzz_run.h). The library's own functions are renamed by function-like
// macros, which leave the members of the same names alone. Linked into such
// a target as an object, this file stands in for the library's layer, which
// the target then never pulls in; the programs and every other build know
// nothing of it.
#include "file_system.h"

#define openExisting(...) unobservedOpenExisting(__VA_ARGS__)
#define createFile(...) unobservedCreateFile(__VA_ARGS__)
#define kindOf(...) unobservedKindOf(__VA_ARGS__)
#define listDirectory(...) unobservedListDirectory(__VA_ARGS__)
#define removeFile(...) unobservedRemoveFile(__VA_ARGS__)
#define lockDirectory(...) unobservedLockDirectory(__VA_ARGS__)
#define statusOfPath(...) unobservedStatusOfPath(__VA_ARGS__)
#define statusOfEntry(...) unobservedStatusOfEntry(__VA_ARGS__)
#define syncDirectory(...) unobservedSyncDirectory(__VA_ARGS__)
#define renameFile(...) unobservedRenameFile(__VA_ARGS__)
#define realPath(...) unobservedRealPath(__VA_ARGS__)
#include "file_system.cpp"
#undef openExisting
#undef createFile
#undef kindOf
#undef listDirectory
#undef removeFile
#undef lockDirectory
#undef statusOfPath
#undef statusOfEntry
#undef syncDirectory
#undef renameFile
#undef realPath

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

KindResult kindOf(const std::string& path) {
  fuzz_run::observePath(path);
  return unobservedKindOf(path);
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

FileStatus statusOfPath(const std::string& path) {
  fuzz_run::observePath(path);
  return unobservedStatusOfPath(path);
}

FileStatus statusOfEntry(const std::string& path) {
  fuzz_run::observePath(path);
  return unobservedStatusOfEntry(path);
}

int syncDirectory(const std::string& path) {
  fuzz_run::observePath(path);
  return unobservedSyncDirectory(path);
}

int renameFile(const std::string& from, const std::string& to) {
  fuzz_run::observePath(from);
  fuzz_run::observePath(to);
  return unobservedRenameFile(from, to);
}

DirectoryResult realPath(const std::string& path) {
  fuzz_run::observePath(path);
  return unobservedRealPath(path);
}

}  // namespace disk
