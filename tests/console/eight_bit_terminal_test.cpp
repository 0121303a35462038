// The console at a terminal whose locale is not UTF-8 (LC_ALL=C): nothing
// but ASCII goes out, so never a byte of 0x80 to 0x9F, which such a terminal
// takes for a control (0x9A would make it answer with its identification).
// The title box and the other line characters are drawn through the
// terminal's alternate character set, or with + - = | where it has none;
// every other code above 127 shows as its nearest ASCII. The bytes are fed
// into libvterm set to an 8-bit character set.
#include <gtest/gtest.h>

#include <algorithm>

#include "custom_terminfo.h"
#include "emulator_screen.h"
#include "pty_run.h"
#include "scratch.h"
#include "screen_scripts.h"
#include "terminal_run.h"

namespace console_testing {
namespace {

using testing_support::ScratchDirectory;

std::vector<std::string> driverRun(const std::vector<std::string>& steps) {
  return driverArguments("TESTPROG", steps);
}

// The title box with a title holding é, and a line of line characters (─ │
// ┌ ┼ ═), of codes whose UTF-8 form holds 0x9A, 0x90 and 0x9D (½ Ü É ¥), and
// of ⌂ (127) and codes above the box characters (▄ α ß µ ε ≡ ÷ ≈ nbsp ⁿ ² ■).
const std::vector<std::string> kSteps = {
    "clear",
    "hide",
    "title",
    "locate 2 3",
    "print Title caf\\x82",
    "locate 5 1",
    "window 5 24",
    "line \\xC4\\xB3\\xDA\\xC5\\xCD \\xAB\\x9A\\x90\\x9D "
    "\\x7F\\xDC\\xE0\\xE1\\xE6\\xEE\\xF0\\xF6\\xF7\\xFF\\xFC\\xFD\\xFE",
    "line next"};

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// The screen with the box's corners, lines and fill as given.
std::vector<std::string> expectedScreen(const std::string& topLeft, const std::string& top,
                                        const std::string& topRight, const std::string& side,
                                        const std::string& bottomLeft,
                                        const std::string& bottomRight, const std::string& lines) {
  std::vector<std::string> rows(25);
  rows[0] = topLeft + repeated(top, 78) + topRight;
  rows[1] = side + " Title cafe" + std::string(67, ' ') + side;
  rows[2] = side + std::string(78, ' ') + side;
  rows[3] = bottomLeft + repeated(top, 78) + bottomRight;
  rows[4] = lines;
  rows[5] = "next";
  return rows;
}

struct EightBitCase {
  std::string name;
  TermType type;
  std::vector<std::string> screen;
};

void PrintTo(const EightBitCase& which, std::ostream* out) {
  *out << which.name;
}

const std::vector<std::string> kAlternateSetScreen =
    expectedScreen("┌", "─", "┐", "│", "└", "┘", "─│┌┼─ ?UEY ?#aBue=/~ n2#");
const std::vector<std::string> kAsciiScreen =
    expectedScreen("+", "=", "+", "|", "+", "+", "-|++= ?UEY ?#aBue=/~ n2#");

class EightBitTerminal : public testing::TestWithParam<EightBitCase> {};

TEST_P(EightBitTerminal, GetsAsciiAndItsAlternateCharacterSetOnly) {
  const EightBitCase& which = GetParam();
  ScratchDirectory scratch;
  PtyRun::Environment environment = {{"TERM", which.type.name}, {"LC_ALL", "C"}};
  if (!which.type.source.empty()) {
    environment.push_back(
        {"TERMINFO", compileTerminfo(scratch.path(), which.type.source).string()});
  }
  PtyRun run(driverRun(kSteps), 80, 25, environment, scratch.path());
  ASSERT_TRUE(run.readUntilEnd());
  EXPECT_EQ(run.exitStatus(), 0);

  const std::string& bytes = run.output();
  const auto high = std::find_if(bytes.begin(), bytes.end(), [](char byte) {
    return static_cast<unsigned char>(byte) >= 0x80;
  });
  EXPECT_EQ(high, bytes.end()) << "byte 0x" << std::hex
                               << (high == bytes.end() ? 0 : static_cast<unsigned char>(*high))
                               << " at " << std::dec << (high - bytes.begin());
  EmulatorScreen screen(80, 25, false);
  screen.feed(bytes);
  EXPECT_EQ(screen.rows(), which.screen);
  EXPECT_EQ(screen.answers(), "") << "the terminal answered";
}

INSTANTIATE_TEST_SUITE_P(
    Types, EightBitTerminal,
    testing::Values(EightBitCase{"xterm_256color", {"xterm-256color"}, kAlternateSetScreen},
                    EightBitCase{"vt100", {"vt100"}, kAlternateSetScreen},
                    EightBitCase{"linux", {"linux"}, kAlternateSetScreen},
                    EightBitCase{"screen", {"screen"}, kAlternateSetScreen},
                    EightBitCase{"WithoutAlternateSet",
                                 {"callerlog-no-acsc", true,
                                  "callerlog-no-acsc|xterm without an alternate character set,\n"
                                  "\tacsc@, use=xterm-256color,\n"},
                                 kAsciiScreen}),
    [](const testing::TestParamInfo<EightBitCase>& named) { return named.param.name; });

// A terminal without cursor addressing gets the plain stream, in ASCII too.
TEST(EightBitPlainStream, DrawsTheBoxWithAsciiLines) {
  ScratchDirectory scratch;
  PtyRun run(driverRun(kSteps), 80, 25, {{"TERM", "dumb"}, {"LC_ALL", "C"}}, scratch.path());
  ASSERT_TRUE(run.readUntilEnd());
  EXPECT_EQ(run.exitStatus(), 0);
  // The terminal's own output processing may add a carriage return to each.
  std::string lines = run.output();
  std::erase(lines, '\r');
  const std::string box = "+" + std::string(78, '=') + "+\n|" + std::string(78, ' ') + "|\n";
  EXPECT_NE(lines.find(box), std::string::npos) << lines;
  EXPECT_NE(lines.find("Title cafe\n-|++= ?UEY ?#aBue=/~ n2#\nnext\n"), std::string::npos) << lines;
}

// A locale that this machine lacks is judged by its name.
TEST(LocaleByName, ALocaleNotInstalledCountsByItsCharacterSet) {
  for (const auto& [locale, utf8] : std::vector<std::pair<std::string, bool>>{
           {"xx_XX.UTF-8", true}, {"xx_XX.utf8", true}, {"xx_XX.ISO-8859-1", false}}) {
    SCOPED_TRACE(locale);
    ScratchDirectory scratch;
    PtyRun run(driverRun(kSteps), 80, 25, {{"TERM", "xterm-256color"}, {"LC_ALL", locale}},
               scratch.path());
    ASSERT_TRUE(run.readUntilEnd());
    EXPECT_EQ(run.output().find("╔") != std::string::npos, utf8);
  }
}

}  // namespace
}  // namespace console_testing
