// A test-only program: a run of the program frame that performs the console
// script of its command line (console_script.h) on the run's console.
//
//   console_driver MODULE STEP...
//
// Besides the console steps:
//   wait NAME    sends what the terminal has gathered, creates NAME.reached
//                (holding the driver's process id) and waits until a file
//                NAME appears (or the terminal hangs up), so that a test can
//                look at the screen in the middle of the run
//   typed COUNT  sends what the terminal has gathered and waits until at
//                least COUNT bytes of typed lines wait on standard input
// Both waits are safe points of the run, as a record operation is: a stop
// from the keyboard, a continue or a change of the terminal's size is acted
// on there.
//   open NAME    opens the record file NAME (64-byte records) in the next slot
//   fail CODE    writes "address XXXX:XXXX" of its call to standard error,
//                then ends the run through fatalError from that call
//   end          endProgram; a script without it ends there as well
// A misuse of the driver itself exits 120.
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "call_site.h"
#include "console.h"
#include "console_script.h"
#include "program_frame.h"
#include "record_file.h"
#include "run_end.h"

namespace {

constexpr int kMisuse = 120;

std::string argumentOf(const std::string& step) {
  std::size_t blank = step.find(' ');
  if (blank == std::string::npos) throw std::invalid_argument("missing argument: " + step);
  return step.substr(blank + 1);
}

// Whether standard input is still a terminal that can be read: a hang-up
// ends that.
bool keyboardThere() {
  int waiting = 0;
  return ::ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0;
}

void waitFor(const std::string& name) {
  console().flush();
  std::ofstream(name + ".reached.part") << ::getpid() << '\n';
  std::filesystem::rename(name + ".reached.part", name + ".reached");
  // A test that ends without letting the run go on hangs up its terminal:
  // the run goes on then instead of waiting forever.
  const bool atTerminal = keyboardThere();
  while (!std::filesystem::exists(name) && (!atTerminal || keyboardThere())) {
    atSafePoint();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void waitForTyped(int count) {
  console().flush();
  for (int waiting = 0; waiting < count;) {
    if (::ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0) throw std::runtime_error("no keyboard");
    atSafePoint();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

[[noreturn]] void fail(int code) {
  const CallSite site = CallSite::current();
  std::fprintf(stderr, "address %s\n", reportAddress(site).c_str());
  std::fflush(stderr);
  fatalError(code, site);
}

void perform(const std::string& step, int& nextSlot) {
  if (console_script::perform(console(), step)) return;
  if (step.starts_with("wait ")) {
    waitFor(argumentOf(step));
  } else if (step.starts_with("typed ")) {
    waitForTyped(std::stoi(argumentOf(step)));
  } else if (step.starts_with("open ")) {
    records::open(nextSlot++, argumentOf(step), 64);
  } else if (step.starts_with("fail ")) {
    fail(std::stoi(argumentOf(step)));
  } else if (step == "end") {
    endProgram();
  } else {
    throw std::invalid_argument("unknown step: " + step);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: console_driver MODULE STEP...\n");
    return kMisuse;
  }
  return runProgram(argv[1], [&] {
    int nextSlot = 1;
    try {
      for (int at = 2; at < argc; ++at) perform(argv[at], nextSlot);
    } catch (const std::exception& misuse) {
      std::fprintf(stderr, "console_driver: %s\n", misuse.what());
      std::exit(kMisuse);
    }
  });
}
