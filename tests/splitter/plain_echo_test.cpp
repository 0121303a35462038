// DIURNIX with standard output a pipe or a file: the whole stream, title
// rows on lines of their own, the copied records one per line in log order,
// code page 437 bytes as they stand, CR LF line ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "scratch.h"
#include "splitter_test_support.h"
#include "tmux_screen.h"

namespace {

using testing_support::logRecord;
using testing_support::logRecords;
using testing_support::ScratchDirectory;

// The title box and its two title lines as a plain stream.
std::string titleLines() {
  const std::string middle = "\xBA" + std::string(78, ' ') + "\xBA\r\n";
  return "\xC9" + std::string(78, '\xCD') + "\xBB\r\n" + middle + middle + "\xC8" +
         std::string(78, '\xCD') + "\xBC\r\n" + std::string(splitter_tests::kTitle) + "\r\n" +
         std::string(splitter_tests::kMakerNotice) + "\r\n";
}

// A record's text as the stream shows it: a tab as the blanks to the next
// stop of eight, a bell as its byte, which moves nothing.
std::string shownText(const std::string& text) {
  std::string shown;
  int column = 0;
  for (const char c : logRecord(text).substr(0, 62)) {
    if (c == '\t') {
      do {
        shown += ' ';
      } while (++column % 8 != 0);
      continue;
    }
    shown += c;
    if (c != '\a') ++column;
  }
  return shown;
}

std::string expectedStream(const std::vector<std::string>& echoed) {
  std::string stream = titleLines();
  for (const std::string& text : echoed) stream += shownText(text) + "\r\n";
  return stream + titleLines() + std::string(splitter_tests::kThanks) + "\r\n\r\n\r\n";
}

const std::string kLog = logRecords({"dropped", "***** one", "12-13-88 (10:42) one"}, "\n\n") +
                         logRecords({"one 1", "one 2 \xB0\xB1\xB2", "***** two"}, "\x1A\x1A") +
                         logRecords({"12-14-88 two", "***** last, shown nowhere"});
const std::vector<std::string> kEchoed{
    "***** one", "12-13-88 (10:42) one", "one 1", "one 2 \xB0\xB1\xB2", "***** two", "12-14-88 two",
};

TEST(PlainEcho, ThroughAPipeIsTheRecordsInOrderOnePerLine) {
  ScratchDirectory scratch;
  testing_support::writeFile(scratch / "CALLER", kLog);

  auto run = splitter_tests::runDiurnix(scratch.path());

  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.output, expectedStream(kEchoed));
}

TEST(PlainEcho, KeepsRecordsWithControlCodesInPlaceAmongThePlainOnes) {
  // Enough records for the stream to go out in several writes; every third
  // with a tab, every third with a bell, which a line of plain text does not
  // take in one piece.
  std::vector<std::string> echoed{"***** many", "12-15-88 many"};
  for (int n = 1; n <= 300; ++n) {
    const std::string number = std::to_string(n);
    echoed.push_back(n % 3 == 1   ? "tab\there " + number
                     : n % 3 == 2 ? "bell\a " + number
                                  : "plain " + number);
  }
  ScratchDirectory scratch;
  testing_support::writeFile(scratch / "CALLER", logRecords(echoed));

  auto run = splitter_tests::runDiurnix(scratch.path());

  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.output, expectedStream(echoed));
}

TEST(PlainEcho, IntoAFileIsTheSameStream) {
  ScratchDirectory scratch;
  testing_support::writeFile(scratch / "CALLER", kLog);

  auto run = testing_support::runIn(
      scratch.path(),
      {"/bin/sh", "-c", "exec " + testing_support::shellQuote(DIURNIX_PATH) + " > echo.out"});

  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(testing_support::readFile(scratch / "echo.out"), expectedStream(kEchoed));
}

}  // namespace
