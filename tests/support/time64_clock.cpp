// The set clock of a 32-bit build with 64-bit time, preloaded before the
// faketime library. Such a program asks glibc for the time through its 64-bit
// entry points (__clock_gettime64, __time64), which Debian 12's i386 faketime
// library does not answer: without this library the program would see the
// real clock. It answers them from FAKETIME in the forms the tests give, in
// 64-bit seconds, so that dates past 2038 hold as well:
//   "@YYYY-MM-DD hh:mm:ss"  the clock starts there, in the local time of TZ
//                           as the faketime library reads it, and runs on;
//   "+N", "-N"              the real clock moved N seconds.
// Only the wall clock is set; the other clocks, and every call without
// FAKETIME, go on to glibc. Any other form ends the program with a message,
// so that no run goes on under a clock it did not ask for.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

static_assert(sizeof(time_t) == 8, "built with 64-bit time only");

namespace {

using ClockCall = int (*)(clockid_t, timespec*);
constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

struct SetClock {
  ClockCall real = nullptr;            // glibc's __clock_gettime64
  bool set = false;                    // FAKETIME given
  bool startsAt = false;               // "@": a start that runs on; else an offset
  std::int64_t seconds = 0;            // the start, or the offset
  std::int64_t loadedNanoseconds = 0;  // CLOCK_MONOTONIC when the clock was set
};

[[noreturn]] void giveUp(const char* why, const char* what) {
  const char* parts[] = {"time64_clock: ", why, what, "\n"};
  for (const char* part : parts) {
    if (::write(STDERR_FILENO, part, std::strlen(part)) < 0) break;
  }
  std::_Exit(127);
}

std::int64_t nanoseconds(const timespec& moment) {
  return static_cast<std::int64_t>(moment.tv_sec) * kNanosecondsPerSecond + moment.tv_nsec;
}

// "YYYY-MM-DD hh:mm:ss" in the local time of TZ, as the faketime library takes it.
bool readStart(const char* text, std::int64_t& seconds) {
  tm local{};
  const char* end = ::strptime(text, "%Y-%m-%d %H:%M:%S", &local);
  if (end == nullptr || *end != '\0') return false;
  local.tm_isdst = -1;
  errno = 0;
  const time_t start = ::mktime(&local);
  if (start == -1 && errno != 0) return false;
  seconds = start;
  return true;
}

bool readOffset(const char* text, std::int64_t& seconds) {
  if (*text != '+' && *text != '-') return false;
  char* end = nullptr;
  errno = 0;
  const long long offset = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text + 1 || *end != '\0') return false;
  seconds = offset;
  return true;
}

SetClock readSetClock() {
  SetClock clock;
  clock.real = reinterpret_cast<ClockCall>(::dlsym(RTLD_NEXT, "__clock_gettime64"));
  if (clock.real == nullptr) giveUp("no __clock_gettime64 after this library", "");
  const char* text = std::getenv("FAKETIME");
  if (text == nullptr || *text == '\0') return clock;
  clock.set = true;
  clock.startsAt = *text == '@';
  if (!(clock.startsAt ? readStart(text + 1, clock.seconds) : readOffset(text, clock.seconds))) {
    giveUp("FAKETIME not understood: ", text);
  }
  timespec loaded{};
  if (clock.real(CLOCK_MONOTONIC, &loaded) != 0) giveUp("no monotonic clock", "");
  clock.loadedNanoseconds = nanoseconds(loaded);
  return clock;
}

const SetClock& setClock() {
  static const SetClock clock = readSetClock();
  return clock;
}

// The running clock starts when the program is loaded, as the faketime library's does.
[[gnu::constructor]] void setClockAtLoad() {
  setClock();
}

int readClock(clockid_t id, timespec* now) {
  const SetClock& clock = setClock();
  if (clock.real(id, now) != 0) return -1;
  if (!clock.set || (id != CLOCK_REALTIME && id != CLOCK_REALTIME_COARSE)) return 0;
  std::int64_t seconds = 0;
  if (clock.startsAt) {
    timespec running{};
    if (clock.real(CLOCK_MONOTONIC, &running) != 0) return -1;
    const std::int64_t elapsed = nanoseconds(running) - clock.loadedNanoseconds;
    seconds = clock.seconds + elapsed / kNanosecondsPerSecond;
    now->tv_nsec = static_cast<long>(elapsed % kNanosecondsPerSecond);
  } else if (__builtin_add_overflow(static_cast<std::int64_t>(now->tv_sec), clock.seconds,
                                    &seconds)) {
    errno = EOVERFLOW;
    return -1;
  }
  now->tv_sec = seconds;
  return 0;
}

}  // namespace

// glibc's names of the 64-bit entry points; <time.h> maps clock_gettime()
// and time() to them in a build with 64-bit time.
extern "C" int __clock_gettime64(clockid_t id, timespec* now) {
  return readClock(id, now);
}

extern "C" time_t __time64(time_t* result) {
  timespec now{};
  if (readClock(CLOCK_REALTIME, &now) != 0) return -1;
  if (result != nullptr) *result = now.tv_sec;
  return now.tv_sec;
}
