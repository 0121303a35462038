// The command line and the layout it names: what is refused before anything
// is touched, what a missing or unreadable log means, and what is printed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "nightly_test_support.h"
#include "unprivileged_user.h"

namespace nightly_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::writeFile;

// A path that is missing, a directory or a named pipe reads as an empty string. The test can
// therefore take the log's contents after a setUp that removed or replaced it, and a pipe is not
// opened, which would block for want of a writer.
std::string slurp(const fs::path& path) {
  return fs::is_regular_file(path) ? readFile(path) : std::string();
}

// One row of the table below. The command and the set-up are functions because the paths they use
// belong to a Night, which exists only once the test body runs.
struct LineCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // characters googletest accepts there.
  const char* name;
  std::function<std::vector<std::string>(const Night&)> command;  // the words after the program
  // Runs after the log of four entries is written and before the contents are noted, so what it
  // creates or removes counts as the state the run has to leave alone. It may be left empty.
  std::function<void(const Night&)> setUp;
  // Any status but 0 also turns on the check that the day directory is unchanged.
  int status;
  std::string output;       // standard output exactly
  std::string errorsBegin;  // the start of the one line on standard error; empty: none
};

// For rows where the files on disk make the case, not the words of the command.
std::vector<std::string> plain(const Night& night) {
  return {night.log.string(), night.days.string()};
}

// Carries no state of its own: each row gets a fresh Night in the test body, so no row sees
// another's files.
class CommandLineTest : public testing::TestWithParam<LineCase> {};

// Each row goes the same way: write a log, let the row change the layout, note log and day
// directory, run the program once, then compare its status, its streams and the files with what
// was noted.
TEST_P(CommandLineTest, EndsWithItsStatusAndAtMostOneLine) {
  const LineCase& c = GetParam();
  Night night;
  writeFile(night.log, smallLog(4));
  if (c.setUp) c.setUp(night);
  // Noted after setUp, not before, or the files a row makes for itself would look like changes
  // made by the run.
  const std::string logBefore = slurp(night.log);
  const auto daysBefore = testing_support::filesIn(night.days);

  std::vector<std::string> command{splitProgram()};
  for (const std::string& word : c.command(night)) command.push_back(word);
  testing_support::ChildOptions options;
  // The scratch directory is the working directory, which lets a row name a file there by a
  // relative path, as the one with the operand -log does.
  options.directory = night.scratch.path();
  // Names the built DIURNIX, so that a row's result does not hang on which one the program would
  // find by itself.
  options.environment = {std::string("DIURNIX=") + DIURNIX_PATH};
  auto result = testing_support::runChild(command, options);

  EXPECT_EQ(result.exitStatus, c.status) << result.errors;
  // Compares only as many characters as the row gives. A row can thus stop before counts it does
  // not want to fix, and an empty string puts no demand on standard output.
  EXPECT_EQ(result.output.substr(0, c.output.size()), c.output);
  if (c.errorsBegin.empty()) {
    EXPECT_EQ(result.errors, "");
  } else {
    EXPECT_TRUE(result.errors.starts_with(c.errorsBegin)) << result.errors;
    // One newline here and one at the very end, checked next, together mean a single complete
    // line: a second line, finished or not, would fail one of the two.
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    EXPECT_TRUE(result.errors.ends_with("\n"));
  }
  EXPECT_EQ(slurp(night.log), logBefore) << "the board's log is only read";
  // Runs that end with 0 may write day files, so only the others are held to an unchanged
  // directory.
  if (c.status != 0) {
    auto daysAfter = testing_support::filesIn(night.days);
    // The lock file may appear even when the run is refused. It is taken out of the later listing
    // only, since no run had come before the first one.
    daysAfter.erase(kLockName);
    EXPECT_EQ(daysAfter, daysBefore) << "a refused run changes nothing";
  }
}

