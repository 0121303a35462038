// Storage mounted read-only: whatever must be created, written or deleted
// there is refused with "Permission denied" (70), and nothing on it changes;
// CALLER alone on such storage, or one the user may only read, is only read,
// so a split from it goes through.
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
#include "unprivileged_user.h"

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

// A CALLER that may only be read, on storage mounted read-only or by the
// permissions of an unprivileged user, is opened for reading alone and split
// completely.
TEST(OnlyReadCaller, IsReadAndSplitCompletely) {
  std::string skipped;
  for (bool readOnlyStorage : {true, false}) {
    SCOPED_TRACE(readOnlyStorage ? "CALLER on read-only storage" : "CALLER the user may only read");
    ScratchDirectory scratch;
    const fs::path work = scratch / "work";
    fs::create_directory(work);
    writeFile(work / "CALLER", kLog);
    TestMount mount;
    std::vector<std::string> command = {DIURNIX_PATH};
    if (readOnlyStorage) {
      const std::string refused = mount.bindReadOnly(work / "CALLER");
      if (!refused.empty()) {
        skipped += "CALLER cannot be bound read-only: " + refused + "; ";
        continue;
      }
      ASSERT_TRUE(refusedAsReadOnly(work / "CALLER"));
    } else {
      // The user may create the day files, and only read CALLER.
      fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
      fs::permissions(work, fs::perms::all);
      fs::permissions(work / "CALLER",
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      const std::string why = testing_support::whyNoUnprivilegedRun(work);
      if (!why.empty()) {
        skipped += why + "; ";
        continue;
      }
      command = testing_support::asUnprivilegedUser(
          {testing_support::reachableCopy(DIURNIX_PATH, scratch / "programs")});
    }

    auto run = runIn(work, command);

    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    Files expected = splitDayFiles(kLog);
    expected["CALLER"] = kLog;
    EXPECT_EQ(filesIn(work), expected);
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
