#include "process_watch.h"

#include <sys/syscall.h>

#include <fstream>

namespace testing_support {

char processState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // pid (name) state ...; the name may hold blanks and brackets.
  std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

namespace {

// The call that the process is in and its first argument, from /proc/<pid>/syscall.
struct CurrentCall {
  long number = -1;
  unsigned long first = 0;
};

CurrentCall currentCall(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  CurrentCall call;
  std::string first;
  if (in >> call.number >> first && first.starts_with("0x")) {
    call.first = std::stoul(first.substr(2), nullptr, 16);
  }
  return call;
}

}  // namespace

std::string whyCallsUnseen(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  std::ifstream in(path);
  std::string line;
  if (std::getline(in, line) && !line.empty()) return "";
  return path + " cannot be read: this user may not trace the program";
}

bool waitingForKey(pid_t pid) {
  const CurrentCall call = currentCall(pid);
  if (call.number == SYS_read) return call.first == 0;
  const bool polls = call.number == SYS_ppoll || call.number == SYS_pselect6
#ifdef SYS_poll
                     || call.number == SYS_poll
#endif
#ifdef SYS_select
                     || call.number == SYS_select
#endif
      ;
  return polls && call.first != 0;
}

bool writingStandardOutput(pid_t pid) {
  const CurrentCall call = currentCall(pid);
  return call.number == SYS_write && call.first == 1;
}

}  // namespace testing_support