// The rows expect 2 for a command line or layout that is refused, 4 for a log that is there but
// cannot be read as one, 8 for a log that is missing, and 0 otherwise. A new row needs only a
// LineCase; the body above serves them all.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(
        LineCase{"NoOperands",
                 [](const Night&) { return std::vector<std::string>{}; },
                 {},
                 2,
                 "",
                 "caller-log-split: LOG and DAYDIR expected; usage: caller-log-split"},
        LineCase{"OneOperand",
                 [](const Night& n) { return std::vector<std::string>{n.log.string()}; },
                 {},
                 2,
                 "",
                 "caller-log-split: LOG and DAYDIR expected; usage:"},
        LineCase{"UnknownOption",
                 [](const Night& n) {
                   // The operands are complete here, so the refusal can come only from the option.
                   return std::vector<std::string>{"-x", n.log.string(), n.days.string()};
                 },
                 {},
                 2,
                 "",
                 "caller-log-split: -x: no such option; usage:"},
        LineCase{
            "SettleNotANumber",
            [](const Night& n) {
              return std::vector<std::string>{"--settle=soon", n.log.string(), n.days.string()};
            },
            {},
            2,
            "",
            "caller-log-split: --settle=soon: not a number of minutes"},
        LineCase{"SettleWithWordsAfterTheNumber",
                 [](const Night& n) {
                   // A number at the start is not enough: the whole of the value has to be one.
                   // This row also pins the range given in the message.
                   return std::vector<std::string>{"--settle=5x", n.log.string(), n.days.string()};
                 },
                 {},
                 2,
                 "",
                 "caller-log-split: --settle=5x: not a number of minutes from 0 to 527040"},
        LineCase{"SettleNegative",
                 [](const Night& n) {
                   // The minus sign belongs to the value, so the complaint is about the number and
                   // not about an unknown option -5.
                   return std::vector<std::string>{"--settle=-5", n.log.string(), n.days.string()};
                 },
                 {},
                 2,
                 "",
                 "caller-log-split: --settle=-5: not a number of minutes"},
        LineCase{
            "SettleAtItsLongest",
            [](const Night& n) {
              // The upper bound itself is accepted: 527040 minutes are 366 days of 1440 minutes.
              return std::vector<std::string>{"--settle=527040", n.log.string(), n.days.string()};
            },
            {},
            0,
            "",
            ""},
        LineCase{
            "SettleLongerThanAYear",
            [](const Night& n) {
              // One minute past the bound, so that this row and the one before fix the limit from
              // both sides.
              return std::vector<std::string>{"--settle=527041", n.log.string(), n.days.string()};
            },
            {},
            2,
            "",
            "caller-log-split: --settle=527041: not a number of minutes"},
        LineCase{"OperandsAfterTwoDashes",
                 [](const Night& n) {
                   // The -v before the two dashes still counts as an option, which is why this row
                   // expects something on standard output.
                   return std::vector<std::string>{"-v", "--", n.log.string(), n.days.string()};
                 },
                 {},
                 0,
                 "caller-log-split: ",
                 ""},
        LineCase{"AnOperandThatBeginsWithADashAfterTwoDashes",
                 [](const Night& n) {
                   // Without the two dashes this operand would be taken for an option. It is
                   // relative, and leads to the copy that setUp puts into the scratch directory,
                   // where the program is started.
                   return std::vector<std::string>{"--", "-log", n.days.string()};
                 },
                 [](const Night& n) { fs::copy_file(n.log, n.scratch / "-log"); }, 0, "", ""},
        LineCase{"StatusAndPutBackTogether",
                 [](const Night& n) {
                   // Each of the two is a mode of its own, so the pair is refused although DAYDIR
                   // is given properly.
                   return std::vector<std::string>{"--status", "--put-back", n.days.string()};
                 },
                 {},
                 2,
                 "",
                 "caller-log-split: --status and --put-back go alone"},
        LineCase{"PutBackWithAnOption",
                 [](const Night& n) {
                   return std::vector<std::string>{"--put-back", "-v", n.days.string()};
                 },
                 {},
                 2,
                 "",
                 "caller-log-split: --put-back takes no other option"},
        LineCase{"PutBackWithTheLog",
                 [](const Night& n) {
                   // Putting back works on the day directory alone, so a second operand is refused
                   // rather than ignored.
                   return std::vector<std::string>{"--put-back", n.log.string(), n.days.string()};
                 },
                 {},
                 2,
                 "",
                 "caller-log-split: --put-back takes DAYDIR alone"},
        LineCase{"PutBackWithNothingToPutRight",
                 [](const Night& n) {
                   // No split has run in this directory, so there is nothing unfinished; that
                   // counts as success and is silent.
                   return std::vector<std::string>{"--put-back", n.days.string()};
                 },
                 {},
                 0,
                 "",
                 ""},
        LineCase{"Help",
                 [](const Night&) { return std::vector<std::string>{"--help"}; },
                 {},
                 0,
                 "usage: caller-log-split [-v] [-n] [--settle=MINUTES] LOG DAYDIR\n",
                 ""},
        LineCase{"ShortHelp",
                 [](const Night&) { return std::vector<std::string>{"-h"}; },
                 {},
                 0,
                 "usage: caller-log-split [-v] [-n] [--settle=MINUTES] LOG DAYDIR\n",
                 ""},
        LineCase{"Version",
                 [](const Night&) { return std::vector<std::string>{"--version"}; },
                 {},
                 0,
                 "caller-log-split 1.1\n",
                 ""},
        LineCase{"DayDirectoryMissing",
                 [](const Night& n) {
                   // A day directory that does not exist is refused, not created.
                   return std::vector<std::string>{n.log.string(), (n.days / "none").string()};
                 },
                 {},
                 2,
                 "",
                 "caller-log-split: "},
        LineCase{"DayDirectoryIsAFile",
                 [](const Night& n) {
                   return std::vector<std::string>{n.log.string(), n.log.string()};
                 },
                 {},
                 2,
                 "",
                 "caller-log-split: "},
        LineCase{"LogDirectoryMissing",
                 [](const Night& n) {
                   // The directory of the log is missing too, which makes this a mistake in the
                   // layout with status 2. A missing log in a directory that exists is status 8.
                   return std::vector<std::string>{(n.board / "gone" / "CALLER").string(),
                                                   n.days.string()};
                 },
                 {},
                 2,
                 "",
                 "caller-log-split: "},
        LineCase{"LogIsTheStagingLogByName",
                 [](const Night& n) {
                   // The row makes no such file, yet it expects 2 and not the 8 of a missing log:
                   // the path alone is reason enough to refuse it.
                   return std::vector<std::string>{(n.days / "CALLER").string(), n.days.string()};
                 },
                 {},
                 2,
                 "",
                 "caller-log-split: "},
        LineCase{"LogIsTheStagingLogThroughALink",
                 [](const Night& n) {
                   // The text of this path differs from that of the staging log, so comparing the
                   // words of the command would not find that they are the same place.
                   return std::vector<std::string>{(n.scratch / "link" / "CALLER").string(),
                                                   n.days.string()};
                 },
                 [](const Night& n) { fs::create_directory_symlink(n.days, n.scratch / "link"); },
                 2, "", "caller-log-split: "},
        LineCase{"LogIsTheStagingLogByAnotherName",
                 [](const Night& n) {
                   // A hard link shares neither name nor directory with the staging log, so only
                   // the identity of the file itself can give it away.
                   return std::vector<std::string>{(n.board / "HARD").string(), n.days.string()};
                 },
                 [](const Night& n) {
                   // The file has to exist before the next step, as a hard link can only be made
                   // to an existing file.
                   writeFile(n.days / "CALLER", smallLog(2));
                   fs::create_hard_link(n.days / "CALLER", n.board / "HARD");
                 },
                 2, "", "caller-log-split: "},
        LineCase{"LogIsADirectory",
                 [](const Night& n) {
                   // The path exists, so this is not a missing log: it is one that cannot be read,
                   // with status 4.
                   return std::vector<std::string>{n.board.string(), n.days.string()};
                 },
                 {},
                 4,
                 "",
                 "caller-log-split: "},
        LineCase{"ForeignStagingLog", plain,
                 [](const Night& n) { writeFile(n.days / "CALLER", smallLog(2, 7)); }, 2, "",
                 "caller-log-split: "},
        LineCase{"ForeignStagingLogWithNothingToSplit", plain,
                 [](const Night& n) {
                   // With the log gone as well, two complaints are possible. The expected 2 shows
                   // that the foreign staging log comes before the missing log's 8.
                   fs::remove(n.log);
                   writeFile(n.days / "CALLER", smallLog(2, 7));
                 },
                 2, "", "caller-log-split: "},
        LineCase{"EmptyStagingLogReplaced", plain,
                 [](const Night& n) { writeFile(n.days / "CALLER", ""); }, 0, "", ""},
        LineCase{"MissingLogIsAFailureOfItsOwn", plain, [](const Night& n) { fs::remove(n.log); },
                 8, "", "caller-log-split: "},
        LineCase{"LogIsALinkToTheStagingLog",
                 [](const Night& n) {
                   return std::vector<std::string>{(n.board / "LINK").string(), n.days.string()};
                 },
                 [](const Night& n) {
                   // Left empty on purpose: an empty staging log is otherwise replaced without
                   // complaint, so the refusal here comes from the log being a link to it.
                   writeFile(n.days / "CALLER", "");
                   fs::create_symlink(n.days / "CALLER", n.board / "LINK");
                 },
                 2, "", "caller-log-split: "},
        LineCase{"GoodNightSaysNothing", plain, {}, 0, "", ""},
        // A named pipe would hold the open until a writer came.
        LineCase{"LogThatIsANamedPipeIsRefusedAtOnce", plain,
                 [](const Night& n) {
                   // The name must be free, since mkfifo fails on one that exists.
                   fs::remove(n.log);
                   // A failed ASSERT leaves only this function, not the test that called it; the
                   // run would still follow.
                   ASSERT_EQ(::mkfifo(n.log.c_str(), 0600), 0);
                 },
                 4, "", "caller-log-split: "},
        LineCase{
            "VerboseSumsUp",
            [](const Night& n) {
              // The log was written a moment ago, so with the default settling time its last entry
              // would wait and the count would be 3. Zero minutes make it 4.
              return std::vector<std::string>{"-v", "--settle=0", n.log.string(), n.days.string()};
            },
            {},
            0,
            "caller-log-split: split 4 entries (",
            ""}),
    [](const testing::TestParamInfo<LineCase>& one) { return std::string(one.param.name); });

