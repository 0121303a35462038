// The launcher that every test runs under: whatever a test leaves running
// ends with it (a background job that holds the test's output, a program
// in a session of its own, a daemon whose parent is gone), a test that runs
// past its time is ended with all its programs, a writer that never stops
// fills no more than the file size limit, and a signal to the launcher ends
// the whole tree. The test's own status comes through; the test runs in a
// process group of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "background_child.h"
#include "child_process.h"
#include "process_watch.h"
#include "scratch.h"
#include "waiting.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BackgroundChild;
using testing_support::ChildResult;
using testing_support::processState;
using testing_support::readFile;
using testing_support::runIn;
using testing_support::ScratchDirectory;
using testing_support::waitUntil;

std::vector<std::string> launched(const std::vector<std::string>& options,
                                  const std::string& script) {
  std::vector<std::string> command = {TEST_LAUNCHER_PATH};
  command.insert(command.end(), options.begin(), options.end());
  command.insert(command.end(), {"sh", "-c", script});
  return command;
}

// The process numbers that the script wrote into the file, one a line;
// none while there is no file.
std::vector<pid_t> pidsIn(const fs::path& file) {
  std::vector<pid_t> pids;
  if (!fs::exists(file)) return pids;
  std::istringstream lines(readFile(file));
  for (long pid = 0; lines >> pid;) pids.push_back(static_cast<pid_t>(pid));
  return pids;
}

void expectAllGone(const std::vector<pid_t>& pids) {
  for (pid_t pid : pids) {
    // A process that lives on as someone's child would show a state.
    EXPECT_EQ(processState(pid), 0) << "process " << pid << " outlived its test";
  }
}

// A program that never ends, started by each script in its own way; its
// number goes to the file pids.
struct LeftRunning {
  const char* what;
  const char* script;
};

TEST(Launcher, EndsWhatTheTestLeftRunningWhenTheTestEnds) {
  const LeftRunning cases[] = {
      // CTest waits for the end of the output as well: without the
      // launcher, such a test would never end.
      {"a background job that holds the output", "sleep 100000 & echo $! >pids; exit 3"},
      {"a program in a session of its own",
       "setsid sleep 100000 </dev/null >/dev/null 2>&1 & echo $! >pids; exit 3"},
      {"a daemon whose parent is gone",
       "(setsid sh -c 'echo $$ >pids; exec sleep 100000' </dev/null >/dev/null 2>&1 &); "
       "while [ ! -s pids ]; do sleep 0.01; done; exit 3"},
  };
  for (const LeftRunning& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;

    const ChildResult run = runIn(scratch.path(), launched({}, c.script));

    EXPECT_EQ(run.exitStatus, 3) << run.errors;
    const std::vector<pid_t> pids = pidsIn(scratch / "pids");
    ASSERT_EQ(pids.size(), 1u);
    expectAllGone(pids);
    // Named by its number, and by its name, which is sleep once it runs.
    EXPECT_NE(run.errors.find("test_launcher: ended the programs that the test left running: " +
                              std::to_string(pids[0]) + " ("),
              std::string::npos)
        << run.errors;
  }
}

// The test runs past its time and has started writers that never stop: one
// into a file, which the file size limit stops, one into /dev/null, which
// only the end at the deadline stops.
TEST(Launcher, EndsATestThatRunsPastItsTimeWithAllItsPrograms) {
  ScratchDirectory scratch;
  const long limit = 1 << 20;
  const std::string script =
      "trap '' XFSZ; setsid sh -c 'echo $$ >>pids; exec yes >written' & "
      "setsid sh -c 'echo $$ >>pids; exec yes >/dev/null' & "
      "echo $$ >>pids; exec sleep 100000";

  const ChildResult run =
      runIn(scratch.path(),
            launched({"--timeout", "3", "--file-size-limit", std::to_string(limit)}, script));

  EXPECT_EQ(run.exitStatus, 124) << run.errors;
  EXPECT_NE(run.errors.find("test_launcher: the test ran past 3 seconds"), std::string::npos)
      << run.errors;
  const std::vector<pid_t> pids = pidsIn(scratch / "pids");
  EXPECT_EQ(pids.size(), 3u);
  expectAllGone(pids);
  EXPECT_EQ(fs::file_size(scratch / "written"), static_cast<std::uintmax_t>(limit));
}

// As an interrupt of ctest (Ctrl-C) or a termination would: the launcher
// ends the whole tree, and dies of the signal itself.
TEST(Launcher, ASignalToTheLauncherEndsTheWholeTree) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    ScratchDirectory scratch;
    BackgroundChild launcher(
        launched({},
                 "setsid sleep 100000 </dev/null >/dev/null 2>&1 & echo $! >pids; "
                 "echo $$ >>pids; exec sleep 100000"),
        scratch.path());
    ASSERT_TRUE(waitUntil([&] { return pidsIn(scratch / "pids").size() == 2; }));

    ASSERT_EQ(::kill(launcher.pid(), signal), 0);

    const ChildResult run = launcher.drain();
    EXPECT_EQ(run.signal, signal) << run.errors;
    expectAllGone(pidsIn(scratch / "pids"));
  }
}

TEST(Launcher, PassesTheTestsEndOn) {
  struct End {
    const char* script;
    int status;
    int signal;
  };
  const End ends[] = {{"exit 0", 0, 0}, {"exit 42", 42, 0}, {"kill -ABRT $$", -1, SIGABRT}};
  for (const End& end : ends) {
    SCOPED_TRACE(end.script);
    ScratchDirectory scratch;

    const ChildResult run = runIn(scratch.path(), launched({}, end.script));

    EXPECT_EQ(run.exitStatus, end.status) << run.errors;
    EXPECT_EQ(run.signal, end.signal);
    EXPECT_EQ(run.errors, "");
  }
}

// A test that signals its own process group reaches neither the launcher
// nor ctest: it leads a group of its own.
TEST(Launcher, TheTestHasAProcessGroupOfItsOwn) {
  ScratchDirectory scratch;

  const ChildResult run = runIn(
      scratch.path(), launched({}, "trap 'exit 7' USR1; kill -USR1 0; while :; do sleep 1; done"));

  EXPECT_EQ(run.signal, 0) << "the launcher got the test's signal";
  EXPECT_EQ(run.exitStatus, 7) << run.errors;
}

}  // namespace
