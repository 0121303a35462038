// The console when standard output is no terminal: the printed characters go
// into the pipe as they stand, each line end as CR LF.
#include <gtest/gtest.h>

#include "child_process.h"
#include "console_script.h"
#include "scratch.h"
#include "terminal_run.h"

namespace {

using testing_support::runChild;

testing_support::ChildResult runDriver(const std::vector<std::string>& steps) {
  return runChild(console_testing::driverArguments("TESTPROG", steps));
}

TEST(PlainStream, KeepsTheFitRuleOfAnEightyColumnLine) {
  const std::string a70(70, 'a'), b74(74, 'b');
  const auto result = runDriver({"print " + a70, "print 0123456789", "print X", "line",
                                 "print " + b74, "print 0123456789", "line", "line tail"});
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.output, a70 + "0123456789\r\nX\r\n" + b74 + "\r\n0123456789\r\ntail\r\n");
}

TEST(PlainStream, WritesTextBytesAsTheyStand) {
  const auto result = runDriver({"line \\xC9\\xCD\\xBB \\x01\\x7F\\xFF", "line caf\\x82"});
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.output, "\xC9\xCD\xBB \x01\x7F\xFF\r\ncaf\x82\r\n");
}

TEST(PlainStream, PutsEachScreenRowOnALineOfItsOwn) {
  // The title box rows, reached by locate, each end with CR LF; a scroll
  // window does nothing to the stream.
  const auto result =
      runDriver({"clear", "hide", "title", "locate 2 3", "print Title", "locate 5 1", "window 5 24",
                 "line one", "line two", "reset", "line three"});
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  const std::string top = "\xC9" + std::string(78, '\xCD') + "\xBB";
  const std::string middle = "\xBA" + std::string(78, ' ') + "\xBA";
  const std::string bottom = "\xC8" + std::string(78, '\xCD') + "\xBC";
  EXPECT_EQ(result.output, top + "\r\n" + middle + "\r\n" + middle + "\r\n" + bottom +
                               "\r\nTitle\r\none\r\ntwo\r\nthree\r\n");
}

}  // namespace
