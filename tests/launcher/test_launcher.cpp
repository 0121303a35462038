// test_launcher [--timeout SECONDS] [--file-size-limit BYTES] COMMAND [ARGUMENT...]
//
// Runs one test so that no program it started outlives it. CTest ends a
// test that runs too long by killing its process and that process's
// children, but not a program whose parent has gone before (a shell's
// background job, a daemon such as a tmux server): such a program used to
// go on, a child of init, writing for as long as it liked. Under this
// launcher, a child subreaper, every such orphan becomes the launcher's own
// child, so that
//  - when the test's process ends, every program left of it is killed, and
//    named on standard error;
//  - a little before CTest's timeout (SECONDS, the test's TIMEOUT), the
//    test and all its programs are killed, and the launcher says so and
//    ends with status 124;
//  - a hang-up, interrupt, quit or termination of the launcher (Ctrl-C at
//    ctest) kills them all too, and the launcher dies of that signal;
//  - where CTest kills the launcher first, its whole tree goes with it, the
//    orphans included, as CTest ends a test's process and its descendants.
// The test leads a process group of its own: a test that signals its group
// reaches neither the launcher nor ctest. Its standard input is /dev/null
// where ctest's is a terminal, at which a background group would be stopped
// by a read. No file that its programs write may grow beyond BYTES
// (RLIMIT_FSIZE): a program that writes without end fills no disk before
// the timeout.
//
// The exit status is the test's; a test that died of a signal kills the
// launcher with the same signal, without a core of the launcher's own.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kTimedOut = 124;
constexpr int kNotStarted = 125;

struct Options {
  long timeout = 0;             // CTest's, in seconds; 0: none
  long long fileSizeLimit = 0;  // 0: none
  char** command = nullptr;
};

[[noreturn]] void usage() {
  std::fputs(
      "usage: test_launcher [--timeout SECONDS] [--file-size-limit BYTES] COMMAND "
      "[ARGUMENT...]\n",
      stderr);
  std::exit(kNotStarted);
}

long long positiveNumber(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value <= 0) usage();
  return value;
}

Options readOptions(int argc, char** argv) {
  Options options;
  int next = 1;
  for (; next + 1 < argc; next += 2) {
    const std::string option = argv[next];
    if (option == "--timeout") {
      options.timeout = static_cast<long>(positiveNumber(argv[next + 1]));
    } else if (option == "--file-size-limit") {
      options.fileSizeLimit = positiveNumber(argv[next + 1]);
    } else {
      break;
    }
  }
  if (next >= argc || argv[next][0] == '-') usage();
  options.command = argv + next;
  return options;
}

// The launcher's own end: some seconds before CTest's, so that this one
// comes first and says what happened.
long deadlineSeconds(long timeout) {
  const long margin = timeout >= 100 ? 10 : timeout / 10;
  return timeout - margin;
}

// Parent and name of every process, from /proc/<pid>/stat; the name is in
// brackets and may hold blanks and brackets itself.
struct ProcessEntry {
  pid_t parent = 0;
  char state = 0;
  std::string name;
};

std::map<pid_t, ProcessEntry> processes() {
  std::map<pid_t, ProcessEntry> found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || pid <= 0) continue;
    std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    ProcessEntry process;
    process.name = line.substr(open + 1, close - open - 1);
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &process.state, &process.parent) != 2) {
      continue;
    }
    found[static_cast<pid_t>(pid)] = process;
  }
  ::closedir(proc);
  return found;
}

// Every process below this one, each with its name.
std::map<pid_t, std::string> descendants() {
  const std::map<pid_t, ProcessEntry> all = processes();
  std::map<pid_t, std::vector<pid_t>> children;
  for (const auto& [pid, process] : all) children[process.parent].push_back(pid);
  std::map<pid_t, std::string> below;
  std::vector<pid_t> open = {::getpid()};
  while (!open.empty()) {
    const pid_t parent = open.back();
    open.pop_back();
    for (pid_t child : children[parent]) {
      if (all.at(child).state != 'Z') below[child] = all.at(child).name;
      open.push_back(child);
    }
  }
  return below;
}

