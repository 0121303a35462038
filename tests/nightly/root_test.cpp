// A split that root runs in a day directory that the board's user
// (kUnprivilegedUser) owns and may write. The run takes that user's identity
// before it touches a file, so that every file it makes is the user's, and
// nothing the user plants there reaches a file of root's: a link to one as a
// day file, as a file of the split's own or swapped in for the staging log
// while the runs go on, and a FIFO in their place, which no run waits on.
// A user who is neither root nor the owner is refused, told how to run it.
//
// Every run has a time limit, so that one that waits on a FIFO fails its
// test instead of holding up the suite.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "nightly_test_support.h"
#include "planted_entries.h"
#include "unprivileged_user.h"

namespace nightly_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::ChildResult;
using testing_support::Entry;
using testing_support::Files;
using testing_support::kUnprivilegedUser;
using testing_support::readFile;
using testing_support::writeFile;

constexpr unsigned kTimeLimit = 60;  // seconds
// Runs of the race in the suite; NIGHTLY_STAGING_RACE_TRIES asks for more.
constexpr int kRaceTries = 60;
// How long after the staging log appears the link is swapped in, at most:
// about a run of DIURNIX on a few records, so that the swaps fall before it,
// while it runs and after.
constexpr std::chrono::microseconds kSwapLatest{3000};

constexpr fs::perms kOpenToAll = fs::perms::owner_all | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec;

std::string userName(uid_t user) {
  const passwd* entry = ::getpwuid(user);
  return entry != nullptr ? entry->pw_name : "";
}

// The ordinary files among the entries of DAYDIR, a link not followed, but
// the split's own state and lock.
Files ordinaryDayFiles(const fs::path& days) {
  Files files;
  for (const auto& [name, entry] : seen(days)) {
    if (name != "." && S_ISREG(entry.status.st_mode) && !name.starts_with(".caller-log-split.")) {
      files[name] = entry.bytes;
    }
  }
  return files;
}

testing::AssertionResult allOwnedBy(const fs::path& days, uid_t owner) {
  std::string others;
  for (const auto& [name, entry] : seen(days)) {
    if (entry.status.st_uid != owner || entry.status.st_gid != owner) others += " " + name;
  }
  if (others.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "not the owner's:" << others;
}

// The log, on three dates; root's file is a log too, on the same dates, so
// that a run that followed a link to it would split it into the day files.
const std::string kLog = entry("12-12-88") + entry("12-13-88") + entry("12-14-88");
const std::string kRootsMark = "root's own";
const std::string kRootsFile = testing_support::logRecords(
    {"*****", "12-13-88 " + kRootsMark, "*****", "12-14-88 " + kRootsMark});

// <scratch>/days belongs to the board's user; the board's log and the
// programs lie where every user may read them; <scratch>/secret is root's
// alone.
class RootSplit : public testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the tests do not run as root";
    fs::permissions(night.scratch.path(), kOpenToAll);
    const std::string why = testing_support::whyNoUnprivilegedRun(night.scratch.path());
    if (!why.empty()) GTEST_SKIP() << why;
    const fs::path programs = night.scratch / "programs";
    diurnix = testing_support::reachableCopy(DIURNIX_PATH, programs);
    program = testing_support::reachableCopy(splitProgram(), programs);
    writeFile(secret, kRootsFile);
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    freshDays(kUnprivilegedUser);
  }

  void freshDays(uid_t owner) {
    fs::remove_all(night.days);
    fs::create_directory(night.days);
    ASSERT_EQ(::chown(night.days.c_str(), owner, owner), 0);
  }

  // caller-log-split with the words before LOG DAYDIR, as root or as the
  // unprivileged user.
  ChildResult split(bool asRoot, std::vector<std::string> words = {"--settle=0"}) const {
    std::vector<std::string> command{"env", "DIURNIX=" + diurnix, program};
    command.insert(command.end(), words.begin(), words.end());
    command.push_back(night.log.string());
    command.push_back(night.days.string());
    testing_support::ChildOptions options;
    options.directory = night.scratch.path();
    options.timeLimit = kTimeLimit;
    return testing_support::runChild(
        asRoot ? command : testing_support::asUnprivilegedUser(command), options);
  }

  // What DIURNIX's failure adds after its own line.
  std::string diurnixFailed(int status, const std::string& message, std::size_t end) const {
    return "caller-log-split: " + diurnix + ": ended with exit status " + std::to_string(status) +
           " (" + message + "); bytes 0 to " + std::to_string(end) +
           " of the log are split again on the next run, once the cause is mended\n";
  }

  testing::AssertionResult rootsFileUntouched() const {
    struct stat status {};
    ::stat(secret.c_str(), &status);
    if (readFile(secret) != kRootsFile || (status.st_mode & 07777) != 0600 || status.st_uid != 0) {
      return testing::AssertionFailure() << "root's file changed";
    }
    for (const auto& [name, bytes] : ordinaryDayFiles(night.days)) {
      if (bytes.find(kRootsMark) != std::string::npos) {
        return testing::AssertionFailure() << name << " holds records of root's file";
      }
    }
    return testing::AssertionSuccess();
  }

  Night night;
  std::string diurnix, program;
  const fs::path secret = night.scratch / "secret";
};

