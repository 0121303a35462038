/*
 * Reads /proc afresh on each call, so an answer is a snapshot that may be stale by the time the
 * caller acts on it. Questions about state and group go through the stat file, those about keys
 * and output through the syscall file. A stat file that cannot be read leaves the state at 0,
 * which counts as ended.
 */
#include "process_watch.h"

#include <sys/syscall.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace {

// The fields of /proc/<pid>/stat after the name: state, parent, group, ...
// The name may hold blanks and brackets.
std::istringstream statusAfterName(const std::filesystem::path& process) {
  std::ifstream in(process / "stat");
  std::string line;
  std::getline(in, line);
  // The last bracket closes the name even when the name holds one: "7 (a) b) S 1 7" leaves " S 1
  // 7".
  const std::size_t close = line.rfind(')');
  return std::istringstream(close == std::string::npos ? "" : line.substr(close + 1));
}

}  // namespace

char processState(pid_t pid) {
  char state = 0;
  statusAfterName("/proc/" + std::to_string(pid)) >> state;
  return state;
}

bool processEnded(pid_t pid) {
  const char state = processState(pid);
  return state == 0 || state == 'Z';
}

bool groupRunning(pid_t group) {
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    char state = 0;
    pid_t parent = 0, processGroup = 0;
    // Entries that are no process, and processes that vanish during the walk, fail this read and
    // are passed over.
    if (!(statusAfterName(process.path()) >> state >> parent >> processGroup)) continue;
    if (processGroup == group && state != 'Z' && state != 'X') return true;
  }
  return false;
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
#ifdef SYS_pselect6_time64
                     || call.number == SYS_pselect6_time64 || call.number == SYS_ppoll_time64
#endif
#ifdef SYS_poll
                     || call.number == SYS_poll
#endif
#ifdef SYS_select
                     || call.number == SYS_select
#endif
      ;
  // The first argument is the handle array for the poll calls and the handle count for the select
  // calls; a pause such as poll(nullptr, 0, t) has zero there.
  return polls && call.first != 0;
}

bool writingStandardOutput(pid_t pid) {
  const CurrentCall call = currentCall(pid);
  return call.number == SYS_write && call.first == 1;
}

}  // namespace testing_support
