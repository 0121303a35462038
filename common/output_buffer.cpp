#include "output_buffer.h"

#include <time.h>

#include <chrono>

#include "stream_write.h"

namespace {

constexpr std::uint64_t kFlushIntervalMs = 50;

// Milliseconds of a monotonic clock, modulo 2^64: only differences count, and
// a clock set far on (a moved clock in a test) must not overflow. The coarse
// clock where there is one: the echo of a long log asks at every line, and a
// tick of a few milliseconds is fine enough for the interval.
std::uint64_t nowMs() {
#ifdef CLOCK_MONOTONIC_COARSE
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0) {
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec / 1000000);
  }
#endif
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

OutputBuffer::OutputBuffer(int handle)
    : handle_(handle), data_(new char[kFirstCapacity]), capacity_(kFirstCapacity) {}

void OutputBuffer::grow(std::size_t more) {
  std::size_t capacity = capacity_ * 2;
  while (capacity - size_ < more) capacity *= 2;
  std::unique_ptr<char[]> data(new char[capacity]);
  std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

bool OutputBuffer::intervalPassed() const {
  return nowMs() - lastFlush_ >= kFlushIntervalMs;
}

void OutputBuffer::flush() {
  streams::writeAll(handle_, std::string_view(data_.get(), size_));
  size_ = 0;
  lastFlush_ = nowMs();
}

void OutputBuffer::writeDirect(std::string_view bytes) {
  flush();
  streams::writeAll(handle_, bytes);
}
