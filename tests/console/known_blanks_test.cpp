// What the renderer may leave out: blanks on cells the terminal already shows
// blank. Each case sets up what the terminal shows on row 3, then asks what of
// a run of codes written there must still be sent.
#include "known_blanks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct BlankCase {
  const char* name;
  std::function<void(KnownBlanks&)> shown;  // what happened on the terminal before
  int column;
  std::string codes;
  std::size_t text;    // codes up to and including the last non-blank
  std::size_t blanks;  // trailing blanks still to be sent
};

void PrintTo(const BlankCase& c, std::ostream* out) {
  *out << c.name;
}

class BlanksToSend : public testing::TestWithParam<BlankCase> {};

TEST_P(BlanksToSend, LeavesOutOnlyCellsShownBlank) {
  const BlankCase& c = GetParam();
  KnownBlanks blanks;
  c.shown(blanks);
  const KnownBlanks::Run run = blanks.toSend(3, c.column, c.codes);
  EXPECT_EQ(run.text, c.text);
  EXPECT_EQ(run.blanks, c.blanks);
}

const auto nothingKnown = [](KnownBlanks&) {};
const auto rowCleared = [](KnownBlanks& b) { b.rowsCleared(1, 25); };

INSTANTIATE_TEST_SUITE_P(
    Cases, BlanksToSend,
    testing::Values(BlankCase{"UnknownRowGetsEveryBlank", nothingKnown, 1, "AB   ", 2, 3},
                    BlankCase{"ClearedRowGetsNone", rowCleared, 1, "AB   ", 2, 0},
                    BlankCase{"AllBlanksOnClearedRow", rowCleared, 10, "    ", 0, 0},
                    // Text written earlier up to column 6: blanks on columns 3..6 are needed.
                    BlankCase{"BlanksOverEarlierText",
                              [](KnownBlanks& b) {
                                b.rowsCleared(3, 3);
                                b.written(3, 1, "ABCDEF");
                              },
                              1, "AB      ", 2, 4},
                    BlankCase{"ClearedToLineEndFromColumn",
                              [](KnownBlanks& b) { b.clearedFrom(3, 5); }, 1, "X       ", 1, 3},
                    // Row 4 was blank and came up to row 3; row 3's text went up to row 2.
                    BlankCase{"ScrolledUpBlankRow",
                              [](KnownBlanks& b) {
                                b.rowsCleared(1, 25);
                                b.written(3, 1, "TEXT");
                                b.scrolledUp(2, 25);
                              },
                              1, "A   ", 1, 0},
                    BlankCase{"ScrolledUpRowWithText",
                              [](KnownBlanks& b) {
                                b.rowsCleared(1, 25);
                                b.written(4, 1, "TEXT");
                                b.scrolledUp(2, 25);
                              },
                              1, "A   ", 1, 3}),
    [](const testing::TestParamInfo<BlankCase>& named) { return std::string(named.param.name); });

// Blanks written over text make the row known blank again from the text's end.
TEST(KnownBlanks, BlanksWrittenOverTextAreKnownAfterwards) {
  KnownBlanks blanks;
  blanks.rowsCleared(3, 3);
  blanks.written(3, 1, "ABCDEFGH");
  blanks.written(3, 1, "AB      ");
  EXPECT_EQ(blanks.toSend(3, 1, "A       ").blanks, 1u);
  // A run that ends before the row's text ends changes nothing known.
  blanks.written(3, 1, "Z");
  EXPECT_EQ(blanks.toSend(3, 1, "Z  ").blanks, 1u);
}

}  // namespace
