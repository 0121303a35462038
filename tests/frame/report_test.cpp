// The failure report of a run whose standard streams are no terminals: the
// exact line, its address, the exit status, and that the report is written
// before the open files are closed.
#include <gtest/gtest.h>

#include <fstream>

#include "call_site.h"
#include "child_process.h"
#include "program_frame.h"
#include "program_texts.h"
#include "report_line.h"
#include "scratch.h"
#include "terminal_run.h"

namespace {

using testing_support::kReturnPrompt;

using testing_support::ChildOptions;
using testing_support::ChildResult;
using testing_support::isReportAddress;
using testing_support::readFile;
using testing_support::runChild;
using testing_support::ScratchDirectory;

ChildResult runDriver(const std::string& module, const std::vector<std::string>& steps,
                      const ChildOptions& options = {}) {
  return runChild(console_testing::driverArguments(module, steps), options);
}

// The address that a "fail" step announced on standard error.
std::string announcedAddress(const ChildResult& result) {
  const std::string prefix = "address ";
  EXPECT_TRUE(result.errors.starts_with(prefix)) << result.errors;
  return result.errors.substr(prefix.size(), 9);
}

// The address of the report that ends the output.
std::string reportedAddress(const std::string& output) {
  const auto report = testing_support::reportAtEnd(output);
  EXPECT_TRUE(report) << output;
  return report ? report->address : "";
}

TEST(FailureReport, IsOneExactLineAndTheCodeIsTheExitStatus) {
  struct Case {
    std::string module;
    int code;
    std::string expectedStart;
  };
  const std::vector<Case> cases = {
      {"DIURNIX", 64, "\r\nBad file name in module DIURNIX  at address "},
      {"HEBDOMAX", 75, "\r\nPath/File access error in module HEBDOMAX at address "},
      {"HEBDOMAX", 200, "\r\nUnprintable error in module HEBDOMAX at address "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedStart);
    const ChildResult result = runDriver(c.module, {"fail " + std::to_string(c.code)});
    const std::string address = announcedAddress(result);
    EXPECT_TRUE(isReportAddress(address)) << address;
    EXPECT_EQ(result.output, c.expectedStart + address + "\r\n");
    EXPECT_EQ(result.exitStatus, c.code) << result.errors;
  }
}

TEST(FailureReport, FollowsWhatThePlainStreamHolds) {
  // After a line end the report's own line end leaves a blank line; after a
  // text without one it ends that line.
  ChildResult afterLine = runDriver("DIURNIX", {"line hello", "fail 61"});
  EXPECT_EQ(afterLine.output, "hello\r\n\r\nDisk full in module DIURNIX  at address " +
                                  announcedAddress(afterLine) + "\r\n");
  ChildResult afterText = runDriver("DIURNIX", {"print part", "fail 61"});
  EXPECT_EQ(afterText.output, "part\r\nDisk full in module DIURNIX  at address " +
                                  announcedAddress(afterText) + "\r\n");
}

TEST(FailureReport, NoPromptWhenTheStandardStreamsAreNoTerminals) {
  // Standard input from a pipe that holds keys: the run must not wait for one.
  ChildOptions typed;
  typed.standardInput = "xyz\n";
  const ChildResult result = runDriver("DIURNIX", {"line text", "fail 64"}, typed);
  EXPECT_EQ(result.exitStatus, 64) << result.errors;
  EXPECT_EQ(result.output.find(kReturnPrompt), std::string::npos) << result.output;
}

TEST(NormalEnd, ExitsZeroAndWritesNothingOfItsOwn) {
  EXPECT_EQ(runDriver("DIURNIX", {"end"}).output, "");
  const ChildResult plainEnd = runDriver("DIURNIX", {"end"});
  EXPECT_EQ(plainEnd.exitStatus, 0) << plainEnd.errors;
  const ChildResult afterText = runDriver("HEBDOMAX", {"line text", "end"});
  EXPECT_EQ(afterText.output, "text\r\n");
  EXPECT_EQ(afterText.exitStatus, 0) << afterText.errors;
}

TEST(ReportAddress, IsStableAcrossRunsAndDiffersBetweenCallSites) {
  const std::string failSite = announcedAddress(runDriver("DIURNIX", {"fail 64"}));
  EXPECT_EQ(announcedAddress(runDriver("DIURNIX", {"fail 64"})), failSite);

  // Console checks fail inside the console, reporting the place of their call.
  const std::string locateSite = reportedAddress(runDriver("DIURNIX", {"locate 3 81"}).output);
  const std::string modeSite = reportedAddress(runDriver("DIURNIX", {"mode 1 0 0"}).output);
  EXPECT_EQ(reportedAddress(runDriver("DIURNIX", {"locate 0 1"}).output), locateSite);
  EXPECT_NE(locateSite, failSite);
  EXPECT_NE(modeSite, failSite);
  EXPECT_NE(modeSite, locateSite);
}

TEST(ReportAddress, IsTwoGroupsOfFourCapitalHexDigitsPerLine) {
  const CallSite first = CallSite::current();
  const CallSite second = CallSite::current();
  EXPECT_TRUE(isReportAddress(reportAddress(first))) << reportAddress(first);
  // The hash is the address's definition: a report noted down once names the
  // same place in every later build.
  EXPECT_EQ(reportAddress({"splitter.cpp", 57}), "222B:7D39");
  EXPECT_NE(reportAddress(first), reportAddress(second));
  // The same source file gives the same address wherever it was built from.
  EXPECT_EQ(reportAddress({"/build/one/splitter/splitter.cpp", 57}),
            reportAddress({"../two/splitter.cpp", 57}));
  EXPECT_NE(reportAddress({"splitter/splitter.cpp", 57}),
            reportAddress({"collector/collector.cpp", 57}));
}

TEST(FailureReport, IsWrittenBeforeTheOpenFilesAreClosed) {
  ScratchDirectory scratch;
  const auto trace = scratch / "trace.txt";
  ChildOptions here;
  here.directory = scratch.path();
  // The leak checker of a sanitizer build refuses to run under a tracer.
  here.environment = {"ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"};
  std::vector<std::string> command = {
      "strace", "-f", "-y", "-s", "200", "-e", "trace=write,close", "-o", trace.string()};
  for (const std::string& word :
       console_testing::driverArguments("DIURNIX", {"open DAYFILE", "open OTHER", "fail 64"})) {
    command.push_back(word);
  }
  const ChildResult traced = runChild(command, here);
  if (traced.exitStatus != 64) GTEST_SKIP() << "strace cannot trace here: " << traced.errors;

  std::ifstream lines(trace);
  int number = 0, reportLine = 0, dayFileClosed = 0, otherClosed = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (line.find("write(1") != std::string::npos &&
        line.find("Bad file name in module") != std::string::npos && reportLine == 0) {
      reportLine = number;
    }
    if (line.find("close(") == std::string::npos) continue;
    if (line.find("/DAYFILE>") != std::string::npos) dayFileClosed = number;
    if (line.find("/OTHER>") != std::string::npos) otherClosed = number;
  }
  ASSERT_GT(reportLine, 0) << readFile(trace);
  EXPECT_GT(dayFileClosed, reportLine) << readFile(trace);
  EXPECT_GT(otherClosed, reportLine) << readFile(trace);
}

}  // namespace
