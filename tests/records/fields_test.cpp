// Fields over a slot's record buffer.
#include <gtest/gtest.h>

#include <string>

#include "record_file.h"
#include "record_test_helpers.h"

namespace {

using record_tests::InScratchDirectory;
using testing_support::readFile;

constexpr int kSlot = 1;

// Adds nothing to the base; it only gives these tests their own suite name.
class Fields : public InScratchDirectory {};

TEST_F(Fields, FitTextCutsAndPads) {
  records::open(kSlot, "DAY", 64);
  // The widths 62 and 2 fill the record of 64 exactly, so text written too far would land in the
  // terminator.
  auto [text, terminator] = records::defineFields(kSlot, {62, 2});
  records::fitText(terminator, "\r\n");
  struct Case {
    std::string given;
    std::string stored;
  };
  const std::string seventy = std::string(60, 'x') + "0123456789";
  // The length is given because a string built from the literal alone would end at the zero byte.
  const std::string withZero("a\0b", 3);
  // The first text has 70 characters and keeps 62: the sixty x and "01". The others are padded
  // with spaces up to 62, and a zero byte counts as an ordinary character.
  for (const Case& c :
       {Case{seventy, seventy.substr(0, 62)}, Case{"HELLO", "HELLO" + std::string(57, ' ')},
        Case{"", std::string(62, ' ')}, Case{withZero, withZero + std::string(59, ' ')}}) {
    SCOPED_TRACE(::testing::PrintToString(c.given));
    records::fitText(text, c.given);
    EXPECT_EQ(records::fieldText(text), c.stored);
    EXPECT_EQ(records::fieldText(terminator), "\r\n");  // the neighbour is untouched
  }
}

TEST_F(Fields, FieldsOfAClosedSlotAreEmptyAndStoreNothing) {
  records::open(kSlot, "DAY", 64);
  auto [old] = records::defineFields(kSlot, {64});
  records::fitText(old, "before");
  records::close(kSlot);
  EXPECT_EQ(records::fieldText(old), "");
  records::fitText(old, "into a closed slot");  // stores nothing, and does not fail

  records::open(kSlot, "DAY", 64);
  // Same slot, file and width as before, so only the opening itself can tell the old field from
  // the fresh one.
  auto [fresh] = records::defineFields(kSlot, {64});
  records::fitText(fresh, "after");
  EXPECT_EQ(records::fieldText(old), "") << "a field of the earlier opening";
  records::fitText(old, "into the new opening");
  records::writeRecord(kSlot, 1);
  // Had the old field reached the new buffer, its text would stand in the file in place of
  // "after".
  EXPECT_EQ(readFile(scratch / "DAY"), "after" + std::string(59, ' '));
}

TEST_F(Fields, LaterSetsOverlayTheSameBuffer) {
  records::open(kSlot, "DAY", 64);
  auto [text, terminator] = records::defineFields(kSlot, {62, 2});
  // Each set starts again at the first byte: whole covers bytes 0 and 1, shifted covers bytes 2 to
  // 63.
  auto [whole, shifted] = records::defineFields(kSlot, {2, 62});
  records::fitText(text, "0123456789");
  records::fitText(terminator, "\r\n");
  EXPECT_EQ(records::fieldText(whole), "01") << "earlier fields stay valid views";
  // A text taken from an overlapping field of the same buffer is stored whole.
  records::fitText(shifted, records::fieldText(text));
  EXPECT_EQ(records::fieldText(shifted), "0123456789" + std::string(52, ' '));
  // Copies back the other way, so that the overlap is tried with the target before the source as
  // well as after it.
  records::fitText(text, records::fieldText(shifted));
  EXPECT_EQ(records::fieldText(text), "0123456789" + std::string(52, ' '));
}

TEST(FieldFailures, EndTheRunWithTheirCodes) {
  struct Case {
    std::string what;
    std::vector<std::string> steps;
    int code;
  };
  // Each set is measured from the start of the record: 62 + 3 and 1 + 64 both make 65, one more
  // than the record holds. An earlier set that fitted does not change this.
  const Case cases[] = {
      {"free slot", {"fields", "1", "64"}, 54},
      {"negative width", {"open", "1", "DAY", "64", "fields", "1", "10,-1"}, 5},
      {"widths beyond the record", {"open", "1", "DAY", "64", "fields", "1", "62,3"}, 50},
      {"a later set beyond the record",
       {"open", "1", "DAY", "64", "fields", "1", "64", "fields", "1", "1,64"},
       50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ScratchDirectory scratch;
    record_tests::expectFailure(record_tests::runDriver(c.steps, scratch.path()), c.code);
  }
}

}  // namespace
