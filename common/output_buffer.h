// When what a run shows goes out: gathered, and written in large pieces, at
// least every 50 ms while the console is busy, and at once where the run asks.
#pragma once

#include <string>
#include <string_view>

class OutputBuffer {
 public:
  explicit OutputBuffer(int handle) : handle_(handle) {}

  int handle() const { return handle_; }
  // What waits to go out; the renderer appends to it.
  std::string& pending() { return pending_; }
  void add(std::string_view bytes) { pending_ += bytes; }

  // Written once enough has been gathered for one large write.
  void flushWhenFull();
  // Written when full, or when the last write is 50 ms ago: at a line's end.
  void flushWhenDue();
  void flush();
  // Bytes straight to the handle, unbuffered, after what is pending.
  void writeDirect(std::string_view bytes);

 private:
  int handle_;
  std::string pending_;
  long long lastFlush_ = 0;  // in the clock's milliseconds; 0: never
};