TEST_F(RootSplit, EveryFileItMakesIsTheOwnersAndTheOwnersOwnRunGoesOn) {
  const std::string first = entry("12-13-88") + entry("12-14-88", 5);
  writeFile(night.log, first);
  auto result = split(true);
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(testing_support::namesIn(night.days),
            (std::set<std::string>{kStateName, kLockName, "12-13-88", "12-14-88"}));
  EXPECT_TRUE(allOwnedBy(night.days, kUnprivilegedUser));

  writeFile(night.log, first + kLog);
  result = split(false);
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_TRUE(sameDayFiles(ordinaryDayFiles(night.days), expectedDayFiles(first + kLog)));
  EXPECT_TRUE(allOwnedBy(night.days, kUnprivilegedUser));
}

TEST_F(RootSplit, AUserWhoIsNeitherRootNorTheOwnerIsRefusedAndToldHowToRunIt) {
  const std::string me = userName(kUnprivilegedUser);
  const std::string command =
      "caller-log-split --settle=0 " + night.log.string() + " " + night.days.string();
  struct Owner {
    uid_t user;
    std::string name;   // in the line
    std::string runAs;  // the command that runs it as the owner
  };
  std::vector<Owner> owners;
  for (uid_t user = 1; user < 1000; ++user) {
    if (const std::string name = userName(user); !name.empty()) {
      owners.push_back({user, name, "runuser -u " + name + " -- " + command});
      break;
    }
  }
  uid_t nameless = 54321;
  while (!userName(nameless).empty()) ++nameless;
  const std::string id = std::to_string(nameless);
  owners.push_back({nameless, "user " + id,
                    "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups -- " + command});

  for (const Owner& owner : owners) {
    SCOPED_TRACE(owner.name);
    freshDays(owner.user);
    // A night as the owner before; the board has written on since.
    writeFile(night.log, kLog);
    ASSERT_EQ(split(true).exitStatus, 0);
    writeFile(night.log, kLog + entry("12-15-88"));
    const DirectorySeen before = seen(night.days);

    const auto result = split(false);

    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.errors, "caller-log-split: " + night.days.string() + ": belongs to " +
                                 owner.name + ", and this run is " + me +
                                 "'s; the split runs as the owner of the day files, so that "
                                 "every file it makes is theirs; run it as " +
                                 owner.name + ": " + owner.runAs + "\n");
    EXPECT_TRUE(sameEntries(seen(night.days), before));
  }
}

TEST_F(RootSplit, WhatTheBoardsUserPlantsIsRefusedAtOnceAndNothingGoesThroughIt) {
  const std::string days = night.days.string() + "/";
  const std::string linkAdvice =
      "it is a symbolic link, which caller-log-split does not follow: put the file itself "
      "there, or remove the link";
  const std::string fifoAdvice = "only an ordinary file may bear that name: remove it";
  const std::string notOurState =
      "it is no state that caller-log-split wrote (it writes an ordinary file): find out who "
      "put it there; the state it stands for may be elsewhere, and without it the whole log "
      "would be split once more\n";
  struct Plant {
    Entry kind;
    std::string name;
    int status;
    std::string errors;
    bool stays;  // the planted entry is there after the run
  };
  const std::vector<Plant> plants = {
      {Entry::kLink, "12-13-88", 75,
       "DIURNIX: 12-13-88: Is a symbolic link, not followed (Path/File access error, code 75)\n" +
           diurnixFailed(75, "Path/File access error", kLog.size()),
       true},
      {Entry::kFifo, "12-13-88", 75,
       "DIURNIX: 12-13-88: Not an ordinary file (Path/File access error, code 75)\n" +
           diurnixFailed(75, "Path/File access error", kLog.size()),
       true},
      {Entry::kFifo, kStateName, 1,
       "caller-log-split: " + days + kStateName + ": cannot be read: not an ordinary file; " +
           notOurState,
       true},
      {Entry::kLink, kStateName, 1,
       "caller-log-split: " + days + kStateName +
           ": cannot be read: is a symbolic link, not followed; " + notOurState,
       true},
      // The split's own scratch file, made anew whatever bore its name.
      {Entry::kFifo, std::string(kStateName) + ".new", 0, "", false},
      {Entry::kFifo, kLockName, 1,
       "caller-log-split: " + days + kLockName + ": cannot be locked: not an ordinary file; " +
           fifoAdvice + "; this run changed nothing\n",
       true},
      {Entry::kLink, kLockName, 1,
       "caller-log-split: " + days + kLockName +
           ": cannot be locked: is a symbolic link, not followed; " + linkAdvice +
           "; this run changed nothing\n",
       true},
      {Entry::kLink, "CALLER", 2,
       "caller-log-split: " + days +
           "CALLER: exists and was not made by caller-log-split; split it by hand with "
           "DIURNIX, or remove it\n",
       true},
  };
  writeFile(night.log, kLog);
  for (const Plant& plant : plants) {
    SCOPED_TRACE(nameOf(plant.kind) + " as " + plant.name);
    freshDays(kUnprivilegedUser);
    const fs::path planted = night.days / plant.name;
    testing_support::plantAs(kUnprivilegedUser, plant.kind, planted, secret);

    auto result = split(true);

    EXPECT_EQ(result.signal, 0) << "the run did not end by itself";
    EXPECT_EQ(result.exitStatus, plant.status);
    EXPECT_EQ(result.errors, plant.errors);
    EXPECT_TRUE(rootsFileUntouched());
    EXPECT_TRUE(allOwnedBy(night.days, kUnprivilegedUser));
    EXPECT_EQ(fs::symlink_status(planted).type() == fs::file_type::not_found, !plant.stays);
    if (plant.status != 0) {
      EXPECT_TRUE(ordinaryDayFiles(night.days).empty()) << "the day files are put back";
    }

    fs::remove(planted);
    result = split(true);
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_TRUE(sameDayFiles(ordinaryDayFiles(night.days), expectedDayFiles(kLog)));
  }
}

