// The board's user owns the directory of the day files and may put anything
// there, while a sysop runs the programs there by hand as root. What that
// user (kUnprivilegedUser) plants in the place of a file of the run, a
// symbolic link to a file of root's alone, a FIFO or a socket, ends the run
// with "Path/File access error" (75) and a line that says why: nothing is
// read or written through it, no run waits on it, and root's file stays as
// it was. The week file is made anew once the old one is deleted, so a link
// planted in that moment is refused too. Each of these runs first says that
// root runs it in another user's directory.
//
// Every run has a time limit, so that one that waits on a FIFO fails its
// test instead of holding up the suite.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "fake_clock.h"
#include "fault_support.h"
#include "planted_entries.h"
#include "report_line.h"
#include "scratch.h"
#include "split_model.h"
#include "unprivileged_user.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_tests;
using testing_support::atClock;
using testing_support::ChildOptions;
using testing_support::ChildResult;
using testing_support::endsWithReport;
using testing_support::Entry;
using testing_support::kCollectorModule;
using testing_support::kSplitterModule;
using testing_support::kUnprivilegedUser;
using testing_support::LinkRacer;
using testing_support::logRecords;
using testing_support::namesIn;
using testing_support::plantAs;
using testing_support::readFile;
using testing_support::ScratchDirectory;
using testing_support::splitDayFiles;
using testing_support::writeFile;

constexpr unsigned kTimeLimit = 60;  // seconds
// Runs of the race in the suite; PLANTED_LINK_RACE_TRIES asks for more.
constexpr int kRaceTries = 50;

const std::string kLog =
    logRecords(joined({entry("first", "12-01-88", 3), entry("second", "12-02-88", 2)}));
// Two day files of the collector's week, the oldest and the third date.
const std::string kOldestDay = logRecords(entry("oldest", kWindowOldest, 2));
const std::string kThirdDay = logRecords(entry("third", kWindowThird, 1));

// A user's name in the user database, or empty.
std::string userName(uid_t user) {
  const passwd* entry = ::getpwuid(user);
  return entry != nullptr ? entry->pw_name : "";
}

// The line of a run by root in a directory that owner owns.
std::string rootNote(const std::string& program, const fs::path& directory, uid_t owner) {
  const std::string name = userName(owner);
  const std::string who = name.empty() ? "user " + std::to_string(owner) : name;
  std::string advice = "run it as " + who;
  if (!name.empty()) advice += ": runuser -u " + name + " -- " + program;
  return program + ": " + fs::canonical(directory).string() + ": run as root in a directory that " +
         who + " owns; the files it makes belong to root; " + advice + "\n";
}

// <scratch>/days belongs to the board's user, the only one who writes there
// besides root; <scratch>/secret is a file of root's alone that links point
// to, a log itself, so that a run that followed a link would split it.
class RootInTheBoardsDirectory : public testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the tests do not run as root";
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    const std::string why = testing_support::whyNoUnprivilegedRun(scratch.path());
    if (!why.empty()) GTEST_SKIP() << why;
    writeFile(secret, kSecret);
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    freshDays();
  }

  // The directory of the day files, empty, owned by the board's user.
  void freshDays(uid_t owner = kUnprivilegedUser) {
    fs::remove_all(days);
    fs::create_directory(days);
    if (::chown(days.c_str(), owner, owner) != 0) FAIL() << "cannot hand the directory over";
  }

  ChildResult run(std::vector<std::string> command, bool errorsToOutput = false) {
    if (errorsToOutput) command.insert(command.begin(), {"sh", "-c", "exec \"$@\" 2>&1", "sh"});
    ChildOptions options;
    options.directory = days;
    options.timeLimit = kTimeLimit;
    return testing_support::runChild(command, options);
  }

  static std::vector<std::string> collector() { return atClock(kDecember13, {HEBDOMAX_PATH}); }

  ScratchDirectory scratch;
  const fs::path days = scratch / "days";
  const fs::path secret = scratch / "secret";
  const std::string kSecret =
      logRecords(joined({entry("root's", "12-01-88", 2), entry("root's", kWindowOldest, 2)}));
};

TEST_F(RootInTheBoardsDirectory, AnEntryPlantedAsAFileOfTheRunIsRefusedAndNothingGoesThroughIt) {
  struct Place {
    const char* program;  // "DIURNIX" or "HEBDOMAX"
    const char* planted;  // the name the entry takes
    Files before;         // the files of the board's user
    Files after;          // the ordinary files the refused run leaves
  };
  const Files split = splitDayFiles(kLog);
  const std::vector<Place> places = {
      {"DIURNIX", "CALLER", {}, {}},
      {"DIURNIX",
       "12-02-88",
       {{"CALLER", kLog}},
       {{"CALLER", kLog}, {"12-01-88", split.at("12-01-88")}}},
      {"HEBDOMAX",
       kWindowThird,
       {{kWindowOldest, kOldestDay}},
       {{kWindowOldest, kOldestDay}, {"HEBDOMAX.DAT", kOldestDay}}},
      {"HEBDOMAX",
       "HEBDOMAX.DAT",
       {{kWindowOldest, kOldestDay}, {kWindowThird, kThirdDay}},
       {{kWindowOldest, kOldestDay}, {kWindowThird, kThirdDay}}},
  };
  for (const Place& place : places) {
    for (Entry kind : {Entry::kLink, Entry::kFifo, Entry::kSocket}) {
      SCOPED_TRACE(std::string(place.program) + ": " + nameOf(kind) + " as " + place.planted);
      freshDays();
      for (const auto& [name, bytes] : place.before) writeFile(days / name, bytes);
      plantAs(kUnprivilegedUser, kind, days / place.planted, secret);
      const fs::file_type planted = fs::symlink_status(days / place.planted).type();
      const bool splitter = std::string(place.program) == "DIURNIX";

      const ChildResult result =
          run(splitter ? std::vector<std::string>{DIURNIX_PATH} : collector());

      EXPECT_EQ(result.signal, 0) << "the run did not end by itself";
      EXPECT_EQ(result.exitStatus, kPathFileAccessError) << result.errors;
      EXPECT_TRUE(endsWithReport(result.output, "Path/File access error",
                                 splitter ? kSplitterModule : kCollectorModule));
      const std::string reason =
          kind == Entry::kLink ? "Is a symbolic link, not followed" : "Not an ordinary file";
      EXPECT_EQ(result.errors, rootNote(place.program, days, kUnprivilegedUser) + place.program +
                                   ": " + place.planted + ": " + reason +
                                   " (Path/File access error, code 75)\n");
      EXPECT_EQ(readFile(secret), kSecret) << "root's file changed";
      EXPECT_EQ(fs::symlink_status(days / place.planted).type(), planted);
      std::set<std::string> names{place.planted};
      for (const auto& [name, bytes] : place.after) {
        names.insert(name);
        EXPECT_EQ(readFile(days / name), bytes) << name;
      }
      EXPECT_EQ(namesIn(days), names);
    }
  }
}