// The foreign staging log's line names it and says what to do.
TEST(StagingLog, AForeignOneIsNamedAndLeftAlone) {
  Night night;
  writeFile(night.log, smallLog(4));
  const std::string foreign = smallLog(2, 7);
  writeFile(night.days / "CALLER", foreign);
  auto result = night.split();
  EXPECT_EQ(result.exitStatus, 2);
  // Compared whole, unlike in the table, because the advice in the line is what this test is
  // about.
  EXPECT_EQ(result.errors, "caller-log-split: " + (night.days / "CALLER").string() +
                               ": exists and was not made by caller-log-split; split it by hand "
                               "with DIURNIX, or remove it\n");
  EXPECT_EQ(readFile(night.days / "CALLER"), foreign);
  EXPECT_TRUE(night.dayFiles().size() == 1);  // CALLER alone
}

// What is missing, said for what it is.
TEST(Layout, AMissingDirectoryOrLogIsNamedWithItsReason) {
  Night night;
  writeFile(night.log, smallLog(2));
  // Built inside the test because the expected lines contain the paths of this Night.
  struct {
    std::vector<std::string> words;
    int status;
    // The text between the program's name and the newline, both added at the comparison.
    std::string line;
  } cases[] = {
      {{night.log.string(), (night.days / "none").string()},
       2,
       (night.days / "none").string() +
           ": no such file or directory; name the directory of the day files"},
      {{(night.board / "gone" / "CALLER").string(), night.days.string()},
       2,
       (night.board / "gone").string() +
           ": no such file or directory; name the board's caller log by a path that exists"},
      {{(night.board / "NONE").string(), night.days.string()},
       8,
       (night.board / "NONE").string() +
           ": no such file; name the board's caller log as the board writes it (see that its "
           "disk is mounted); a board that has not logged a call yet makes it at its first one"},
  };
  // The cases can share one Night because none of them may leave a day file behind, as the check
  // after the loop confirms.
  for (const auto& c : cases) {
    // Built by hand, as each case brings a LOG and a DAYDIR of its own.
    std::vector<std::string> command{"env", std::string("DIURNIX=") + DIURNIX_PATH, splitProgram()};
    command.insert(command.end(), c.words.begin(), c.words.end());
    auto result = testing_support::runChild(command);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.errors, "caller-log-split: " + c.line + "\n");
  }
  EXPECT_TRUE(night.dayFiles().empty());
}

