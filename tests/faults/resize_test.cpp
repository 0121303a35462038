// The terminal resized during a run of DIURNIX in a tmux pane: the terminal
// resets its scroll region, and the split, at its next record operation,
// draws its screen anew and sets the region again, so that the echo goes on
// below the title box; after the end the scroll region is the terminal's
// whole size, grown or not.
//
// The split is held in its echo (held_echo.h); its output is then held back
// in the terminal itself (as flow control does), so that tmux takes the
// resizes while the split waits. To let the split pass record operations
// without letting it end, the tmux server is stopped again while the split
// writes into the terminal's buffer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "held_echo.h"
#include "pane_process.h"
#include "pane_resizes.h"
#include "waiting.h"

namespace {

using namespace fault_tests;
using testing_support::waitUntil;

constexpr int kRecordLength = 64;

// Holds back the output of a terminal in its line discipline while held.
class OutputHold {
 public:
  explicit OutputHold(const std::string& terminal)
      : handle_(::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  ~OutputHold() {
    release();
    if (handle_ >= 0) ::close(handle_);
  }
  OutputHold(const OutputHold&) = delete;
  OutputHold& operator=(const OutputHold&) = delete;

  bool hold() { return held_ = handle_ >= 0 && ::tcflow(handle_, TCOOFF) == 0; }
  void release() {
    if (held_) ::tcflow(handle_, TCOON);
    held_ = false;
  }

 private:
  int handle_;
  bool held_ = false;
};

using testing_support::PaneSize;
using testing_support::Resizes;

std::vector<std::string> firstRows(const std::vector<std::string>& rows, std::size_t count) {
  return {rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min(count, rows.size()))};
}

// The rows as a terminal of that many columns shows them: each cut after its
// first columns characters (UTF-8, one column each).
std::vector<std::string> clipped(std::vector<std::string> rows, int columns) {
  for (std::string& row : rows) {
    int characters = 0;
    for (std::size_t at = 0; at < row.size(); ++at) {
      const bool starts = (static_cast<unsigned char>(row[at]) & 0xC0) != 0x80;
      if (starts && ++characters > columns) {
        row.resize(at);
        break;
      }
    }
  }
  return rows;
}

class ResizeDuringTheSplit : public testing::TestWithParam<Resizes> {};

TEST_P(ResizeDuringTheSplit, KeepsTheTitleBoxAndEndsWithTheWholeRegion) {
  SplitHeldInItsEcho run;
  ASSERT_NO_FATAL_FAILURE(run.start());
  if (IsSkipped()) return;
  const auto& screen = *run.screen;

  OutputHold output(run.pane.terminal);
  ASSERT_TRUE(output.hold());
  ASSERT_EQ(::kill(run.pane.server, SIGCONT), 0);
  std::vector<std::string> title;
  ASSERT_TRUE(waitUntil([&] {
    title = firstRows(screen.rows(), 4);
    return title.size() == 4 && title[0].starts_with("╔") && title[3].starts_with("╚");
  })) << "no title box before the resize";

  PaneSize size{80, 25};
  for (const PaneSize& next : GetParam().sizes) {
    size = next;
    ASSERT_TRUE(screen.resize(size.columns, size.rows));
  }

  // Some hundred records further on, the split has acted on the resize and
  // its echo has gone out; then its output is held back again.
  ASSERT_EQ(::kill(run.pane.server, SIGSTOP), 0);
  const std::uintmax_t before = run.dayFileBytes();
  output.release();
  ASSERT_TRUE(waitUntil([&] { return run.dayFileBytes() >= before + 200 * kRecordLength; }))
      << "the split does not go on";
  ASSERT_TRUE(output.hold());
  ASSERT_EQ(::kill(run.pane.server, SIGCONT), 0);

  std::vector<std::string> rows;
  EXPECT_TRUE(waitUntil([&] {
    rows = screen.rows();
    const auto echo = rows.begin() + 4;
    const auto windowEnd = rows.begin() + std::min(size.rows, 24);
    return firstRows(rows, 4) == clipped(title, size.columns) &&
           rows.size() >= static_cast<std::size_t>(std::min(size.rows, 24)) &&
           std::any_of(echo, windowEnd, [](const std::string& row) { return !row.empty(); });
  })) << "the title box is gone: "
      << testing::PrintToString(rows);

  output.release();
  ASSERT_TRUE(screen.waitForEnd());
  EXPECT_EQ(screen.exitStatus(), 0);
  EXPECT_EQ(firstRows(screen.rows(), 4), clipped(title, size.columns)) << "the closing screen";
  EXPECT_EQ(paneFormat(run.pane, "#{scroll_region_upper} #{scroll_region_lower}"),
            "0 " + std::to_string(size.rows - 1));
  EXPECT_TRUE(screen.cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeDuringTheSplit, testing::ValuesIn(testing_support::kResizes),
                         testing_support::resizesName);

}  // namespace
