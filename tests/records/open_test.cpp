// Opening record files in slots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "planted_entries.h"
#include "record_file.h"
#include "record_test_helpers.h"
#include "unprivileged_user.h"

namespace {

namespace fs = std::filesystem;
using record_tests::InScratchDirectory;
using testing_support::logRecord;
using testing_support::readFile;
using testing_support::writeFile;

// Checks what opening a record file by name does to the disk, to the slots and to the run. Opens
// that should succeed are made in this process, inside a scratch directory, and then examined
// through the slot and the file system. Opens that should fail are left to the driver program,
// because a failure ends the run and is seen from outside as an exit code and a report. A further
// fixture sets file permissions and, under root, starts the driver as an unprivileged user. A slot
// keeps its file until it is closed, so it must be closed before it can be opened again.
class Open : public InScratchDirectory {};

TEST_F(Open, CreatesAMissingFileEmptyAndLeavesItOnDisk) {
  records::open(1, "NEWDAY", 64);
  // The file is made by the open itself, without any write, and an empty file counts 0 records.
  EXPECT_EQ(records::recordCount(1), 0);
  EXPECT_TRUE(fs::is_regular_file(scratch / "NEWDAY"));
  records::close(1);
  records::close(1);  // a free slot: nothing happens
  records::closeAll();
  EXPECT_TRUE(fs::is_regular_file(scratch / "NEWDAY"));
  EXPECT_EQ(fs::file_size(scratch / "NEWDAY"), 0u);
  EXPECT_EQ(records::slotFile(1), nullptr);
}

TEST_F(Open, NamesReachTheFilesTheyDenote) {
  writeFile(scratch / "CALLER", logRecord("one caller"));
  // Only the directories are made beforehand: an open creates a missing file but not the
  // directories on its path, which would end the run with 76.
  fs::create_directories(scratch / "12" / "13");
  struct Case {
    std::string name;
    std::string file;
  };
  // The pairs show how a name becomes a file: small letters turn into capitals, an extension is
  // cut to three characters ("1.234567" gives "1.234"), and both slashes separate directories.
  // LPT1 is an ordinary file here, as it is the colon in "LPT1:" that makes it a device.
  for (const Case& c : {Case{"caller", "CALLER"}, Case{"1.234567", "1.234"}, Case{"LPT1", "LPT1"},
                        Case{"12/13/88", "12/13/88"}, Case{"12\\13\\89", "12/13/89"}}) {
    SCOPED_TRACE(c.name);
    records::open(1, c.name, 64);
    ASSERT_NE(records::slotFile(1), nullptr);
    EXPECT_EQ(records::slotFile(1)->resolvedName, (scratch / c.file).string());
    EXPECT_TRUE(fs::is_regular_file(scratch / c.file));
    records::close(1);
  }
  EXPECT_EQ(readFile(scratch / "CALLER"), logRecord("one caller")) << "opening changes nothing";
}

// A name stays the file it gives in the current directory, though the
// directory is renamed during the run: the day files of a split land beside
// the log, and the full path said for a file is the directory's new one.
TEST_F(Open, NamesFollowTheCurrentDirectoryWhenItIsRenamed) {
  fs::create_directory(scratch / "days");
  testing_support::CurrentDirectory inDays(scratch / "days");
  records::open(1, "12-13-88", 64);
  fs::rename(scratch / "days", scratch / "moved");
  // Opened after the rename, so the file has to land in "moved"; a directory path remembered from
  // the first open would no longer exist.
  records::open(2, "12-14-88", 64);
  auto [text] = records::defineFields(2, {64});
  records::fitText(text, "after the rename");
  records::writeRecord(2, 1);
  EXPECT_EQ(records::slotFile(2)->resolvedName, (scratch / "moved" / "12-14-88").string());
  records::closeAll();
  // "after the rename" is 16 characters long; the rest of the 64-byte record is not compared.
  EXPECT_EQ(readFile(scratch / "moved" / "12-14-88").substr(0, 16), "after the rename");
  // This has to follow closeAll, since deleting a file that is open in a slot ends the run with
  // 55.
  records::deleteFile("12-13-88");
  EXPECT_FALSE(fs::exists(scratch / "moved" / "12-13-88"));
  EXPECT_FALSE(fs::exists(scratch / "days"));
}

TEST_F(Open, TheFirstAndLastSlotsHoldFilesUntilCloseAll) {
  records::open(records::kFirstSlot, "FIRST", 64);
  records::open(records::kLastSlot, "LAST", 64);
  auto [text] = records::defineFields(records::kLastSlot, {64});
  records::fitText(text, "in slot 255");
  records::writeRecord(records::kLastSlot, 1);
  EXPECT_EQ(records::recordCount(records::kLastSlot), 1);
  records::closeAll();
  EXPECT_EQ(records::slotFile(records::kFirstSlot), nullptr);
  EXPECT_EQ(records::slotFile(records::kLastSlot), nullptr);
  // The field handle outlives its slot and may still be asked for its text after the close.
  EXPECT_EQ(records::fieldText(text), "") << "a closed slot's field is empty";
}

TEST_F(Open, OneFileMayBeOpenInTwoSlots) {
  records::open(1, "DAY", 64);
  // The name in small letters denotes the same file as "DAY". A file open in one slot may thus be
  // opened in another, while using the same slot twice ends the run with 55.
  records::open(2, "day", 64);
  auto [written] = records::defineFields(1, {64});
  auto [read] = records::defineFields(2, {64});
  records::fitText(written, "shared");
  records::writeRecord(1, 1);
  // Slot 1 is still open at this point, so a record held back until the close would not be found
  // here.
  records::readRecord(2, 1);
  EXPECT_EQ(records::fieldText(read), records::fieldText(written));
}

TEST(OpenFailures, EndTheRunWithTheirCodes) {
  struct Case {
    std::string what;
    std::vector<std::string> steps;
    int code;
  };
  // Some cases break two rules at once to fix the order of the checks. "12:13:88" in slot 0 gives
  // 64 and not 52, so the form of the name comes before the slot; "LPT1:" gives 52 in slot 0 and 5
  // with record length 0, so both come before the device. The length 32768 is one more than the
  // largest signed 16-bit number.
  const Case cases[] = {
      {"empty name", {"open", "1", "", "64"}, 52},
      {"slot 0", {"open", "0", "DAY", "64"}, 52},
      {"slot 256", {"open", "256", "DAY", "64"}, 52},
      {"slot in use", {"open", "1", "DAY", "64", "open", "1", "OTHER", "64"}, 55},
      {"record length 0", {"open", "1", "DAY", "0"}, 5},
      {"negative record length", {"open", "1", "DAY", "-64"}, 5},
      {"record length 32768", {"open", "1", "DAY", "32768"}, 5},
      {"device word", {"open", "1", "LPT1:", "64"}, 68},
      {"device word in small letters", {"open", "2", "scrn:", "64"}, 68},
      {"drive prefix", {"open", "1", "C:CALLER", "64"}, 68},
      {"slot checked before the device", {"open", "0", "LPT1:", "64"}, 52},
      {"record length checked before the device", {"open", "1", "LPT1:", "0"}, 5},
      {"wildcard", {"open", "1", "*****ABC", "64"}, 64},
      {"second dot", {"open", "1", "12.13.88", "64"}, 64},
      {"name checked before the slot", {"open", "0", "12:13:88", "64"}, 64},
      {"missing directories", {"open", "1", "12/13/88", "64"}, 76},
      {"a file where a directory should be", {"open", "1", "PLAIN/DAY", "64"}, 76},
      {"a directory opened as a file", {"open", "1", "FOLDER", "64"}, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ScratchDirectory scratch;
    // PLAIN and FOLDER serve the last two cases, a file used as a directory and a directory opened
    // as a file. They are made afresh for each case, so no case sees what another left.
    writeFile(scratch / "PLAIN", "");
    fs::create_directory(scratch / "FOLDER");
    record_tests::expectFailure(record_tests::runDriver(c.steps, scratch.path()), c.code);
    EXPECT_FALSE(fs::exists(scratch / "LPT1:")) << "a device name creates no file";
  }
}

// A name whose entry is no ordinary file is refused with 75 before a record
// is read or written: a link is not followed (not even to nothing, which is
// not made), a FIFO or a socket is not waited on, a device is not written.
// The entry and whatever a link names stay as they were.
TEST(OpenFailures, AnEntryThatIsNoOrdinaryFileIsRefusedAndLeftAsItIs) {
  using testing_support::Entry;
  struct Case {
    std::string what;
    Entry entry;
    fs::path target;  // of a link
  };
  const std::vector<Case> cases = {
      {"a link to an ordinary file", Entry::kLink, "TARGET"},
      {"a link to nothing", Entry::kLink, "MISSING"},
      {"a link to a directory", Entry::kLink, "FOLDER"},
      {"a link to a device that is always full", Entry::kLink, "/dev/full"},
      {"a FIFO", Entry::kFifo, {}},
      {"a socket", Entry::kSocket, {}},
  };
  // The steps go on to a read and a write after the open, so that an entry wrongly let through
  // would really be used and the checks after the run could show it.
  const std::vector<std::string> steps = {"open", "1",   "DAY",   "64", "fields", "1",
                                          "64",   "fit", "1",     "0",  "x",      "read",
                                          "1",    "1",   "write", "1",  "1"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ScratchDirectory scratch;
    writeFile(scratch / "TARGET", logRecord("kept"));
    fs::create_directory(scratch / "FOLDER");
    testing_support::plant(c.entry, scratch / "DAY", c.target);
    // symlink_status looks at the entry itself, where status would follow a link and give the type
    // of its target. The type is taken before the run to be compared afterwards.
    const fs::file_type kind = fs::symlink_status(scratch / "DAY").type();

    record_tests::expectFailure(record_tests::runDriver(steps, scratch.path()), 75);
    EXPECT_EQ(fs::symlink_status(scratch / "DAY").type(), kind);
    EXPECT_EQ(readFile(scratch / "TARGET"), logRecord("kept"));
    // Creating a file through the link to nothing would make MISSING appear.
    EXPECT_FALSE(fs::exists(scratch / "MISSING"));
    EXPECT_TRUE(fs::is_empty(scratch / "FOLDER"));
  }
}

// A current directory removed before the run refuses every name, well formed
// or not, to open or to delete: its path cannot be found.
TEST(OpenFailures, EveryNameInACurrentDirectoryThatIsGoneIsPathNotFound) {
  struct Case {
    std::string what;
    std::vector<std::string> steps;
  };
  // In a directory that exists, the bad name would give 64 and the device 68. Here both give 76,
  // so the lookup of the current directory comes before any judgement of the name.
  const Case cases[] = {
      {"a file to create", {"open", "1", "DAY", "64"}},
      {"a bad name", {"open", "1", "12..3-88", "64"}},
      {"a device", {"open", "1", "LPT1:", "64"}},
      {"a deletion", {"delete", "DAY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ScratchDirectory scratch;
    fs::create_directory(scratch / "gone");
    // The shell enters the directory, removes it from under itself and then becomes the driver.
    // The driver's path arrives as $0 and the steps as $@, and exec makes the exit status the
    // driver's own. Because of the &&, the driver does not start if an earlier command fails.
    std::vector<std::string> command{
        "/bin/sh", "-c", "cd gone && rmdir ../gone && exec \"$0\" \"$@\"", RECORD_DRIVER_PATH};
    command.insert(command.end(), c.steps.begin(), c.steps.end());
    testing_support::ChildOptions options;
    options.directory = scratch.path();
    record_tests::expectFailure(testing_support::runChild(command, options), 76);
    EXPECT_TRUE(testing_support::namesIn(scratch.path()).empty());
  }
}

// Root passes every permission check, so as root the runs give up root.
class OpenAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    // The unprivileged run must be able to reach the files.
    fs::permissions(scratch.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // Any other user is already subject to the permission bits and runs the driver where it was
    // built.
    if (::geteuid() == 0) {
      const std::string why = testing_support::whyNoUnprivilegedRun(scratch.path());
      if (!why.empty()) GTEST_SKIP() << why << ": file permissions cannot refuse";
      // The copy lies in a directory of its own, so that it never shows up among the files under
      // test.
      driver_ = testing_support::reachableCopy(RECORD_DRIVER_PATH, programs.path());
      unprivileged_ = true;
    }
  }

  testing_support::ChildResult run(const std::vector<std::string>& steps) {
    std::vector<std::string> command{driver_};
    command.insert(command.end(), steps.begin(), steps.end());
    // The wrapping comes last, so that it covers the driver together with its steps.
    if (unprivileged_) command = testing_support::asUnprivilegedUser(command);
    testing_support::ChildOptions options;
    options.directory = scratch.path();
    // Bounds a run that would not end by itself, such as a driver waiting for the reader of a
    // FIFO.
    options.timeLimit = record_tests::kDriverTimeLimit;
    return testing_support::runChild(command, options);
  }

  void fileWithPermissions(const std::string& name, std::string_view content, fs::perms perms) {
    // The content goes in first, because the permissions set next may forbid writing even to the
    // owner.
    writeFile(scratch / name, content);
    fs::permissions(scratch / name, perms);
  }

  testing_support::ScratchDirectory scratch;

 private:
  testing_support::ScratchDirectory programs;  // the driver's copy for the unprivileged run
  std::string driver_ = RECORD_DRIVER_PATH;
  bool unprivileged_ = false;
};

TEST_F(OpenAccess, AReadOnlyFileReadsButRefusesWriting) {
  fileWithPermissions("READONLY", logRecord("kept"),
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The open must succeed although the file cannot be written. The record is read and shown before
  // the write fails, so its text has to stand in the output ahead of the report.
  auto result = run({"open", "1", "READONLY", "64", "fields", "1", "64", "read", "1", "1", "show",
                     "1", "0", "write", "1", "1"});
  record_tests::expectFailure(result, 75);
  EXPECT_EQ(record_tests::beforeReport(result.output, 75), logRecord("kept") + "\n");
  EXPECT_EQ(readFile(scratch / "READONLY"), logRecord("kept"));
}

TEST_F(OpenAccess, AWriteOnlyFileWritesButRefusesReading) {
  // The same right is given to owner, group and others, because the driver may run as the owner of
  // the file or, after giving up root, as somebody else.
  fileWithPermissions("WRITEONLY", logRecord("old"),
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  // Fields of 62 and 2 bytes rebuild the form of a log record, with the text in front and "\r\n"
  // in the last two bytes. The write comes before the read, so the new record is in the file when
  // the read ends the run.
  auto result =
      run({"open", "1", "WRITEONLY", "64",   "fields", "1", "62,2", "fit",  "1", "0", "new",
           "fit",  "1", "1",         "\r\n", "write",  "1", "1",    "read", "1", "1"});
  record_tests::expectFailure(result, 75);
  // The test itself needs to read the file now; the right is added only after the run, as it would
  // have let the driver's read succeed.
  fs::permissions(scratch / "WRITEONLY", fs::perms::owner_read, fs::perm_options::add);
  EXPECT_EQ(readFile(scratch / "WRITEONLY"), logRecord("new"));
}

TEST_F(OpenAccess, NoAccessAtAllRefusesTheOpen) {
  fileWithPermissions("LOCKED", logRecord("secret"), fs::perms::none);
  // With neither right there is no way to open the file, so the failure comes at the open, not at
  // a later read or write as in the two tests above.
  record_tests::expectFailure(run({"open", "1", "LOCKED", "64"}), 75);
}

// Without the right to read it, a FIFO would be opened for writing only,
// which waits for a reader: it is refused at once instead.
TEST_F(OpenAccess, AFifoItMayOnlyWriteIsRefusedWithoutWaitingForAReader) {
  testing_support::plant(testing_support::Entry::kFifo, scratch / "DAY");
  fs::permissions(scratch / "DAY",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  record_tests::expectFailure(run({"open", "1", "DAY", "64"}), 75);
  // The entry must still be a FIFO, neither removed nor replaced by an ordinary file.
  EXPECT_EQ(fs::symlink_status(scratch / "DAY").type(), fs::file_type::fifo);
}

TEST_F(OpenAccess, ADirectoryThatTakesNoEntryRefusesTheCreation) {
  // Without the write right nobody but root can add an entry, while the execute right still lets
  // names be looked up. The directory is therefore found but refuses the new file, which gives 75
  // and not the 76 of a missing path.
  fs::permissions(scratch.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_exec | fs::perms::others_exec);
  record_tests::expectFailure(run({"open", "1", "NEWDAY", "64"}), 75);
  EXPECT_FALSE(fs::exists(scratch / "NEWDAY"));
}

}  // namespace
