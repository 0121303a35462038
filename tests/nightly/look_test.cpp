// --status and --dry-run: their lines in each state a night can leave (a
// fresh directory, a good night, a last entry that has not settled, a split
// left unfinished, a log moved, a log gone), and that they change nothing:
// every entry of DAYDIR and of the board's directory keeps its bytes and
// times, and no file is made, the lock file not either. A run after the look
// does what --dry-run said it would.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string_view>

#include "nightly_test_support.h"

namespace nightly_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::writeFile;

// "2027-01-01 02:00:00", a moment of the clock in local time.
std::string clockText(std::time_t seconds) {
  // Local time, as the program prints it, so the expected text holds in whatever zone the test
  // runs.
  std::tm local{};
  char text[32];
  ::localtime_r(&seconds, &local);
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Whether text is expected, each "<time>" of it standing for any moment as
// clockText writes it.
testing::AssertionResult sameWithTimes(const std::string& text, const std::string& expected) {
  std::string pattern;
  for (char c : expected) {
    // Special characters are escaped before the placeholder is replaced; the other way round, the
    // backslashes of the time pattern would be escaped too. The angle brackets are not special, so
    // "<time>" is still found afterwards.
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  const std::string placeholder = "<time>";
  // Ends because the replacement does not contain the placeholder.
  for (std::size_t at; (at = pattern.find(placeholder)) != std::string::npos;) {
    pattern.replace(at, placeholder.size(), "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");
  }
  // regex_match needs the whole text to fit, so a line too many or too few fails.
  if (std::regex_match(text, std::regex(pattern))) return testing::AssertionSuccess();
  return testing::AssertionFailure() << text << "expected:\n" << expected;
}

// Whole seconds, which is as fine as the printed times are.
std::time_t changedAt(const fs::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mtim.tv_sec;
}

// Reads the file when called, so the numbers belong to the log as the setup left it, even one
// moved to a copy.
std::string logFile(const Night& night) {
  struct stat status {};
  ::stat(night.log.c_str(), &status);
  return "device " + std::to_string(status.st_dev) + ", inode " + std::to_string(status.st_ino);
}

// The board's nights: 7 records on two dates, then 5 more on two dates.
const std::string kFirst = entry("12-13-88", 3) + entry("12-14-88", 4);
// Shares 12-13-88 with the first night, so the second split adds to one day file and makes
// another: 3 + 2 records are 320 bytes, and 12-15-88 gets 3 records, 192 bytes. The log grows from
// 448 to 768 bytes.
const std::string kThen = entry("12-13-88", 2) + entry("12-15-88", 3);

// An ASSERT that fails here returns from this helper alone; the test has to ask HasFatalFailure to
// stop as well.
void split(const Night& night) {
  const auto result = night.split();
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
}

// A split that DIURNIX does to its end, and the run killed before it commits.
void splitKilledAfterDiurnix(const Night& night) {
  const fs::path killing = night.scratch / "killing-DIURNIX";
  // The real DIURNIX runs first, then the script kills its parent process, which is the run that
  // started it. So the day files are written but the state still has the split as pending.
  writeFile(killing, "#!/bin/sh\n'" DIURNIX_PATH "'\nkill -KILL $PPID\n");
  fs::permissions(killing, fs::perms::owner_all);
  // A settling time of 0 lets the last entry be taken too, so that the pending split covers the
  // whole of what is new.
  const auto result = night.split({"--settle=0"}, {"DIURNIX=" + killing.string()});
  // Checks that the run really died by the signal; one that ended by itself would leave no
  // unfinished split to look at.
  ASSERT_EQ(result.signal, SIGKILL) << result.errors;
}

// The expected texts are functions because paths, inode numbers and times exist only once setUp
// has run. The settling words go to the look and to the run after it alike, or the two could
// differ on the last entry.
struct Situation {
  const char* name;
  std::function<void(Night&)> setUp;  // the nights before the look; LOG as the look finds it
  std::vector<std::string> settle;    // the settling words of the look and of the run after
  std::function<std::string(const Night&)> status;  // --status's output, <time> for a moment
  std::function<std::string(const Night&)> dryRun;  // --dry-run's output
  // Also the exit status expected of the real run that follows.
  int dryRunStatus = 0;
  std::function<std::string(const Night&)> dryRunErrors;  // its line, as a run's; none: no line
};

// Shared by the good night and the unfinished split: with nothing committed, the second night
// leaves the split at 448 bytes, and 768 - 448 = 320 are still new.
const std::string kStatusOfTheFirstNight =
    "known as: the same log, grown by 320 bytes\n"
    "split: 448 bytes (7 records)\n"
    "new: 320 bytes (5 records)\n"
    "to split: 2 entries (5 records) into 2 day files\n"
    "to set aside: 0 pieces (0 records)\n"
    "waiting: nothing\n";
const std::string kSeenAfterTheFirstNight =
    "seen: 448 bytes, last changed <time>, found so since <time>\n";

// Every situation is built in a fresh Night. Sizes follow from 64 bytes to a record, so 5, 4 and 3
// records give day files of 320, 256 and 192 bytes.
const std::vector<Situation> kSituations = {
    {"a fresh directory",
     [](Night& night) { writeFile(night.log, kFirst + kThen); },
     {"--settle=0"},
     [](const Night& night) {
       return "log: " + night.log.string() + "\nlog file: " + logFile(night) +
              "\n"
              "known as: new: nothing of it split yet\n"
              "split: 0 bytes (0 records)\n"
              "new: 768 bytes (12 records)\n"
              "to split: 4 entries (12 records) into 3 day files\n"
              "to set aside: 0 pieces (0 records)\n"
              "waiting: nothing\n"
              "pending: none\n"
              "seen: never\n";
     },
     [](const Night&) {
       return std::string(
           "would split: 4 entries (12 records) into 3 day files\n"
           "day file 12-13-88: 5 records, 320 bytes after\n"
           "day file 12-14-88: 4 records, 256 bytes after\n"
           "day file 12-15-88: 3 records, 192 bytes after\n");
     },
     0,
     {}},
    {"after a good night, the board having written on",
     [](Night& night) {
       writeFile(night.log, kFirst);
       split(night);
       // Rewrites the same file with the old bytes in front, so the log counts as grown and not as
       // another one.
       writeFile(night.log, kFirst + kThen);
     },
     {"--settle=0"},
     [](const Night& night) {
       return "log: " + night.log.string() + "\nlog file: " + logFile(night) + "\n" +
              kStatusOfTheFirstNight + "pending: none\n" + kSeenAfterTheFirstNight;
     },
     [](const Night&) {
       // Lists the day files this split would add to, so 12-14-88 is absent. The size counts what
       // is there already: 2 new records on top of 3 make 320 bytes.
       return std::string(
           "would split: 2 entries (5 records) into 2 day files\n"
           "day file 12-13-88: 2 records, 320 bytes after\n"
           "day file 12-15-88: 3 records, 192 bytes after\n");
     },
     0,
     {}},
    {"a last entry that has not settled",
     [](Night& night) {
       writeFile(night.log, kFirst + kThen);
       // Ten minutes is less than the default settling time of 3600 seconds, so the last entry
       // waits. It starts after 9 records, at byte 576.
       fs::last_write_time(night.log, fs::file_time_type::clock::now() - std::chrono::minutes(10));
     },
     {},
     [](const Night& night) {
       return "log: " + night.log.string() + "\nlog file: " + logFile(night) +
              "\n"
              "known as: new: nothing of it split yet\n"
              "split: 0 bytes (0 records)\n"
              "new: 768 bytes (12 records)\n"
              "to split: 3 entries (9 records) into 2 day files\n"
              "to set aside: 0 pieces (0 records)\n"
              "waiting: 3 records from byte 576 wait until the log has been still for the "
              "settling time (" +
              clockText(changedAt(night.log) + 3600) +
              ")\n"
              "pending: none\n"
              "seen: never\n";
     },
     [](const Night& night) {
       return "would split: 3 entries (9 records) into 2 day files\n"
              "day file 12-13-88: 5 records, 320 bytes after\n"
              "day file 12-14-88: 4 records, 256 bytes after\n"
              "waiting: 3 records from byte 576 wait until the log has been still for the "
              "settling time (" +
              clockText(changedAt(night.log) + 3600) + ")\n";
     },
     0,
     {}},
    {"a last entry still for longer than the settling time",
     [](Night& night) {
       writeFile(night.log, kFirst + kThen);
       // The same age as in the situation before, but now longer than the settling time given, so
       // all four entries are taken.
       fs::last_write_time(night.log, fs::file_time_type::clock::now() - std::chrono::minutes(10));
     },
     {"--settle=9"},
     [](const Night& night) {
       return "log: " + night.log.string() + "\nlog file: " + logFile(night) +
              "\n"
              "known as: new: nothing of it split yet\n"
              "split: 0 bytes (0 records)\n"
              "new: 768 bytes (12 records)\n"
              "to split: 4 entries (12 records) into 3 day files\n"
              "to set aside: 0 pieces (0 records)\n"
              "waiting: nothing\n"
              "pending: none\n"
              "seen: never\n";
     },
     [](const Night&) {
       return std::string(
           "would split: 4 entries (12 records) into 3 day files\n"
           "day file 12-13-88: 5 records, 320 bytes after\n"
           "day file 12-14-88: 4 records, 256 bytes after\n"
           "day file 12-15-88: 3 records, 192 bytes after\n");
     },
     0,
     {}},
    // The day files hold the unfinished split: the sizes after are those of
    // a split after the put-back.
    {"a split left unfinished",
     [](Night& night) {
       writeFile(night.log, kFirst);
       split(night);
       writeFile(night.log, kFirst + kThen);
       // Has to come last: it needs the committed first night and the grown log to leave bytes 448
       // to 768 pending.
       splitKilledAfterDiurnix(night);
     },
     {"--settle=0"},
     [](const Night& night) {
       return "log: " + night.log.string() + "\nlog file: " + logFile(night) + "\n" +
              kStatusOfTheFirstNight + "pending: bytes 448 to 768, put back by the next run\n" +
              // What the unfinished run saw went with its pending split.
              "seen: 768 bytes, last changed <time>, found so since <time>\n";
     },
     [](const Night&) {
       // 12-13-88 already holds the 2 new records, 320 bytes in all. Adding to the size on disk
       // would say 448; the answer must count from the 192 bytes left after the put-back.
       return std::string(
           "would put back: bytes 448 to 768 of an unfinished split\n"
           "would split: 2 entries (5 records) into 2 day files\n"
           "day file 12-13-88: 2 records, 320 bytes after\n"
           "day file 12-15-88: 3 records, 192 bytes after\n");
     },
     0,
     {}},
    {"a log copied to a new file",
     [](Night& night) {
       writeFile(night.log, kFirst + kThen);
       split(night);
       const fs::path copy = night.scratch / "copied-board";
       // cp -a keeps the change time and the content, so the copy differs from the log split last
       // in its file identity.
       ASSERT_EQ(
           testing_support::runChild({"cp", "-a", night.board.string(), copy.string()}).exitStatus,
           0);
       // From here on the look, the run and the expected texts use the copy, while DAYDIR and its
       // state stay where they were.
       night.log = copy / "CALLER";
     },
     {"--settle=0"},
     [](const Night& night) {
       return "log: " + night.log.string() + "\nlog file: " + logFile(night) +
              "\n"
              "known as: moved: another file than the one split last time, holding the part "
              "split\n"
              "split: 768 bytes (12 records)\n"
              "new: 0 bytes (0 records)\n"
              "to split: 0 entries (0 records) into 0 day files\n"
              "to set aside: 0 pieces (0 records)\n"
              "waiting: nothing\n"
              "pending: none\n"
              "seen: 768 bytes, last changed <time>, found so since <time>\n";
     },
     [](const Night&) {
       // Without entries there are no day file lines, and the run after it is expected to say that
       // there is nothing new.
       return std::string("would split: 0 entries (0 records) into 0 day files\n");
     },
     0,
     {}},
    {"a missing log",
     [](Night& night) {
       writeFile(night.log, kFirst);
       split(night);
       fs::remove(night.log);
     },
     {"--settle=0"},
     [](const Night& night) {
       // --status still succeeds on a missing log and tells what the state file knows; the lines
       // that need the log itself are left out.
       return "log: " + night.log.string() +
              "\n"
              "log file: missing\n"
              "split: 448 bytes (7 records)\n"
              "pending: none\n";
     },
     [](const Night&) { return std::string(); },
     8,
     [](const Night& night) {
       return "caller-log-split: " + night.log.string() +
              ": no such file; name the board's caller log as the board writes it (see that its "
              "disk is mounted); a board that has not logged a call yet makes it at its first "
              "one\n";
     }},
    // A run stops before it looks at the log, and so does its dry run.
    {"a CALLER in DAYDIR that the split did not make",
     [](Night& night) {
       writeFile(night.log, kFirst + kThen);
       // CALLER is a name the split uses in DAYDIR itself, so a file already there that it did not
       // make stops the run.
       writeFile(night.days / "CALLER", entry("12-16-88"));
     },
     {"--settle=0"},
     [](const Night& night) {
       // --status reports on the log as if the stray file were not there; the dry run and the run
       // are what stop with status 2.
       return "log: " + night.log.string() + "\nlog file: " + logFile(night) +
              "\n"
              "known as: new: nothing of it split yet\n"
              "split: 0 bytes (0 records)\n"
              "new: 768 bytes (12 records)\n"
              "to split: 4 entries (12 records) into 3 day files\n"
              "to set aside: 0 pieces (0 records)\n"
              "waiting: nothing\n"
              "pending: none\n"
              "seen: never\n";
     },
     [](const Night&) { return std::string(); },
     2,
     [](const Night& night) {
       return "caller-log-split: " + (night.days / "CALLER").string() +
              ": exists and was not made by caller-log-split; split it by hand with DIURNIX, or "
              "remove it\n";
     }},
};

// "day file NAME: R records, N bytes after" lines, by name.
std::map<std::string, std::uintmax_t> sizesAfter(const std::string& dryRun) {
  // Reads the dry run's promise back, so that it can be held against the files the real run makes.
  std::map<std::string, std::uintmax_t> sizes;
  std::istringstream lines(dryRun);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("day file ")) continue;
    const std::size_t colon = line.find(':'), comma = line.find(", ");
    // "day file " is 9 characters long, so the name runs from there to the colon. stoull stops at
    // the blank after the number: "2 records, 320 bytes after" gives 320.
    sizes[line.substr(9, colon - 9)] = std::stoull(line.substr(comma + 2));
  }
  return sizes;
}

