// A library the nightly tests preload into caller-log-split: a sync of a file
// whose path ends in FAIL_SYNC_OF fails with an input/output error, as a
// failing disk's would; every other call goes to the system's own.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool failsFor(int handle) {
  const char* ending = std::getenv("FAIL_SYNC_OF");
  if (ending == nullptr || *ending == '\0') return false;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(handle);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
  if (length <= 0) return false;
  const std::size_t size = static_cast<std::size_t>(length), wanted = std::strlen(ending);
  return size >= wanted && std::memcmp(path + size - wanted, ending, wanted) == 0;
}

template <typename Call>
Call systemCall(const char* name) {
  return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int handle) {
  if (failsFor(handle)) {
    errno = EIO;
    return -1;
  }
  static const auto real = systemCall<int (*)(int)>("fsync");
  return real(handle);
}

extern "C" int fdatasync(int handle) {
  if (failsFor(handle)) {
    errno = EIO;
    return -1;
  }
  static const auto real = systemCall<int (*)(int)>("fdatasync");
  return real(handle);
}
