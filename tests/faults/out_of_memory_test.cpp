// Memory that runs out (tests/support/failing_allocation.cpp, preloaded):
// the allocations of a run fail from the Nth on, for every N in turn from
// the first allocation of the program to the last, or each allocation above
// a size fails. Every run ends either as a run without the fault does (0),
// or through the failure report, "Out of memory" (7), with its one line on
// standard error and what any failure leaves: every record written whole,
// nothing else changed. Never an abort or a crash: out of memory before the
// screen is set up, in the middle of the echo, while the report itself is
// made, or at a terminal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "fake_clock.h"
#include "fault_support.h"
#include "pty_run.h"
#include "report_line.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_tests;
using console_testing::PtyRun;
using testing_support::ChildResult;
using testing_support::filesIn;
using testing_support::kCollectorModule;
using testing_support::kOutOfMemory;
using testing_support::kSplitterModule;
using testing_support::logRecords;
using testing_support::readFile;
using testing_support::reportAtEnd;
using testing_support::runIn;
using testing_support::ScratchDirectory;
using testing_support::writeFile;

// Where the allocations fail: from the Nth on, or above a size.
struct Scarcity {
  const char* variable;  // FAIL_ALLOCATION_AFTER or FAIL_ALLOCATION_ABOVE
  std::size_t value;
};

// The variables that make a program's memory run out so; the clock's
// library, where given, is preloaded after the one that fails, so that it
// sets itself up before the program's allocations are counted. In a build
// with the sanitizers, leaks are not looked for: the C library leaks what it
// had when an allocation of its own fails midway (newlocale does).
std::vector<std::string> scarcityVariables(const Scarcity& scarcity, const char* clock = nullptr) {
  std::string preload = std::string("LD_PRELOAD=") + FAILING_ALLOCATION_PRELOAD;
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> variables = {std::string("ASAN_OPTIONS=") +
                                        (sanitizer != nullptr ? sanitizer : "") +
                                        ":verify_asan_link_order=0:detect_leaks=0"};
  if (clock != nullptr) {
    preload += std::string(":") + FAKE_CLOCK_PRELOAD;
    variables.push_back(std::string("FAKETIME=@") + clock);
  }
  variables.push_back(preload);
  variables.push_back(std::string(scarcity.variable) + "=" + std::to_string(scarcity.value));
  return variables;
}

// A program, the files of its directory before a run, and how it is run.
struct Program {
  const char* name;
  std::string_view module;
  std::vector<std::string> command;
  const char* clock;  // its clock, or none
  Files before;
};

Program splitter() {
  const std::string log =
      logRecords(joined({entry("first", "12-06-88", 3), entry("second", "12-08-88", 40),
                         entry("third", "12-06-88", 2)}));
  return {"DIURNIX", kSplitterModule, {DIURNIX_PATH}, nullptr, {{"CALLER", log}}};
}

Program collector() {
  const std::string oldest = logRecords({"12-06-88 one", "12-06-88 two"});
  const std::string later = logRecords({"12-11-88 one", "12-11-88 two", "12-11-88 three"});
  return {"HEBDOMAX",
          kCollectorModule,
          {HEBDOMAX_PATH},
          kDecember13,
          {{"12-06-88", oldest}, {"12-09-88", ""}, {"12-11-88", later}, {"HEBDOMAX.DAT", "old"}}};
}

std::vector<std::string> envCommand(const std::vector<std::string>& variables,
                                    const std::vector<std::string>& command) {
  std::vector<std::string> whole = {"env"};
  whole.insert(whole.end(), variables.begin(), variables.end());
  whole.insert(whole.end(), command.begin(), command.end());
  return whole;
}

// The files a run of the program leaves without a fault.
Files completeRun(const Program& program) {
  ScratchDirectory scratch;
  for (const auto& [name, bytes] : program.before) writeFile(scratch / name, bytes);
  std::vector<std::string> variables;
  if (program.clock != nullptr) {
    variables = {std::string("LD_PRELOAD=") + FAKE_CLOCK_PRELOAD,
                 std::string("FAKETIME=@") + program.clock};
  }
  const ChildResult run = runIn(scratch.path(), envCommand(variables, program.command));
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  return filesIn(scratch.path());
}

// What a run cut short by a failure may leave: each file as before or as the
// complete run leaves it, or on its way from one to the other by whole
// records; a day file that the collection made and would have deleted, empty.
void expectCutShort(const Files& left, const Files& before, const Files& complete) {
  for (const auto& [name, bytes] : left) {
    SCOPED_TRACE(name);
    const auto was = before.find(name);
    const auto becomes = complete.find(name);
    if (was != before.end() && bytes == was->second) continue;
    if (becomes == complete.end()) {
      EXPECT_EQ(bytes, "") << "a file the complete run does not leave";
      continue;
    }
    // The collection empties the week file before it writes it anew.
    const std::string start = name == "HEBDOMAX.DAT" || was == before.end() ? "" : was->second;
    EXPECT_TRUE(bytes.starts_with(start) && becomes->second.starts_with(bytes) &&
                (bytes.size() - start.size()) % 64 == 0)
        << "not a whole-record step from the file before to the complete one";
  }
  for (const auto& [name, bytes] : before) {
    if (complete.contains(name)) {
      EXPECT_TRUE(left.contains(name)) << name << " is gone";
    }
  }
}