// Follows the summary through three runs on one log: a first split, one with nothing new, and one
// after an entry was added.
TEST(Summary, CountsEntriesRecordsAndDayFiles) {
  Night night;
  // A record of five asterisks begins each entry, so these are 3 + 2 + 4 = 9 records in three
  // entries. Two of them share 12-13-88, which leaves two day files.
  std::string log = testing_support::logRecords(
      {"*****", "12-13-88 a", "x", "*****", "12-14-88 b", "*****", "12-13-88 c", "y", "z"});
  writeFile(night.log, log);
  auto result = night.split({"-v", "--settle=0"});
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.output, "caller-log-split: split 3 entries (9 records) into 2 day files\n");
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
  // The state left by the first run puts the offset at the end of the log, so the same command
  // finds nothing and the day files stay as they were.
  result = night.split({"-v", "--settle=0"});
  EXPECT_EQ(result.output, "caller-log-split: nothing new to split\n");
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
  const std::string one = testing_support::logRecords({"*****", "12-15-88 d"});
  // The old bytes stay in front unchanged, so the recorded offset still fits and only the two new
  // records are split. One entry and one file also bring out the singular wording.
  writeFile(night.log, log + one);
  result = night.split({"-v", "--settle=0"});
  EXPECT_EQ(result.output, "caller-log-split: split 1 entry (2 records) into 1 day file\n");
}

