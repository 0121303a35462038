#include "users.h"

#include <pwd.h>
#include <unistd.h>

namespace users {

bool runAsRoot() {
  return ::geteuid() == 0;
}

std::string nameOf(std::uint32_t user) {
  // The runs have one thread: the database's static entry is safe to read.
  const passwd* entry = ::getpwuid(static_cast<uid_t>(user));
  return entry != nullptr && entry->pw_name != nullptr ? entry->pw_name : "";
}

}  // namespace users
