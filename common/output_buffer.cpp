#include "output_buffer.h"

#include <time.h>

#include <chrono>

#include "file_system.h"

namespace {

constexpr std::size_t kFlushBytes = 4096;
constexpr long long kFlushIntervalMs = 50;

// Milliseconds of a monotonic clock. The coarse clock where there is one: the
// echo of a long log asks at every line, and a tick of a few milliseconds is
// fine enough for the interval.
long long nowMs() {
#ifdef CLOCK_MONOTONIC_COARSE
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0) {
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }
#endif
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void OutputBuffer::flushWhenFull() {
  if (pending_.size() >= kFlushBytes) flush();
}

void OutputBuffer::flushWhenDue() {
  if (pending_.size() >= kFlushBytes || nowMs() - lastFlush_ >= kFlushIntervalMs) flush();
}

void OutputBuffer::flush() {
  disk::writeAll(handle_, pending_);
  pending_.clear();
  lastFlush_ = nowMs();
}

void OutputBuffer::writeDirect(std::string_view bytes) {
  flush();
  disk::writeAll(handle_, bytes);
}
