// A user without privileges, for the tests of refused permissions: root
// passes every permission check, so those tests run their programs as this
// user.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

inline constexpr int kUnprivilegedUser = 65534;

// The command run as kUnprivilegedUser, with its group and no other groups.
std::vector<std::string> asUnprivilegedUser(std::vector<std::string> command);

// A copy of program in directory (made when missing), both open to all, for
// kUnprivilegedUser to run: the build tree may lie where that user cannot
// reach it, such as a home of mode 0700. Returns the copy's path.
std::string reachableCopy(const std::filesystem::path& program,
                          const std::filesystem::path& directory);

// Why kUnprivilegedUser cannot run programs in directory (the tests do not
// run as root, setpriv fails, the directory is out of its reach); empty when
// it can.
std::string whyNoUnprivilegedRun(const std::filesystem::path& directory);

}  // namespace testing_support
