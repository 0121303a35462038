// Helpers of the record-file tests: a scratch directory that is the current
// one, runs of the record driver, and the failure report they end with.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch.h"

namespace record_tests {

// A scratch directory that is the current directory during the test; every
// slot is closed again at the end.
class InScratchDirectory : public ::testing::Test {
 protected:
  void TearDown() override;

  testing_support::ScratchDirectory scratch;

 private:
  testing_support::CurrentDirectory here_{scratch.path()};
};

// The seconds after which a driver that still runs is ended (SIGALRM): an
// open that waits for good fails its test.
inline constexpr unsigned kDriverTimeLimit = 60;

// Runs the record driver with the given operation words in directory, with a
// file size limit in bytes when one is given.
testing_support::ChildResult runDriver(const std::vector<std::string>& words,
                                       const std::filesystem::path& directory,
                                       std::optional<long> fileSizeLimit = std::nullopt);

// Checks that output ends with the failure report of code (a well-formed
// address included) and returns what stood before it; fails the test and
// returns the whole output otherwise.
std::string beforeReport(const std::string& output, int code);

// Checks that a run ended through the failure path with code: exit status and
// report.
void expectFailure(const testing_support::ChildResult& run, int code);

}  // namespace record_tests
