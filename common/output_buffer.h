// When what a run shows goes out: gathered, and written in large pieces, at
// least every 50 ms while the console is busy, and at once where the run asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

class OutputBuffer {
 public:
  explicit OutputBuffer(int handle);

  int handle() const { return handle_; }
  // Appends bytes to what waits to go out; the echo of a long log does this
  // twice a line, so it is kept to a copy.
  void add(std::string_view bytes) {
    if (bytes.size() > capacity_ - size_) grow(bytes.size());
    std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  void add(char byte) { add(std::string_view(&byte, 1)); }

  // Written once enough has been gathered for one large write.
  void flushWhenFull() {
    if (size_ >= kFlushBytes) flush();
  }
  // Written when full, or when the last write is 50 ms ago: at a line's end.
  void flushWhenDue() {
    if (size_ >= kFlushBytes || intervalPassed()) flush();
  }
  void flush();
  // Bytes straight to the handle, unbuffered, after what is pending.
  void writeDirect(std::string_view bytes);

 private:
  static constexpr std::size_t kFlushBytes = 4096;
  // Room for a full piece and the line that made it full, mostly.
  static constexpr std::size_t kFirstCapacity = 2 * kFlushBytes;

  bool intervalPassed() const;  // since the last write
  void grow(std::size_t more);

  int handle_;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::uint64_t lastFlush_ = 0;  // in the clock's milliseconds, modulo 2^64; 0: never
};