TEST(Diurnix, TheOneBesideTheProgramWhenTheVariableIsEmpty) {
  Night night;
  const std::string log = smallLog(5);
  writeFile(night.log, log);
  // An empty value counts as no value: the program has to look for DIURNIX elsewhere instead of
  // trying to run an empty name.
  auto result = night.split({"--settle=0"}, {"DIURNIX="});
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

TEST(Diurnix, TheOneInPathWhenNoneIsBesideTheProgram) {
  Night night;
  const std::string log = smallLog(5);
  writeFile(night.log, log);
  // The program alone in a folder of its own; DIURNIX only where PATH leads.
  const fs::path alone = night.scratch / "alone";
  fs::create_directories(alone);
  // Only the program is copied, so a search beside it finds nothing and has to go on to PATH.
  fs::copy_file(splitProgram(), alone / "caller-log-split");
  const std::string path =
      "PATH=" + fs::path(DIURNIX_PATH).parent_path().string() + ":/usr/bin:/bin";
  // A DIURNIX variable inherited from whoever runs the tests would settle the matter before PATH
  // was looked at, so it is removed.
  auto result = testing_support::runChild({"env", "-u", "DIURNIX", path,
                                           (alone / "caller-log-split").string(), "--settle=0",
                                           night.log.string(), night.days.string()});
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

TEST(Diurnix, OneThatCannotBeStartedIsStatusOneAndNothingLost) {
  Night night;
  const std::string log = smallLog(5);
  writeFile(night.log, log);
  // A relative path: the line expected below shows it joined to the scratch directory, so it is
  // reported in full.
  auto result = night.split({"--settle=0"}, {"DIURNIX=./no/such/DIURNIX"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(result.errors.starts_with("caller-log-split: " + night.scratch.path().string() +
                                        "/./no/such/DIURNIX: cannot be run: "))
      << result.errors;
  EXPECT_TRUE(night.dayFiles().empty());
  // With a DIURNIX that works, the same log is split completely, so the failed start did not move
  // the offset past any entry.
  result = night.split();
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

// Only the name CALLER is reserved in the day directory; a log under another name may lie among
// the day files.
TEST(Layout, ALogInsideTheDayDirectoryUnderItsOwnNameIsOnlyRead) {
  Night night;
  const std::string log = smallLog(6, 9);
  const fs::path inside = night.days / "BOARD.LOG";
  writeFile(inside, log);
  // The second run meets the day files and the state of the first. It must neither split anything
  // twice nor take the log for a day file.
  for (int run = 0; run < 2; ++run) {
    auto result =
        testing_support::runChild({"env", std::string("DIURNIX=") + DIURNIX_PATH, splitProgram(),
                                   "--settle=0", inside.string(), night.days.string()});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
  }
  auto days = night.dayFiles();
  EXPECT_EQ(days["BOARD.LOG"], log);
  // The expected files are worked out from the entries alone and do not include the log, so it is
  // taken out before the comparison.
  days.erase("BOARD.LOG");
  EXPECT_TRUE(sameDayFiles(days, expectedDayFiles(log)));
}

TEST(Permissions, AnUnreadableLogIsStatusFour) {
  Night night;
  const auto open = fs::perms::all;
  // The other user has to be able to pass through the scratch directory; otherwise the run would
  // fail on the path and not on the log.
  fs::permissions(night.scratch.path(), open);
  fs::permissions(night.days, open);
  const std::string why = testing_support::whyNoUnprivilegedRun(night.scratch.path());
  if (!why.empty()) GTEST_SKIP() << why;
  // The day files' directory is the user's, as the split runs as its owner.
  ASSERT_EQ(::chown(night.days.c_str(), testing_support::kUnprivilegedUser,
                    testing_support::kUnprivilegedUser),
            0);
  writeFile(night.log, smallLog(4));
  // Reading and writing for the owner alone. The log belongs to the user running the test, so the
  // unprivileged one is shut out of this file while the directories stay open.
  fs::permissions(night.log, fs::perms::owner_read | fs::perms::owner_write);
  // Copies the other user can reach, wherever the build tree lies.
  const fs::path programs = night.scratch.path() / "programs";
  const std::string diurnix = testing_support::reachableCopy(DIURNIX_PATH, programs);
  const std::string split = testing_support::reachableCopy(splitProgram(), programs);
  auto result = testing_support::runChild(testing_support::asUnprivilegedUser(
      {"env", "DIURNIX=" + diurnix, split, "--settle=0", night.log.string(), night.days.string()}));
  EXPECT_EQ(result.exitStatus, 4) << result.errors;
  // The advice names the user the split runs as, here nobody, so whoever mends it knows whom to
  // give access.
  EXPECT_EQ(result.errors,
            "caller-log-split: " + night.log.string() +
                ": cannot be read: permission denied; let nobody, who runs the split, read "
                "it\n");
  EXPECT_TRUE(night.dayFiles().empty());
}

}  // namespace
}  // namespace nightly_tests