// The board's user puts a link to root's file in the place of the staging
// log DAYDIR/CALLER, in one step, each time one is there, while root splits
// what the board adds, a run after each entry. Whenever it gets in, the run
// refuses it or notices it and puts the day files back; a link left after a
// run is removed before the next. No record of root's file reaches a day
// file, and at the end every entry is in its day file exactly once.
TEST_F(RootSplit, ALinkSwappedInForTheStagingLogNeverWins) {
  int tries = kRaceTries;
  if (const char* asked = std::getenv("NIGHTLY_STAGING_RACE_TRIES")) tries = std::atoi(asked);
  const fs::path staging = night.days / "CALLER", spare = night.scratch / "spare";
  fs::create_directory(spare);
  ASSERT_EQ(::chown(spare.c_str(), kUnprivilegedUser, kUnprivilegedUser), 0);
  const std::string refusedByDiurnix =
      "DIURNIX: CALLER: Is a symbolic link, not followed (Path/File access error, code 75)\n"
      "caller-log-split: " +
      diurnix + ": ended with exit status 75 (Path/File access error); bytes ";
  const std::string noticed = "caller-log-split: " + staging.string() +
                              ": was replaced by another file while DIURNIX split it; see who "
                              "writes in " +
                              night.days.string() + "; bytes ";
  const std::string foundThere = "caller-log-split: " + staging.string() +
                                 ": exists and was not made by caller-log-split; split it by hand "
                                 "with DIURNIX, or remove it\n";
  const std::string inTheWay =
      "caller-log-split: " + staging.string() + ": cannot be written: file exists; ";
  // How the runs ended, by the moment the link got in.
  struct Ending {
    const char* moment;
    int status;
    std::string errorsBegin;
    int runs = 0;
  };
  std::vector<Ending> endings = {
      {"before DIURNIX opened the staging log (DIURNIX refused it)", 75, refusedByDiurnix},
      {"while DIURNIX split it (noticed after)", 1, noticed},
      {"between its removal and its making anew", 1, inTheWay},
      {"after the run before, found at the start", 2, foundThere},
  };
  int afterTheRun = 0, tooLate = 0;
  const char* dates[] = {"12-13-88", "12-14-88", "12-15-88"};
  std::string log;
  {
    testing_support::LinkSwapper swapper(kUnprivilegedUser, staging, secret, spare, kSwapLatest);
    for (int n = 0; n < tries; ++n) {
      SCOPED_TRACE("run " + std::to_string(n + 1));
      const std::string more = entry(dates[n % 3], 3 + n % 4);
      std::ofstream(night.log, std::ios::binary | std::ios::app) << more;
      log += more;

      const auto result = split(true);

      auto ending = std::find_if(endings.begin(), endings.end(), [&](const Ending& one) {
        return result.exitStatus == one.status && result.errors.starts_with(one.errorsBegin);
      });
      if (ending != endings.end()) {
        ++ending->runs;
      } else {
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.errors, "");
        const bool left = fs::symlink_status(staging).type() == fs::file_type::symlink;
        afterTheRun += left;
        tooLate += !left;
      }
      EXPECT_TRUE(rootsFileUntouched());
      if (fs::symlink_status(staging).type() == fs::file_type::symlink) fs::remove(staging);
      if (testing::Test::HasFailure()) break;
    }
  }
  fs::remove(staging);
  const auto result = split(true);
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_TRUE(sameDayFiles(ordinaryDayFiles(night.days), expectedDayFiles(log)));
  EXPECT_TRUE(rootsFileUntouched());
  EXPECT_TRUE(allOwnedBy(night.days, kUnprivilegedUser));
  std::cout << "of " << tries << " runs, the link got in\n";
  for (const Ending& one : endings) std::cout << "  " << one.moment << ": " << one.runs << "\n";
  std::cout << "  after a good run: " << afterTheRun
            << "\n  too late for a good run, removed with its staging log, or not at all: "
            << tooLate << "\n";
}

}  // namespace
}  // namespace nightly_tests
