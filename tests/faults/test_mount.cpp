#include "test_mount.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fault_tests {
namespace {

std::string refusal(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// Mounts made from here on stay in this process (and its children); tests
// go on in the shared namespace when the kernel refuses.
void enterOwnMountNamespace() {
  static const bool entered = ::unshare(CLONE_NEWNS) == 0 &&
                              ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  (void)entered;
}

}  // namespace

TestMount::~TestMount() {
  if (at_.empty()) return;
  if (::umount2(at_.c_str(), 0) != 0) ::umount2(at_.c_str(), MNT_DETACH);
}

std::string TestMount::mountTmpfs(const std::filesystem::path& at, std::size_t bytes) {
  if (::geteuid() != 0) return "the tests do not run as root";
  enterOwnMountNamespace();
  std::filesystem::create_directories(at);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) return refusal("mount");
  at_ = at;
  return "";
}

std::string TestMount::bindReadOnly(const std::filesystem::path& file) {
  if (::geteuid() != 0) return "the tests do not run as root";
  enterOwnMountNamespace();
  if (::mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return refusal("bind mount");
  }
  at_ = file;
  bound_ = true;
  return remountReadOnly();
}

std::string TestMount::remountReadOnly() {
  // A bound file turns read-only as a mount; a tmpfs as a whole file system.
  unsigned long flags = MS_REMOUNT | MS_RDONLY;
  if (bound_) flags |= MS_BIND;
  if (::mount(nullptr, at_.c_str(), nullptr, flags, nullptr) != 0) return refusal("remount");
  return "";
}

std::size_t freeBytes(const std::filesystem::path& path) {
  struct statvfs status {};
  if (::statvfs(path.c_str(), &status) != 0) return 0;
  return static_cast<std::size_t>(status.f_bavail) * status.f_frsize;
}

}  // namespace fault_tests
