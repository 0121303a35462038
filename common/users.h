// The users of the system as a run needs them: whether it runs with root's
// rights, the name a user goes by in the user database, and, for a run that
// must be another user's, taking that user's identity.
#pragma once

#include <cstdint>
#include <string>

namespace users {

// Whether the run's effective user is root.
bool runAsRoot();

// The run's effective user.
std::uint32_t effectiveUser();

// The user's login name; empty when the user database has none for the number.
std::string nameOf(std::uint32_t user);

// The login name, or "user N" where there is none.
std::string displayName(std::uint32_t user);

// Gives up root for good and goes on as the user: the user's own groups
// (from the user database; the group given and no other where it has none),
// then the group, then the user. 0, or the errno value of the step refused.
int become(std::uint32_t user, std::uint32_t group);

}  // namespace users
