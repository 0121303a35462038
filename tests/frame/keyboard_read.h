// Watching a run at the return prompt from outside: the console_driver that
// runs in a directory, waiting for its key, which it does only after the
// prompt's pause and the discarding of typed keys.
#pragma once

#include <filesystem>

namespace frame_testing {

// Waits until the console_driver whose current directory is the one given
// waits for a key; a failure of the test when it never does, and a skip
// where this user may not see the calls it is in.
void awaitKeyWait(const std::filesystem::path& directory);

}  // namespace frame_testing
