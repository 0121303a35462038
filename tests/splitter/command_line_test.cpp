// The command line: a help request shows the help screen and touches no file;
// anything else runs the split.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratch.h"
#include "splitter_test_support.h"

namespace {

namespace fs = std::filesystem;
using splitter_tests::runDiurnix;
using testing_support::ScratchDirectory;

struct CommandCase {
  // GoogleTest makes this part of the test's name, so it has to be unique and hold only letters,
  // digits and underscores.
  const char* name;
  std::vector<std::string> arguments;
  bool help;
};

// The rows mark the edges of the rule: leading blanks are skipped but a tab is not, "/h" counts in
// either case and with more after it, and a question mark counts only as the first character after
// the blanks, so "x ?" runs the split.
const CommandCase kCommandCases[] = {
    {"QuestionMark", {"?"}, true},
    {"BlanksBeforeQuestionMark", {"  ?x"}, true},
    {"SlashSmallH", {"/h"}, true},
    {"SlashHDigit", {"/H2"}, true},
    {"SlashHelp", {"/help"}, true},
    {"EmptyWordThenQuestionMark", {"", "?"}, true},  // the words joined: " ?"
    {"SlashQuestionMark", {"/?"}, false},
    {"HyphenH", {"-h"}, false},
    {"LetterH", {"h"}, false},
    {"WordHelp", {"help"}, false},
    {"SlashAlone", {"/"}, false},
    {"NoArgument", {}, false},
    {"TabBeforeQuestionMark", {"\t?"}, false},
    {"QuestionMarkAsSecondWord", {"x", "?"}, false},
};

// GoogleTest finds this overload through the argument's type and prints the name where it would
// otherwise dump the object's bytes.
void PrintTo(const CommandCase& test, std::ostream* out) {
  *out << test.name;
}

std::string caseName(const testing::TestParamInfo<CommandCase>& test) {
  return test.param.name;
}

class CommandLine : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandLine, ShowsHelpOrSplitsAMissingLog) {
  const CommandCase& command = GetParam();
  ScratchDirectory scratch;

  auto run = runDiurnix(scratch.path(), command.arguments);

  EXPECT_EQ(run.exitStatus, 0) << run.output;
  const bool helpShown = run.output.find(splitter_tests::kFirstHelpLine) != std::string::npos;
  const bool closingShown = run.output.find(splitter_tests::kThanks) != std::string::npos;
  EXPECT_EQ(helpShown, command.help);
  EXPECT_EQ(closingShown, !command.help);
  // The split creates the missing log; the help path leaves it missing.
  EXPECT_EQ(fs::exists(scratch / "CALLER"), !command.help);
  // This also catches files other than CALLER: after a help request the directory has to be as
  // empty as before.
  EXPECT_EQ(fs::is_empty(scratch.path()), command.help);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(kCommandCases), caseName);

TEST(CommandLineHelp, LeavesAnExistingLogUnsplit) {
  ScratchDirectory scratch;
  // A complete entry, so that a split would show itself by a day file 12-13-88 beside the log.
  const std::string log = testing_support::logRecords({"***** a", "12-13-88 a", "a 1"});
  testing_support::writeFile(scratch / "CALLER", log);

  auto run = runDiurnix(scratch.path(), {"/HELP"});

  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  // Comparing the names and bytes of the whole directory covers both a day file added and a log
  // changed.
  EXPECT_EQ(testing_support::filesIn(scratch.path()),
            (std::map<std::string, std::string>{{"CALLER", log}}));
}

}  // namespace
