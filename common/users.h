// The users of the system as a run needs them: whether it runs with root's
// rights, and the name a user goes by in the user database.
#pragma once

#include <cstdint>
#include <string>

namespace users {

// Whether the run's effective user is root.
bool runAsRoot();

// The user's login name; empty when the user database has none for the number.
std::string nameOf(std::uint32_t user);

}  // namespace users
