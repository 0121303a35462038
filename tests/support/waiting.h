// Waiting for what a program in another process does: the condition polled
// until it holds, with one generous limit. A busy machine makes a test slower,
// never failed; the limit only keeps a broken run from holding up the suite.
#pragma once

#include <chrono>
#include <functional>

namespace testing_support {

inline constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(60);

// Polls the condition until it holds; false when the time runs out first.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kPatience);

}  // namespace testing_support
