#include "stream_write.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>

namespace streams {
namespace {

// The writes after hurry(), and the one under way when it came.
constexpr auto kPatienceOfLastWrites = std::chrono::milliseconds(500);
volatile std::sig_atomic_t hurried = 0;
// The stream of the write under way (-1: none), and its flags from before the
// signal handler made it non-blocking (-1: it did not).
volatile std::sig_atomic_t streamInWrite = -1;
volatile std::sig_atomic_t flagsBeforeHurry = -1;
std::optional<std::chrono::steady_clock::time_point> lastWritesEnd;

// Makes the stream non-blocking; returns its flags from before, or -1 when
// they stay as they were. The flags belong to the open stream, which the
// shell may share, so they are set back right after the write.
int setNonBlocking(int handle) {
  const int flags = ::fcntl(handle, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK) != 0) return -1;
  return ::fcntl(handle, F_SETFL, flags | O_NONBLOCK) == 0 ? flags : -1;
}

void restoreFlags(int handle, int flags) {
  if (flags >= 0) ::fcntl(handle, F_SETFL, flags);
}

void leaveWrite(int handle) {
  streamInWrite = -1;
  if (flagsBeforeHurry >= 0) {
    restoreFlags(handle, flagsBeforeHurry);
    flagsBeforeHurry = -1;
  }
}

// A write after hurry(): it never blocks, and waits for the stream to
// take more only until the deadline that all such writes share.
void writeBeforeDeadline(int handle, std::string_view bytes) {
  using Clock = std::chrono::steady_clock;
  if (!lastWritesEnd) lastWritesEnd = Clock::now() + kPatienceOfLastWrites;
  const int flags = setNonBlocking(handle);
  while (!bytes.empty()) {
    const ssize_t put = ::write(handle, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put == 0 || errno != EAGAIN) break;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*lastWritesEnd - Clock::now());
    if (left.count() <= 0) break;
    pollfd stream{handle, POLLOUT, 0};
    ::poll(&stream, 1, static_cast<int>(left.count()));
  }
  restoreFlags(handle, flags);
}

}  // namespace

void openClosedStandardHandles() {
  for (int handle = 0; handle <= 2; ++handle) {
    if (::fcntl(handle, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free handle is the one just found closed.
    ::open("/dev/null", handle == 0 ? O_RDONLY : O_WRONLY);
  }
}

void writeAll(int handle, std::string_view bytes) {
  while (!bytes.empty()) {
    // Announced before the last look at the request: a signal from here on
    // makes this write non-blocking (hurry()).
    streamInWrite = handle;
    if (hurried) break;
    const ssize_t put = ::write(handle, bytes.data(), bytes.size());
    const int error = errno;
    leaveWrite(handle);
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      continue;
    }
    // Interrupted, or refused by the handler's non-blocking mode: the loop
    // looks at the request again.
    if (put < 0 && (error == EINTR || (error == EAGAIN && hurried))) continue;
    return;
  }
  leaveWrite(handle);
  if (!bytes.empty()) writeBeforeDeadline(handle, bytes);
}

void hurry() {
  const int saved = errno;
  hurried = 1;
  const int handle = streamInWrite;
  if (handle >= 0 && flagsBeforeHurry < 0) flagsBeforeHurry = setNonBlocking(handle);
  errno = saved;
}

}  // namespace streams
