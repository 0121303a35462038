#include "users.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>

namespace users {

bool runAsRoot() {
  return ::geteuid() == 0;
}

std::uint32_t effectiveUser() {
  return static_cast<std::uint32_t>(::geteuid());
}

std::string nameOf(std::uint32_t user) {
  // The runs have one thread: the database's static entry is safe to read.
  const passwd* entry = ::getpwuid(static_cast<uid_t>(user));
  return entry != nullptr && entry->pw_name != nullptr ? entry->pw_name : "";
}

std::string displayName(std::uint32_t user) {
  const std::string name = nameOf(user);
  return name.empty() ? "user " + std::to_string(user) : name;
}

int become(std::uint32_t user, std::uint32_t group) {
  const passwd* entry = ::getpwuid(static_cast<uid_t>(user));
  // The groups first, while the rights to set them are still ours.
  if (entry != nullptr && entry->pw_name != nullptr) {
    group = static_cast<std::uint32_t>(entry->pw_gid);
    if (::initgroups(entry->pw_name, static_cast<gid_t>(group)) != 0) return errno;
  } else {
    const auto only = static_cast<gid_t>(group);
    if (::setgroups(1, &only) != 0) return errno;
  }
  if (::setresgid(group, group, group) != 0) return errno;
  if (::setresuid(user, user, user) != 0) return errno;
  // Root's rights must be gone for good, not only set aside.
  if (user != 0 && (::setuid(0) == 0 || ::geteuid() != user)) return EPERM;
  return 0;
}

}  // namespace users