TEST(Look, SaysWhereTheSplitStandsAndChangesNothing) {
  for (const Situation& situation : kSituations) {
    SCOPED_TRACE(situation.name);
    Night night;
    situation.setUp(night);
    // A setup that failed fatally has returned early, and the looks would be judged against a
    // state that was not reached.
    if (testing::Test::HasFatalFailure()) return;
    // So that a lock file made by the look shows.
    fs::remove(night.days / kLockName);
    // Taken after the setup and the removal of the lock file and before the first look, so any
    // later difference comes from the looks.
    const DirectorySeen days = seen(night.days), board = seen(night.log.parent_path());

    std::vector<std::string> words{"--status"};
    words.insert(words.end(), situation.settle.begin(), situation.settle.end());
    const auto status = night.split(words);
    // Swaps the first word and keeps the settling words, here and again for the real run.
    words.front() = "--dry-run";
    const auto dryRun = night.split(words);

    // Status 0 in every situation, the missing log and the stray CALLER among them.
    EXPECT_EQ(status.exitStatus, 0) << status.errors;
    EXPECT_EQ(status.errors, "");
    // Compared with placeholders because the seen line holds moments at which a run took place;
    // the dry run's text below has none of those and must match exactly.
    EXPECT_TRUE(sameWithTimes(status.output, situation.status(night)));
    EXPECT_EQ(dryRun.exitStatus, situation.dryRunStatus);
    EXPECT_EQ(dryRun.output, situation.dryRun(night));
    EXPECT_EQ(dryRun.errors, situation.dryRunErrors ? situation.dryRunErrors(night) : "");
    // Checked after both looks and before the real run, which does change DAYDIR.
    EXPECT_TRUE(sameEntries(seen(night.days), days)) << "in DAYDIR";
    EXPECT_TRUE(sameEntries(seen(night.log.parent_path()), board)) << "in the board's directory";

    // The run itself ends as --dry-run said, and splits what it said.
    words.front() = "-v";
    const auto run = night.split(words);
    EXPECT_EQ(run.exitStatus, dryRun.exitStatus) << run.errors;
    // A refused run has to give the same line as its dry run; there are no counts or sizes to
    // compare then.
    if (dryRun.exitStatus != 0) {
      EXPECT_EQ(run.errors, dryRun.errors);
      continue;
    }
    const std::string wouldSplit = "would split: ";
    // Searched for, since a line about putting back may stand before it. What follows, up to the
    // line's end, is for example "2 entries (5 records) into 2 day files", the words the run's own
    // output must go on with.
    const std::size_t counts = dryRun.output.find(wouldSplit) + wouldSplit.size();
    const std::string what =
        dryRun.output.substr(counts, dryRun.output.find('\n', counts) - counts);
    EXPECT_TRUE(run.output.starts_with(what.starts_with("0 entries")
                                           ? "caller-log-split: nothing new to split"
                                           : "caller-log-split: split " + what))
        << run.output;
    // The sizes on disk after the run must be those foretold, also where an unfinished split had
    // to be put back first.
    for (const auto& [name, size] : sizesAfter(dryRun.output)) {
      EXPECT_EQ(fs::file_size(night.days / name), size) << name;
    }
  }
}

}  // namespace
}  // namespace nightly_tests
