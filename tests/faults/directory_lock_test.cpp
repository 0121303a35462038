// One run at a time in a directory: a split or a collection holds a lock on
// its working directory from before its first file to its end, and a second
// run started meanwhile, of either program, ends at once with "Permission
// denied" (70), having opened, created, written and deleted nothing. The
// lock is the directory itself, so it leaves no file behind, and it goes
// with the process that held it, however that ended.
//
// A split is held in the middle of its run by its standard output: a pipe
// that the test does not read until it lets the split go on. A termination
// request ends it there all the same, and the lock goes with it. (A
// directory that cannot be locked at all: permission_test.cpp.)
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "background_child.h"
#include "child_process.h"
#include "fake_clock.h"
#include "fault_support.h"
#include "process_watch.h"
#include "program_texts.h"
#include "report_line.h"
#include "scratch.h"
#include "split_model.h"
#include "tmux_screen.h"
#include "waiting.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_tests;
using testing_support::BackgroundChild;
using testing_support::ChildResult;
using testing_support::endsWithReport;
using testing_support::filesIn;
using testing_support::kCollectorModule;
using testing_support::kSplitterModule;
using testing_support::logRecords;
using testing_support::processState;
using testing_support::runIn;
using testing_support::ScratchDirectory;
using testing_support::splitDayFiles;
using testing_support::TmuxScreen;
using testing_support::waitUntil;
using testing_support::whyCallsUnseen;
using testing_support::writeFile;
using testing_support::writingStandardOutput;

// Far more echo than a pipe holds.
const std::string kLog = [] {
  std::vector<std::vector<std::string>> entries;
  for (int n = 0; n < 30; ++n) {
    entries.push_back(entry("caller" + std::to_string(n), n % 2 ? "12-01-88" : "12-02-88", 60));
  }
  return logRecords(joined(entries));
}();

// Every entry of the directory, files with their bytes and other kinds by name.
Files everythingIn(const fs::path& directory) {
  Files found = filesIn(directory);
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (!entry.is_regular_file()) found[entry.path().filename().string()] = "(not a file)";
  }
  return found;
}

// A split of kLog started in directory and held before its end.
class HeldSplit : public testing::Test {
 protected:
  void SetUp() override {
    writeFile(scratch / "CALLER", kLog);
    first.emplace(std::vector<std::string>{DIURNIX_PATH}, scratch.path());
    const std::string why = whyCallsUnseen(first->pid());
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(waitUntil([&] { return writingStandardOutput(first->pid()); }))
        << "the split never waited on its full output";
  }

  Files completeSplit(int times) const {
    Files expected{{"CALLER", kLog}};
    for (const auto& [name, bytes] : splitDayFiles(kLog)) {
      for (int n = 0; n < times; ++n) expected[name] += bytes;
    }
    return expected;
  }

  ScratchDirectory scratch;
  std::optional<BackgroundChild> first;
};

TEST_F(HeldSplit, ASecondSplitIsRefusedAtOnceAndTheFirstSplitsOnce) {
  const Files before = everythingIn(scratch.path());

  const ChildResult second = runIn(scratch.path(), {DIURNIX_PATH});

  EXPECT_EQ(second.exitStatus, kPermissionDenied) << second.errors;
  EXPECT_TRUE(endsWithReport(second.output, "Permission denied", kSplitterModule));
  EXPECT_EQ(second.errors, lockRefusal("DIURNIX", scratch.path()));
  EXPECT_TRUE(everythingIn(scratch.path()) == before) << "the refused run changed the directory";

  const ChildResult rest = first->drain();
  EXPECT_EQ(rest.exitStatus, 0) << rest.errors;
  EXPECT_TRUE(everythingIn(scratch.path()) == completeSplit(1)) << "not exactly one split";

  // The lock went with the run: the next one splits the log once more.
  const ChildResult next = runIn(scratch.path(), {DIURNIX_PATH});
  EXPECT_EQ(next.exitStatus, 0) << next.errors;
  EXPECT_TRUE(everythingIn(scratch.path()) == completeSplit(2)) << "not exactly two splits";
}

TEST_F(HeldSplit, ACollectionIsRefusedAtOnce) {
  // What a collection would change: the week file, and an empty day file of its week.
  writeFile(scratch / "HEBDOMAX.DAT", logRecords({"last week's 1"}));
  writeFile(scratch / kWindowThird, "");
  const Files before = everythingIn(scratch.path());

  const ChildResult collection = runIn(scratch.path(), collectorAtDecember13());

  EXPECT_EQ(collection.exitStatus, kPermissionDenied) << collection.errors;
  EXPECT_TRUE(endsWithReport(collection.output, "Permission denied", kCollectorModule));
  EXPECT_EQ(collection.errors, lockRefusal("HEBDOMAX", scratch.path()));
  EXPECT_TRUE(everythingIn(scratch.path()) == before) << "the refused run changed the directory";

  EXPECT_EQ(first->drain().exitStatus, 0);
}

TEST_F(HeldSplit, ARunAfterTheHolderWasKilledWorks) {
  EXPECT_EQ(first->kill(SIGKILL).signal, SIGKILL);

  const ChildResult next = runIn(scratch.path(), {DIURNIX_PATH});

  EXPECT_EQ(next.exitStatus, 0) << next.errors;
  EXPECT_EQ(next.errors, "");
  // Whatever the killed run wrote, a whole split follows it in every day file.
  for (const auto& [name, bytes] : splitDayFiles(kLog)) {
    EXPECT_TRUE(testing_support::readFile(scratch / name).ends_with(bytes)) << name;
  }
}

// The output still unread: the run must not wait for it once asked to stop.
TEST_F(HeldSplit, ATerminationEndsItThoughNobodyReadsItsOutput) {
  ASSERT_EQ(::kill(first->pid(), SIGTERM), 0);

  EXPECT_TRUE(waitUntil([&] { return processState(first->pid()) == 'Z'; }))
      << "the split still waits on its output";
  EXPECT_EQ(first->kill(SIGKILL).signal, SIGTERM) << "the split did not die of the request";
  expectSplitCutBetweenRecords(scratch.path(), kLog);

  const ChildResult next = runIn(scratch.path(), {DIURNIX_PATH});
  EXPECT_EQ(next.exitStatus, 0) << "the lock outlived the run: " << next.errors;
}

// A collection held at its return prompt, after a failure on one of its
// dates, still holds the lock until the key that ends it.
TEST(DirectoryLock, ASplitIsRefusedWhileACollectionRuns) {
  ScratchDirectory scratch;
  writeFile(scratch / "CALLER", kLog);
  fs::create_directory(scratch / kWindowThird);
  TmuxScreen collection(80, 25, testing_support::atClockShell(kDecember13, {HEBDOMAX_PATH}),
                        scratch.path());
  ASSERT_TRUE(collection.waitForText(std::string(testing_support::kReturnPrompt)));
  const Files before = everythingIn(scratch.path());

  const ChildResult split = runIn(scratch.path(), {DIURNIX_PATH});

  EXPECT_EQ(split.exitStatus, kPermissionDenied) << split.errors;
  EXPECT_TRUE(endsWithReport(split.output, "Permission denied", kSplitterModule));
  EXPECT_EQ(split.errors, lockRefusal("DIURNIX", scratch.path()));
  EXPECT_TRUE(everythingIn(scratch.path()) == before) << "the refused run changed the directory";

  EXPECT_TRUE(collection.pressUntilEnd());
  EXPECT_EQ(collection.exitStatus(), kPathFileAccessError);
}

}  // namespace
