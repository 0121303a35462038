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

// Why kUnprivilegedUser cannot run programs in directory (the tests do not
// run as root, setpriv fails, the directory is out of its reach); empty when
// it can.
std::string whyNoUnprivilegedRun(const std::filesystem::path& directory);

}  // namespace testing_support
