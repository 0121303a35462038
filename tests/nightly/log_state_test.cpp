// The state file: what is written reads back the same, the earlier
// version's is read, and a file that is not one caller-log-split writes is
// refused with its line, never guessed at, having changed nothing.
#include "log_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "nightly_test_support.h"

namespace nightly_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::writeFile;

// A state with each part filled in, so that a field lost in writing or reading shows in the
// comparison. The numbers must agree with one another, since the parser refuses a pending split
// that does not start at the offset.
LogState aState() {
  LogState state;
  state.file = FileId{2049, 1234567};
  SplitTracker tracker;
  std::string records;
  // 600 records of 64 bytes are 38400 bytes, more records than the 512 window sums kept, and less
  // than the 40000 bytes given as seen. The letters cycle through the alphabet so that
  // neighbouring records differ.
  for (int i = 0; i < 600; ++i)
    records += std::string(62, static_cast<char>('a' + i % 26)) + "\r\n";
  tracker.advance(std::span(reinterpret_cast<const std::uint8_t*>(records.data()), records.size()));
  // Taken after advance, as the pending split below starts from the offset this identity holds.
  state.split = tracker.identity();
  state.seen = SeenLog{40000, {1700000000, 5}, 1700000100};
  // Ten records are pending. The day names have blanks inside, at the end and in front, which must
  // survive a format of lines split at blanks; a size of -1 marks a day file that did not exist
  // before the split, unlike 0 for an empty one.
  state.pending =
      PendingSplit{state.split.offset(),
                   state.split.offset() + 640,
                   {{"12-13-88", 640}, {"A B     ", -1}, {" 2-13-88", 0}, {"AB.CDE", 64}},
                   128};
  return state;
}

TEST(StateFile, ReadsBackWhatWasWritten) {
  const LogState state = aState();
  // Makes sure the window is full, with older records already dropped from it, before the round
  // trip is tried.
  ASSERT_EQ(state.split.windowSums.size(), 512u);
  const std::string text = formatState(state);
  ParsedState parsed = parseState(text);
  ASSERT_TRUE(parsed.state) << parsed.badLine << "\n" << text;
  EXPECT_EQ(*parsed.state, state);
  // Writing the parsed state again must give the same text, which also catches a difference that
  // operator== would not look at.
  EXPECT_EQ(formatState(*parsed.state), text);
}

// A version 1 state is held in legacy and written out again in its own format. Its pending split
// may start away from the offset, here 704 against 640, which a version 2 state is refused for.
TEST(StateFile, TheEarlierVersionsIsReadAndKeptUntilTheLogIsKnownAgain) {
  const std::string first(128, 'a'), last(128, 'b');
  const std::string text = "caller-log-split state 1\nlog 2049 77 " + first + "\nlast " + last +
                           "\noffset 640\nseen 700\npending 704 768\nday X.ABC 0\n";
  ParsedState parsed = parseState(text);
  ASSERT_TRUE(parsed.state) << parsed.badLine;
  EXPECT_EQ(formatState(*parsed.state), text);
  ASSERT_TRUE(parsed.state->legacy);
  EXPECT_EQ(parsed.state->offset(), 640);
  // Two hex digits make a byte, so 128 times 'a' is 64 bytes of 0xaa, one whole record.
  EXPECT_EQ(parsed.state->legacy->firstRecord, std::string(64, '\xaa'));
  EXPECT_EQ(parsed.state->legacy->lastRecord, std::string(64, '\xbb'));
  EXPECT_EQ(parsed.state->file, (FileId{2049, 77}));
  EXPECT_EQ(parsed.state->seen.length, 700);
  EXPECT_EQ(parsed.state->pending->start, 704);
}

struct BadState {
  const char* name;
  std::string text;
  int line;
  StateFault fault = StateFault::kBadLine;
};
constexpr StateFault kMissing = StateFault::kLineMissing;
constexpr StateFault kDisagree = StateFault::kLinesDisagree;

class BadStateTest : public testing::TestWithParam<BadState> {};

TEST_P(BadStateTest, IsRefusedWithItsLine) {
  const ParsedState parsed = parseState(GetParam().text);
  // No partly read state may come back with a fault, or a run could go on from half of it.
  EXPECT_FALSE(parsed.state);
  EXPECT_EQ(parsed.badLine, GetParam().line);
  EXPECT_EQ(parsed.fault, GetParam().fault);
}

