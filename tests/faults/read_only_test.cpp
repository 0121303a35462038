// Storage mounted read-only: whatever must be created, written or deleted
// there is refused with "Permission denied" (70), and nothing on it changes;
// CALLER alone on such storage is only read, so a split from it goes through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "fault_support.h"
#include "report_line.h"
#include "scratch.h"
#include "split_model.h"
#include "test_mount.h"

namespace {

namespace fs = std::filesystem;
using namespace fault_tests;
using testing_support::endsWithReport;
using testing_support::filesIn;
using testing_support::kCollectorModule;
using testing_support::kSplitterModule;
using testing_support::logRecords;
using testing_support::runIn;
using testing_support::ScratchDirectory;
using testing_support::splitDayFiles;
using testing_support::writeFile;

// Whether writing a file at path is refused because the storage is read-only.
bool refusedAsReadOnly(const fs::path& path) {
  int handle = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  if (handle >= 0) ::close(handle);
  return handle < 0 && errno == EROFS;
}

// A tmpfs at directory holding the files, then remounted read-only; empty
// when it worked, else why not.
std::string readOnlyDisk(TestMount& mount, const fs::path& directory, const Files& files) {
  std::string refused = mount.mountTmpfs(directory, 1 << 20);
  if (!refused.empty()) return refused;
  for (const auto& [name, bytes] : files) writeFile(directory / name, bytes);
  refused = mount.remountReadOnly();
  if (!refused.empty()) return refused;
  return refusedAsReadOnly(directory / "probe") ? "" : "the remounted tmpfs still takes writes";
}

const std::string kLog =
    logRecords(joined({entry("first", "12-01-88", 3), entry("second", "12-02-88", 2)}));

struct SplitCase {
  const char* what;
  Files dayFiles;
  bool entryShown;  // the entry is shown before its first record is written
};

TEST(ReadOnlyStorage, TheSplitCanNeitherCreateNorWriteADayFile) {
  const std::vector<SplitCase> cases = {
      {"the first day file must be created", {}, false},
      {"the first day file exists and is opened for reading only",
       {{"12-01-88", logRecords({"kept 1", "kept 2"})}},
       true},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch;
    TestMount mount;
    Files before = c.dayFiles;
    before["CALLER"] = kLog;
    const std::string refused = readOnlyDisk(mount, scratch / "disk", before);
    if (!refused.empty()) GTEST_SKIP() << "no read-only tmpfs: " << refused;

    auto run = runIn(scratch / "disk", {DIURNIX_PATH});

    EXPECT_EQ(run.exitStatus, kPermissionDenied) << run.errors;
    EXPECT_TRUE(endsWithReport(run.output, "Permission denied", kSplitterModule));
    EXPECT_EQ(filesIn(scratch / "disk"), before);
    EXPECT_EQ(run.output.find("12-01-88 first") != std::string::npos, c.entryShown);
    EXPECT_EQ(run.output.find("first 1 "), std::string::npos) << "the run went on";
  }
}

TEST(ReadOnlyStorage, TheCollectorCannotReplaceTheWeekFile) {
  struct Case {
    const char* what;
    bool oldWeekFile;
  };
  for (const Case& c : {Case{"no week file yet: it cannot be created", false},
                        Case{"last week's file cannot be deleted", true}}) {
    SCOPED_TRACE(c.what);
    Files before{{kWindowOldest, logRecords(entry("oldest", kWindowOldest, 2))}};
    if (c.oldWeekFile) before["HEBDOMAX.DAT"] = logRecords({"last week's 1", "last week's 2"});
    ScratchDirectory scratch;
    TestMount mount;
    const std::string refused = readOnlyDisk(mount, scratch / "disk", before);
    if (!refused.empty()) GTEST_SKIP() << "no read-only tmpfs: " << refused;

    auto run = runIn(scratch / "disk", {HEBDOMAX_PATH});

    EXPECT_EQ(run.exitStatus, kPermissionDenied) << run.errors;
    EXPECT_TRUE(endsWithReport(run.output, "Permission denied", kCollectorModule));
    EXPECT_EQ(filesIn(scratch / "disk"), before);
    EXPECT_EQ(run.output.find("Processing This Date"), std::string::npos) << "the run went on";
  }
}

TEST(ReadOnlyStorage, ACallerLogOnItIsReadAndSplitCompletely) {
  ScratchDirectory scratch;
  writeFile(scratch / "CALLER", kLog);
  TestMount mount;
  const std::string refused = mount.bindReadOnly(scratch / "CALLER");
  if (!refused.empty()) GTEST_SKIP() << "CALLER cannot be bound read-only: " << refused;
  ASSERT_TRUE(refusedAsReadOnly(scratch / "CALLER"));

  auto run = runIn(scratch.path(), {DIURNIX_PATH});

  EXPECT_EQ(run.exitStatus, 0) << run.output;
  Files expected = splitDayFiles(kLog);
  expected["CALLER"] = kLog;
  EXPECT_EQ(filesIn(scratch.path()), expected);
}

}  // namespace