// The board's user tries, as fast as it can, to put a link to root's file
// where the old week file was, between its deletion and the making of the
// new one. Whether it gets in first or not, nothing is written through the
// link: either the run refuses it, or the run's new week file holds the
// name first and the link never gets in.
TEST_F(RootInTheBoardsDirectory, ALinkPlantedAsTheWeekFileAfterItsDeletionIsRefused) {
  int tries = kRaceTries;
  if (const char* asked = std::getenv("PLANTED_LINK_RACE_TRIES")) tries = std::atoi(asked);
  const std::string lastWeek = logRecords({"last week's"});
  const fs::path weekFile = days / "HEBDOMAX.DAT";
  writeFile(days / kWindowOldest, kOldestDay);
  LinkRacer racer(kUnprivilegedUser, weekFile, secret);
  const std::string refusal =
      rootNote("HEBDOMAX", days, kUnprivilegedUser) +
      "HEBDOMAX: HEBDOMAX.DAT: Put in place by another process after the old one was deleted; "
      "not written through (Path/File access error, code 75)\n";
  int refused = 0;
  for (int n = 0; n < tries; ++n) {
    SCOPED_TRACE("run " + std::to_string(n + 1));
    // Last week's file put back in one step: the name is never free for the racer.
    writeFile(days / "next", lastWeek);
    fs::rename(days / "next", weekFile);

    const ChildResult result = run(collector());

    EXPECT_EQ(readFile(secret), kSecret) << "the week went through the link";
    if (result.exitStatus == 0) {
      EXPECT_EQ(fs::symlink_status(weekFile).type(), fs::file_type::regular);
      EXPECT_EQ(readFile(weekFile), kOldestDay);
    } else {
      ++refused;
      EXPECT_EQ(result.exitStatus, kPathFileAccessError) << result.errors;
      EXPECT_EQ(result.errors, refusal);
      EXPECT_EQ(fs::symlink_status(weekFile).type(), fs::file_type::symlink);
    }
    if (testing::Test::HasFailure()) break;
  }
  RecordProperty("links_planted_in_time", refused);
  std::cout << "the link got in first in " << refused << " of " << tries << " runs\n";
}

// One line on standard error before the first file is touched, under the rule
// of the other lines there; none for the help screen, none where root owns
// the directory.
TEST_F(RootInTheBoardsDirectory, TheRunSaysOnceThatItsFilesBelongToRoot) {
  const std::string missingLog = "DIURNIX: CALLER not found in " + fs::canonical(days).string() +
                                 "; created it empty, nothing split\n";
  // A user number without a name, for the directory's owner.
  uid_t nameless = 54321;
  while (!userName(nameless).empty()) ++nameless;
  struct Case {
    std::string what;
    uid_t owner;
    std::vector<std::string> command;
    bool withLog;
    bool errorsToOutput;
    std::string errors;
  };
  const std::vector<Case> cases = {
      {"a split",
       kUnprivilegedUser,
       {DIURNIX_PATH},
       true,
       false,
       rootNote("DIURNIX", days, kUnprivilegedUser)},
      {"a split that makes CALLER",
       kUnprivilegedUser,
       {DIURNIX_PATH},
       false,
       false,
       rootNote("DIURNIX", days, kUnprivilegedUser) + missingLog},
      {"a collection", kUnprivilegedUser, collector(), true, false,
       rootNote("HEBDOMAX", days, kUnprivilegedUser)},
      {"an owner without a name",
       nameless,
       {DIURNIX_PATH},
       true,
       false,
       rootNote("DIURNIX", days, nameless)},
      {"errors with the output", kUnprivilegedUser, {DIURNIX_PATH}, true, true, ""},
      {"the help screen", kUnprivilegedUser, {DIURNIX_PATH, "?"}, false, false, ""},
      {"a directory root owns", 0, {DIURNIX_PATH}, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshDays(c.owner);
    if (c.withLog) writeFile(days / "CALLER", kLog);

    const ChildResult result = run(c.command, c.errorsToOutput);

    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(result.output.find("run as root"), std::string::npos);
    if (c.command.back() == "?") {
      EXPECT_EQ(namesIn(days), std::set<std::string>{}) << "the help screen touched a file";
    }
  }
}

}  // namespace