const std::string kOld = "caller-log-split state 1\n";
const std::string kNew = "caller-log-split state 2\n";
// 128 digits spell one record of 64 bytes, as the version 1 log and last lines hold it.
const std::string kHex(128, 'a');
// The version 2 form: a length, a time in seconds with nine digits of nanoseconds, and a second
// time. Version 1 has the length alone, so either form is refused under the other heading.
const std::string kSeen = "seen 0 0.000000000 0\n";
const std::string kSum = std::string(64, '0');

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStateTest,
    testing::Values(
        BadState{"Empty", "", 1}, BadState{"OtherFormat", "caller-log-split state 3\n", 1},
        BadState{"UnknownLine", kOld + "offset 0\nsize 3\n", 3},
        BadState{"OffsetNotARecordBoundary", kOld + "offset 65\n", 2},
        BadState{"NegativeSeen", kOld + "seen -1\n", 2},
        BadState{"SeenOfTwoNumbers", kOld + "seen 1 2\n", 2},
        BadState{"CutShort", kOld + "offset 0\nseen 1", 3},
        BadState{"AWholeRunPendingIsNoFault",
                 kOld + "offset 0\nseen 0\npending 0 2097088\nday 12-13-88 -2\n", 5},
        BadState{"RecordNotHex", kOld + "log 1 2 " + std::string(128, 'g') + "\n", 2},
        BadState{"TheLogTwice", kOld + "log 1 2 " + kHex + "\nlog 1 2 " + kHex + "\n", 3},
        BadState{"AnInodeThatIsNoNumber", kOld + "log 1 x " + kHex + "\n", 2},
        BadState{"DayWithoutPending", kOld + "day 12-13-88 0\n", 2},
        BadState{"PendingBackwards", kOld + "pending 640 64\n", 2},
        BadState{"PendingEndNoNumber", kOld + "pending 0 x\n", 2},
        BadState{"OffsetWithoutTheLog", kOld + "offset 64\nseen 64\n", 3, kMissing},
        BadState{"OffsetWithoutTheRecordBeforeIt",
                 kOld + "log 1 2 " + kHex + "\noffset 64\nseen 64\n", 4, kMissing},
        BadState{"DaySizeBelowMissing", kOld + "pending 0 64\nday 12-13-88 -2\n", 3},
        BadState{"NoSeenLine", kOld + "offset 0\n", 2, kMissing},
        BadState{"ALineLeftEmpty", kNew + "offset 0\n\n" + kSeen, 3},
        BadState{"ABlankAtTheEndOfALine", kNew + "offset 0 \n" + kSeen, 2},
        BadState{"PendingOfNothing", kOld + "pending 64 64\n", 2},
        BadState{"PendingEndInsideARecord", kOld + "pending 0 65\n", 2},
        BadState{"PendingLongerThanARun", kOld + "pending 0 2097152\n", 2},
        BadState{"SeenNanosecondsNegative", kNew + "seen 0 0.-00000001 0\n", 2},
        BadState{"WindowSumInCapitals",
                 kNew + "log 1 2\noffset 64\nchecksum 0 " + kSum + "\nwindow 0000000A\n", 5},
        BadState{"NewOffsetWithoutTheLog",
                 kNew + "offset 64\nchecksum 0 " + kSum + "\nwindow 00000000\n" + kSeen, 5,
                 kMissing},
        BadState{"NewOffsetWithoutTheChecksum", kNew + "log 1 2\noffset 64\n" + kSeen, 4, kMissing},
        BadState{"DayOutsideDaydir",
                 kNew + "offset 0\n" + kSeen + "pending 0 64\nday ../victim/cut 0\n", 5},
        BadState{"DayNamedAsTheStagingLog",
                 kNew + "offset 0\n" + kSeen + "pending 0 64\nday CALLER -1\n", 5},
        BadState{"DayTwice",
                 kNew + "offset 0\n" + kSeen + "pending 0 64\nday 12-13-88 0\nday 12-13-88 0\n", 6},
        BadState{"OffsetNotWhereTheWindowEnds",
                 kNew + "log 1 2\noffset 128\nchecksum 0 " + kSum + "\nwindow 00000000\n" + kSeen,
                 6, kDisagree},
        BadState{"ChecksumNotHex",
                 kNew + "log 1 2\noffset 0\nchecksum 0 " + std::string(64, 'G') + "\n", 4},
        BadState{"SeenWithoutItsTime", kNew + "offset 0\nseen 0\n", 3},
        BadState{"PendingNotAtTheOffset", kNew + "offset 0\n" + kSeen + "pending 64 128\n", 4,
                 kDisagree}),
    [](const testing::TestParamInfo<BadState>& one) { return std::string(one.param.name); });

std::string hexOf(const std::string& bytes) {
  std::string hex;
  // Unsigned, since a negative char shifted right would index before the digits.
  for (unsigned char byte : bytes) {
    // High half first and in small letters, as the state file has them: byte 0x0d becomes "0d".
    hex += "0123456789abcdef"[byte >> 4];
    hex += "0123456789abcdef"[byte & 15];
  }
  return hex;
}

