// The state file: what is written reads back the same, and a file that is
// not one caller-log-split writes is refused with its line, never guessed at.
#include "log_state.h"

#include <gtest/gtest.h>

#include "nightly_test_support.h"

namespace nightly_tests {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

TEST(StateFile, ReadsBackWhatWasWritten) {
  LogState state;
  state.log = LogIdentity{2049, 1234567, std::string(62, '*') + "\r\n"};
  state.lastRecord = std::string(64, 'x');
  state.offset = 6400;
  state.seen = 7000;
  // A size of -1 is the lowest that the format takes, for a day file that is missing, while 0 is
  // an empty one. The blanks in the names must survive, as they are part of the file's name.
  state.pending = PendingSplit{6400, 6912, {{"12-13-88", 640}, {"A B     ", -1}, {" 2-13-88", 0}}};
  const std::string text = formatState(state);
  ParsedState parsed = parseState(text);
  ASSERT_TRUE(parsed.state);
  // Comparing the texts covers every field at once, without an equality for LogState.
  EXPECT_EQ(formatState(*parsed.state), text);
  EXPECT_EQ(parsed.state->pending->dayFiles[1].name, "A B     ");
  EXPECT_EQ(parsed.state->pending->dayFiles[2].name, " 2-13-88");
}

struct BadState {
  const char* name;
  std::string text;
  int line;
};

class BadStateTest : public testing::TestWithParam<BadState> {};

TEST_P(BadStateTest, IsRefusedWithItsLine) {
  EXPECT_EQ(parseState(GetParam().text).badLine, GetParam().line);
}

const std::string kHead = "caller-log-split state 1\n";
const std::string kRecord(128, 'a');

// CutShort has a last line without its line end, so even a number that reads well is refused, as
// digits may be lost. OffsetWithoutTheLog has no single bad line: an offset past 0 needs a log
// line, and the lack is reported at the last line, 3. In PendingBackwards the end, 64, lies before
// the start, 640.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadStateTest,
    testing::Values(BadState{"Empty", "", 1},
                    BadState{"OtherFormat", "caller-log-split state 2\n", 1},
                    BadState{"UnknownLine", kHead + "offset 0\nsize 3\n", 3},
                    BadState{"OffsetNotARecordBoundary", kHead + "offset 65\n", 2},
                    BadState{"NegativeSeen", kHead + "seen -1\n", 2},
                    BadState{"CutShort", kHead + "offset 0\nseen 1", 3},
                    BadState{"RecordNotHex", kHead + "log 1 2 " + std::string(128, 'g') + "\n", 2},
                    BadState{"DayWithoutPending", kHead + "day 12-13-88 0\n", 2},
                    BadState{"PendingBackwards", kHead + "pending 640 64\n", 2},
                    BadState{"OffsetWithoutTheLog", kHead + "offset 64\nseen 64\n", 3},
                    BadState{"DaySizeBelowMissing", kHead + "pending 0 64\nday X -2\n", 3}),
    [](const testing::TestParamInfo<BadState>& one) { return std::string(one.param.name); });

// This takes the UnknownLine text through the whole program: a parse failure must end the run
// before anything is split.
TEST(StateFile, AMalformedOneEndsTheRunWithStatusOneAndChangesNothing) {
  Night night;
  writeFile(night.log, smallLog(3));
  writeFile(night.days / kStateName, kHead + "offset 0\nsize 3\n");
  auto result = night.split();
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.errors, "caller-log-split: " + (night.days / kStateName).string() +
                               ": line 3 is not one caller-log-split writes; mend it by hand; "
                               "without it the whole log would be split once more\n");
  // The file has to stay as it was for someone to mend, since the offset in it is what keeps
  // entries from being split twice.
  EXPECT_EQ(readFile(night.days / kStateName), kHead + "offset 0\nsize 3\n");
  EXPECT_TRUE(night.dayFiles().empty());
}

}  // namespace
}  // namespace nightly_tests
