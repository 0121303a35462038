/*
 * Runs test programs without root's rights: it prefixes commands with setpriv, copies programs to
 * where the unprivileged user can run them, and probes with that same prefix whether such a run
 * can work.
 */
#include "unprivileged_user.h"

#include <unistd.h>

#include "child_process.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kOpenToAll = fs::perms::owner_all | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec;

}  // namespace

std::vector<std::string> asUnprivilegedUser(std::vector<std::string> command) {
  const std::string id = std::to_string(kUnprivilegedUser);
  command.insert(command.begin(),
                 {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
  return command;
}

std::string reachableCopy(const fs::path& program, const fs::path& directory) {
  fs::create_directories(directory);
  // Set explicitly, because the umask may have narrowed the mode of a directory just made.
  // Directories above it keep their modes.
  fs::permissions(directory, kOpenToAll);
  const fs::path copy = directory / program.filename();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, kOpenToAll);
  return copy.string();
}

std::string whyNoUnprivilegedRun(const fs::path& directory) {
  if (::geteuid() != 0) return "the tests do not run as root, so they cannot change the user";
  // The programs reach their files by full path, so every level must be searchable.
  auto probe = runChild(asUnprivilegedUser({"test", "-x", directory.string()}));
  if (probe.exitStatus != 0) {
    const std::string user = "user " + std::to_string(kUnprivilegedUser);
    // A plain "no" from test is status 1 with nothing printed; any error text means the command
    // itself could not run, which needs a different message.
    if (probe.exitStatus == 1 && probe.errors.empty()) {
      return user + " cannot reach " + directory.string() + " (a directory above it is closed)";
    }
    return "setpriv cannot run a program as " + user + ": " + probe.errors;
  }
  return "";
}

}  // namespace testing_support