// Checks one run's end; returns whether it ended as the complete run.
bool expectEitherEnd(const Program& program, int status, const std::string& output,
                     const std::string& errors, const Files& left, const Files& complete) {
  if (status == 0) {
    EXPECT_EQ(errors, "");
    EXPECT_EQ(left, complete);
    return true;
  }
  EXPECT_EQ(status, kOutOfMemory) << errors;
  if (status != kOutOfMemory) return false;
  EXPECT_NE(output.find("Out of memory in module " + std::string(program.module) + " at address "),
            std::string::npos)
      << output;
  // One line, which names a file only where there was memory to name it.
  const std::string prefix = std::string(program.name) + ": ";
  EXPECT_TRUE(errors.starts_with(prefix) && errors.ends_with("Out of memory (code 7)\n") &&
              errors.find('\n') == errors.size() - 1)
      << errors;
  expectCutShort(left, program.before, complete);
  return false;
}

// Runs the program in a fresh directory with memory that runs out so.
using RunWithScarcity = std::function<bool(const Program&, const Scarcity&, const Files&)>;

bool runOnPipes(const Program& program, const Scarcity& scarcity, const Files& complete) {
  ScratchDirectory scratch;
  for (const auto& [name, bytes] : program.before) writeFile(scratch / name, bytes);
  const ChildResult run = runIn(
      scratch.path(), envCommand(scarcityVariables(scarcity, program.clock), program.command));
  EXPECT_EQ(run.signal, 0) << "died of signal " << run.signal << ": " << run.errors;
  return expectEitherEnd(program, run.exitStatus, run.output, run.errors, filesIn(scratch.path()),
                         complete);
}

// At a terminal, its screen drawn; standard input no terminal, so that a
// failure does not wait for a key, and standard error into a file beside.
bool runAtTerminal(const Program& program, const Scarcity& scarcity, const Files& complete) {
  ScratchDirectory scratch;
  const fs::path work = scratch / "work";
  fs::create_directory(work);
  for (const auto& [name, bytes] : program.before) writeFile(work / name, bytes);
  std::vector<std::string> command = {"/bin/sh", "-c", "exec \"$@\" </dev/null 2>../errors", "sh"};
  const std::vector<std::string> scarce =
      envCommand(scarcityVariables(scarcity, program.clock), program.command);
  command.insert(command.end(), scarce.begin(), scarce.end());
  PtyRun run(command, 80, 25, {{"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}}, work);
  EXPECT_TRUE(run.readUntilEnd());
  EXPECT_LT(run.exitStatus(), 128) << "died of signal " << run.exitStatus() - 128;
  return expectEitherEnd(program, run.exitStatus(), run.output(), readFile(scratch / "errors"),
                         filesIn(work), complete);
}

// N from 0 on, until the run no longer runs out: with the program's every
// allocation in turn the first to fail.
void sweepFailingAllocation(const Program& program, const RunWithScarcity& runWith) {
  const Files complete = completeRun(program);
  constexpr std::size_t kMostAllocations = 5000;
  std::size_t after = 0;
  for (; after < kMostAllocations; ++after) {
    SCOPED_TRACE("allocations after the first " + std::to_string(after) + " fail");
    if (runWith(program, {"FAIL_ALLOCATION_AFTER", after}, complete)) break;
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_LT(after, kMostAllocations) << "the run never ended without running out of memory";
  EXPECT_GT(after, 0u) << "a run that allocates nothing proves nothing";
}

// Every allocation above a size fails, for sizes from nothing to more than
// a screen's worth.
void sweepLargestAllocation(const Program& program, const RunWithScarcity& runWith) {
  const Files complete = completeRun(program);
  for (std::size_t above : {0, 1, 16, 64, 100, 256, 1024, 4096, 8192, 16384, 65536}) {
    SCOPED_TRACE("allocations above " + std::to_string(above) + " bytes fail");
    runWith(program, {"FAIL_ALLOCATION_ABOVE", above}, complete);
  }
}

TEST(OutOfMemory, EveryAllocationOfASplitInTurnFailsIntoTheReport) {
  sweepFailingAllocation(splitter(), runOnPipes);
}

TEST(OutOfMemory, EveryAllocationOfACollectionInTurnFailsIntoTheReport) {
  sweepFailingAllocation(collector(), runOnPipes);
}

TEST(OutOfMemory, EveryAllocationOfASplitAtATerminalInTurnFailsIntoTheReport) {
  sweepFailingAllocation(splitter(), runAtTerminal);
}

TEST(OutOfMemory, EveryAllocationOfACollectionAtATerminalInTurnFailsIntoTheReport) {
  sweepFailingAllocation(collector(), runAtTerminal);
}

TEST(OutOfMemory, LargeAllocationsThatFailEndTheRunWithTheReport) {
  for (const Program& program : {splitter(), collector()}) {
    SCOPED_TRACE(program.name);
    sweepLargestAllocation(program, runOnPipes);
    sweepLargestAllocation(program, runAtTerminal);
  }
}

}  // namespace
