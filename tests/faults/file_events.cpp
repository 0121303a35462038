/*
 * Turns the kernel's inotify records into an ordered list of closes and output writes, then judges
 * that list. Both watches feed one queue, which keeps the order between directory and output file.
 * Only events after construction are seen, so the object must exist before the watched run starts.
 */
#include "file_events.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace fault_tests {

FileEvents::FileEvents(const std::filesystem::path& directory,
                       const std::filesystem::path& output) {
  // Non-blocking, so that the read in take() fails on an empty queue and ends its loop instead of
  // waiting.
  queue_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (queue_ < 0) throw std::runtime_error("inotify_init1 failed");
  if (::inotify_add_watch(queue_, directory.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0 ||
      (outputWatch_ = ::inotify_add_watch(queue_, output.c_str(), IN_MODIFY)) < 0) {
    throw std::runtime_error("inotify_add_watch failed");
  }
}

FileEvents::~FileEvents() {
  ::close(queue_);
}

std::vector<FileEvent> FileEvents::take() {
  std::vector<FileEvent> events;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    ssize_t got = ::read(queue_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // The length counts the name's padding too, so this lands on the next record's header.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) ADD_FAILURE() << "the inotify queue overflowed";
      if (event->wd == outputWatch_ && (event->mask & IN_MODIFY)) {
        events.push_back({FileEvent::Kind::kOutputWritten, ""});
      } else if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
        events.push_back({FileEvent::Kind::kClosed, event->len > 0 ? event->name : ""});
      }
    }
  }
  return events;
}

testing::AssertionResult closedAroundOutput(const std::vector<FileEvent>& events,
                                            const std::string& closedFirst,
                                            const std::string& closedAfter) {
  auto lastClose = [&](const std::string& name) {
    std::ptrdiff_t last = -1;
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i].kind == FileEvent::Kind::kClosed && events[i].name == name) {
        // Later matches overwrite earlier ones; -1 remains if the name was never closed.
        last = static_cast<std::ptrdiff_t>(i);
      }
    }
    return last;
  };
  const std::ptrdiff_t first = lastClose(closedFirst);
  const std::ptrdiff_t after = lastClose(closedAfter);
  if (first < 0 || after < 0) {
    return testing::AssertionFailure() << "no close of " << (first < 0 ? closedFirst : closedAfter);
  }
  // With closedFirst at 0, output at 1 and closedAfter at 2, index 1 succeeds. If closedAfter's
  // last close came earlier, the range is empty and the check fails.
  for (std::ptrdiff_t i = first + 1; i < after; ++i) {
    if (events[static_cast<std::size_t>(i)].kind == FileEvent::Kind::kOutputWritten) {
      return testing::AssertionSuccess();
    }
  }
  return testing::AssertionFailure() << "no output between the last close of " << closedFirst
                                     << " and the last close of " << closedAfter;
}

}  // namespace fault_tests