// Kills every process below this one and waits until none is left: the
// children of a killed program become this one's own meanwhile, and are
// killed in the next round. Returns the programs that were still running.
std::map<pid_t, std::string> endEverything(pid_t testGroup) {
  std::map<pid_t, std::string> ended;
  for (;;) {
    for (const auto& [pid, name] : descendants()) {
      if (::kill(pid, SIGKILL) == 0) ended.emplace(pid, name);
    }
    ::kill(-testGroup, SIGKILL);
    if (::waitpid(-1, nullptr, 0) < 0 && errno == ECHILD) return ended;
  }
}

std::string named(const std::map<pid_t, std::string>& programs) {
  std::string text;
  for (const auto& [pid, name] : programs) {
    if (!text.empty()) text += ", ";
    text += std::to_string(pid) + " (" + name + ")";
  }
  return text;
}

timespec monotonicNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

sigset_t handledSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&signals, signal);
  return signals;
}

[[noreturn]] void dieOf(int signal) {
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);
}

pid_t startTest(const Options& options, const sigset_t& blocked) {
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("test_launcher: fork");
    std::exit(kNotStarted);
  }
  if (pid > 0) {
    ::setpgid(pid, pid);
    return pid;
  }
  ::setpgid(0, 0);
  ::sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
  if (::isatty(STDIN_FILENO)) {
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, STDIN_FILENO);
    if (null > STDIN_FILENO) ::close(null);
  }
  if (options.fileSizeLimit > 0) {
    const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                       static_cast<rlim_t>(options.fileSizeLimit)};
    rlimit found{};
    // Only ever lowered: a test run inside another's keeps the outer limit.
    if (::getrlimit(RLIMIT_FSIZE, &found) == 0 && found.rlim_max > limit.rlim_max) {
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
  }
  ::execvp(options.command[0], options.command);
  std::fprintf(stderr, "test_launcher: %s: %s\n", options.command[0], std::strerror(errno));
  std::_Exit(kNotStarted);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = readOptions(argc, argv);
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    std::perror("test_launcher: prctl(PR_SET_CHILD_SUBREAPER)");
    return kNotStarted;
  }
  ::signal(SIGPIPE, SIG_IGN);
  const sigset_t handled = handledSignals();
  ::sigprocmask(SIG_BLOCK, &handled, nullptr);
  const pid_t test = startTest(options, handled);

  timespec deadline = monotonicNow();
  const long seconds = options.timeout > 0 ? deadlineSeconds(options.timeout) : 0;
  deadline.tv_sec += seconds;
  int status = 0;
  for (bool running = true; running;) {
    siginfo_t info{};
    int signal = 0;
    if (seconds > 0) {
      const timespec now = monotonicNow();
      long long left =
          (deadline.tv_sec - now.tv_sec) * 1000000000LL + (deadline.tv_nsec - now.tv_nsec);
      if (left < 0) left = 0;
      const timespec wait{static_cast<time_t>(left / 1000000000LL),
                          static_cast<long>(left % 1000000000LL)};
      signal = ::sigtimedwait(&handled, &info, &wait);
    } else {
      signal = ::sigwaitinfo(&handled, &info);
    }
    if (signal < 0 && errno == EINTR) continue;
    if (signal < 0 && errno == EAGAIN) {
      const std::map<pid_t, std::string> ended = endEverything(test);
      std::fprintf(stderr,
                   "test_launcher: the test ran past %ld seconds, %ld before its timeout; "
                   "ended it and every program it started: %s\n",
                   seconds, options.timeout - seconds, named(ended).c_str());
      return kTimedOut;
    }
    if (signal != SIGCHLD) {
      endEverything(test);
      dieOf(signal);
    }
    // The test, or an orphan of it that ended.
    int raw = 0;
    for (pid_t ended; (ended = ::waitpid(-1, &raw, WNOHANG)) > 0;) {
      if (ended == test) {
        status = raw;
        running = false;
      }
    }
  }

  const std::map<pid_t, std::string> left = endEverything(test);
  if (!left.empty()) {
    std::fprintf(stderr, "test_launcher: ended the programs that the test left running: %s\n",
                 named(left).c_str());
  }
  if (WIFSIGNALED(status)) dieOf(WTERMSIG(status));
  return WEXITSTATUS(status);
}