// A night of the earlier version had split the log up to an entry, and a
// split of its was under way when it ended: today's run puts that back,
// goes on from the same offset, and writes the state anew.
TEST(StateFile, TheEarlierVersionsStateGoesOnWhereItWas) {
  Night night;
  const std::string log = smallLog(12, 31);
  writeFile(night.log, log);
  // Both ends are separators, so the offset and the pending end fall where an entry starts. The
  // search in the first half leaves entries between them for the pending split.
  const std::size_t offset = lastSeparator(log.substr(0, log.size() / 2));
  const std::size_t pendingEnd = lastSeparator(log);
  // What the earlier night had split, and the day file of the split under way.
  for (const auto& [name, bytes] : expectedDayFiles(log.substr(0, offset))) {
    writeFile(night.days / name, bytes);
  }
  const auto before = expectedDayFiles(log.substr(0, offset));
  // The first day file that the pending range adds to; it stands for the one the ended run was
  // writing.
  const std::string touched =
      expectedDayFiles(log.substr(offset, pendingEnd - offset)).begin()->first;
  // The bytes of before the split with a torn tail. Unless the put-back cuts "half" off, it stays
  // in the middle of the day file and the comparison below fails.
  writeFile(night.days / touched, (before.contains(touched) ? before.at(touched) : "") + "half");
  struct stat status {};
  // The state must name the real device and inode, or the log would not be known as the file split
  // last time.
  ASSERT_EQ(::stat(night.log.c_str(), &status), 0);
  // The last line holds the 64 bytes just before the offset, which ties the offset to the log's
  // content. The day line gives the size to cut back to, taken from the bytes before "half" was
  // added.
  writeFile(night.days / kStateName,
            "caller-log-split state 1\nlog " + std::to_string(status.st_dev) + " " +
                std::to_string(status.st_ino) + " " + hexOf(log.substr(0, 64)) + "\nlast " +
                hexOf(log.substr(offset - 64, 64)) + "\noffset " + std::to_string(offset) +
                "\nseen " + std::to_string(log.size()) + "\npending " + std::to_string(offset) +
                " " + std::to_string(pendingEnd) + "\nday " + touched + " " +
                std::to_string(before.contains(touched) ? before.at(touched).size() : 0) + "\n");
  auto result = night.split();
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  // Equal to one split of the whole log: nothing is lost or doubled at the offset, at the put-back
  // or at the pending end.
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
  EXPECT_TRUE(readFile(night.days / kStateName).starts_with("caller-log-split state 2\n"));
  // The second run starts from the version 2 state the first one wrote, and must find nothing to
  // split again.
  result = night.split();
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

TEST(StateFile, AMalformedOneEndsTheRunWithStatusOneAndChangesNothing) {
  Night night;
  writeFile(night.log, smallLog(3));
  writeFile(night.days / kStateName, kOld + "offset 0\nsize 3\n");
  auto result = night.split();
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.errors, "caller-log-split: " + (night.days / kStateName).string() +
                               ": line 3 is not one caller-log-split writes; mend it by hand as "
                               "the manual page describes its lines; without it the whole log "
                               "would be split once more\n");
  // Kept byte for byte, since the message asks for it to be mended by hand.
  EXPECT_EQ(readFile(night.days / kStateName), kOld + "offset 0\nsize 3\n");
  EXPECT_TRUE(night.dayFiles().empty());
}

// Putting back cuts a day file to its recorded size, or removes it for -1. A name that leads out
// of DAYDIR would turn that on other files, so the whole state is refused while it is read.
TEST(StateFile, APendingSplitNamingFilesOutsideDaydirCutsAndRemovesNothing) {
  Night night;
  const fs::path victim = night.scratch / "victim";
  fs::create_directories(victim);
  writeFile(victim / "cut", "keep these bytes");
  writeFile(victim / "gone", "and these");
  const std::string state =
      kNew + "offset 0\n" + kSeen + "pending 0 64\nday ../victim/cut 0\nday ../victim/gone -1\n";
  writeFile(night.days / kStateName, state);
  auto result = night.split();
  EXPECT_EQ(result.exitStatus, 1);
  // Position 0 means the message begins so; the advice after it is compared in full in the test of
  // the malformed state.
  EXPECT_EQ(result.errors.find("caller-log-split: " + (night.days / kStateName).string() +
                               ": line 5 is not one caller-log-split writes"),
            0u)
      << result.errors;
  EXPECT_EQ(readFile(victim / "cut"), "keep these bytes");
  EXPECT_EQ(readFile(victim / "gone"), "and these");
  EXPECT_EQ(readFile(night.days / kStateName), state);
}

}  // namespace
}  // namespace nightly_tests
