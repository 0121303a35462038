#include "unprivileged_user.h"

#include <unistd.h>

#include "child_process.h"

namespace testing_support {

std::vector<std::string> asUnprivilegedUser(std::vector<std::string> command) {
  const std::string id = std::to_string(kUnprivilegedUser);
  command.insert(command.begin(),
                 {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
  return command;
}

std::string whyNoUnprivilegedRun(const std::filesystem::path& directory) {
  if (::geteuid() != 0) return "the tests do not run as root, so they cannot change the user";
  // The programs reach their files by full path, so every level must be searchable.
  auto probe = runChild(asUnprivilegedUser({"test", "-x", directory.string()}));
  if (probe.exitStatus != 0) {
    return "setpriv cannot run a program as user " + std::to_string(kUnprivilegedUser) + " in " +
           directory.string() + ": " + probe.errors;
  }
  return "";
}

}  // namespace testing_support
