// The nightly promise where real machines take it: a log emptied in place
// and written anew, copied with its day directory, cut back by a power cut
// and written on; entries the board never finished; a clock that is wrong.
// Every entry the board finished lands in its day file exactly once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "fake_clock.h"
#include "nightly_test_support.h"

namespace nightly_tests {
namespace {

namespace fs = std::filesystem;
using testing_support::Files;
using testing_support::readFile;
using testing_support::writeFile;

// The day files of several logs split one after the other.
Files allOf(const std::vector<std::string>& logs) {
  Files files;
  for (const std::string& log : logs) {
    // A date found in several logs gets its bytes joined in the order the logs are given, as a day
    // file that is only appended to would hold them. A name met for the first time starts from an
    // empty string.
    for (const auto& [name, bytes] : expectedDayFiles(log)) files[name] += bytes;
  }
  return files;
}

// Writes the bytes over the file's own, in place: its inode stays.
void rewriteInPlace(const fs::path& path, const std::string& bytes) {
  writeFile(path, bytes);
}

int linesIn(const std::string& errors) {
  // Counts newlines, not text: empty errors give 0, and a last message without its newline would
  // not be counted.
  return static_cast<int>(std::count(errors.begin(), errors.end(), '\n'));
}

// The hardest replacement to notice: the inode is the same, the log has not shrunk, and the
// records at both ends of the split part read as before. Only the bytes between them tell that the
// log is another one.
TEST(Field, ALogEmptiedInPlaceAndWrittenAnewAlikeNearTheOffsetIsSplitWhole) {
  Night night;
  const std::string old = smallLog(30, 51);
  writeFile(night.log, old);
  ASSERT_EQ(night.split().exitStatus, 0);

  // A new log, longer, whose first record and whose record before the old
  // offset read exactly as the old log's did.
  std::string fresh = smallLog(60, 52);
  // Were the new log shorter, its size alone would give it away, and the second replace below
  // could start past its end and throw.
  ASSERT_GT(fresh.size(), old.size());
  fresh.replace(0, 64, old.substr(0, 64));
  // Both replacements put 64 bytes in the place of 64, one whole record, so the size and the
  // record boundaries of the new log stay as they were.
  fresh.replace(old.size() - 64, 64, old.substr(old.size() - 64, 64));
  rewriteInPlace(night.log, fresh);
  auto result = night.split();
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "caller-log-split: " + night.log.string() +
                               ": is another log than the one split last time; the log is split "
                               "from its start now\n");
  // The old log's entries stay in the day files and the new log's follow them, so the order old,
  // fresh matters where both have the same date.
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), allOf({old, fresh})));
}

TEST(Field, ALogCopiedWithItsDayDirectoryGoesOnFromTheOffset) {
  Night night;
  const std::string log = smallLog(40, 53);
  // Half the size may fall inside an entry. Going back to the last separator before it makes the
  // first part end where an entry ends, so the first run has only whole entries to take.
  const std::size_t half = lastSeparator(log.substr(0, log.size() / 2));
  writeFile(night.log, log.substr(0, half));
  ASSERT_EQ(night.split().exitStatus, 0);

  // Both copied elsewhere, as a backup put back or a new disk: new inodes.
  const fs::path board = night.scratch / "restored-board", days = night.scratch / "restored-days";
  // The targets must not exist yet, or cp would put its copy inside them. The day directory is
  // copied whole, so the split's own state goes along with the day files.
  ASSERT_EQ(
      testing_support::runChild({"cp", "-a", night.board.string(), board.string()}).exitStatus, 0);
  ASSERT_EQ(testing_support::runChild({"cp", "-a", night.days.string(), days.string()}).exitStatus,
            0);
  writeFile(board / "CALLER", log);  // the board writes on there
  // Runs the program directly, because night.split() works on the log and day directory of the
  // night, not on the restored ones.
  auto split = [&] {
    return testing_support::runChild({"env", std::string("DIURNIX=") + DIURNIX_PATH, splitProgram(),
                                      "--settle=0", (board / "CALLER").string(), days.string()});
  };
  auto result = split();
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "caller-log-split: " + (board / "CALLER").string() +
                               ": is another file than the one split last time, but its first " +
                               std::to_string(half) +
                               " bytes are the bytes split: the log was moved or copied, and is "
                               "taken as the same log; it is split on from there\n");
  Files split1 = testing_support::filesIn(days);
  // The state and lock files lie among the day files but come from no log entry, so they are taken
  // out before the comparison.
  split1.erase(kStateName);
  split1.erase(kLockName);
  EXPECT_TRUE(sameDayFiles(split1, expectedDayFiles(log)));

  result = split();  // the next night knows the new file
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.errors, "");
}

TEST(Field, ALogCutBackByAPowerCutAndWrittenOnSplitsNothingTwice) {
  Night night;
  const std::string log = smallLog(40, 54);
  writeFile(night.log, log);
  ASSERT_EQ(night.split().exitStatus, 0);

  // The power cut took the last three entries back; the board, started
  // again, writes new visits from there.
  std::string cut = log;
  // Each pass drops one entry: the last separator is where the last entry starts, and the next
  // pass looks at the text already shortened.
  for (int i = 0; i < 3; ++i) cut.resize(lastSeparator(cut));
  const std::string more = smallLog(6, 55);
  std::string restarted = cut + more;
  rewriteInPlace(night.log, cut);
  auto result = night.split();
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  // A log shorter than its offset is told in one line and is no failure: the exit status stays 0.
  EXPECT_EQ(linesIn(result.errors), 1) << result.errors;
  EXPECT_NE(result.errors.find("holds only its first " + std::to_string(cut.size()) +
                               " bytes of the " + std::to_string(log.size()) + " already split"),
            std::string::npos)
      << result.errors;
  // The three entries the log lost were split before the cut, so the day files still hold them and
  // are compared with the full log.
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));

  rewriteInPlace(night.log, restarted);
  result = night.split();
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  // The run before has already taken the shorter end as the place to go on from, so the new visits
  // are plain growth and nothing is told.
  EXPECT_EQ(result.errors, "");
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), allOf({log, more})));
}

// Here no run sees the log while it is short. By the next split it is longer than the offset
// again, so size shows nothing. Going on from the old offset would lose the start of the new
// visits, and starting from byte 0 would split the kept entries twice.
TEST(Field, ALogCutBackAndWrittenOnPastTheOffsetSplitsNothingTwice) {
  Night night;
  const std::string log = smallLog(40, 56);
  writeFile(night.log, log);
  ASSERT_EQ(night.split().exitStatus, 0);
  std::string cut = log;
  for (int i = 0; i < 2; ++i) cut.resize(lastSeparator(cut));
  const std::string more = smallLog(30, 57);
  rewriteInPlace(night.log, cut + more);
  ASSERT_GT(cut.size() + more.size(), log.size());
  auto result = night.split();
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(linesIn(result.errors), 1) << result.errors;
  // The whole old log is expected, not the cut one: the two entries taken back had landed already,
  // and the new visits follow them once.
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), allOf({log, more})));
}

TEST(Field, ASeparatorWithoutItsDateRecordIsSetAsideAndTheNightGoesOn) {
  Night night;
  const std::string before = entry("12-13-88") + entry("12-14-88", 5);
  const std::string lone = testing_support::logRecord("*************** node 2");
  // The same date stands on both sides of the lone separator, so the day file 12-14-88 must get 5
  // records from before it and 3 from after it.
  const std::string after = entry("12-14-88") + entry("12-15-88", 4);
  writeFile(night.log, before + lone + after);
  auto result = night.split();
  // Status 9 tells that something was set aside. It does not stop the run: the entries behind the
  // piece are split in the same night.
  EXPECT_EQ(result.exitStatus, 9) << result.errors;
  const std::string setAside = (night.days / "caller-log-split.set-aside").string();
  EXPECT_EQ(result.errors, "caller-log-split: " + night.log.string() + ": the separator at byte " +
                               std::to_string(before.size()) +
                               " (64 bytes) has no date record after it, an entry the board did "
                               "not finish; set aside in " +
                               setAside +
                               "; mend it there and split it by hand with DIURNIX if it is "
                               "wanted; later runs do not tell it again\n");
  Files expected = allOf({before, after});
  // night.dayFiles() includes the file of set-aside pieces, so it has to be expected too, with the
  // bytes of the piece and nothing added.
  expected["caller-log-split.set-aside"] = lone;
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expected));

  // The next night goes on, and tells it no more.
  const std::string next = entry("12-16-88");
  writeFile(night.log, before + lone + after + next);
  result = night.split();
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  expected = allOf({before, after, next});
  // Still one copy: the offset has passed the piece, so a later run does not set it aside again.
  expected["caller-log-split.set-aside"] = lone;
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expected));
}

TEST(Field, AnEntryWhoseDateNamesNoFileIsSetAsideWithItsKey) {
  Night night;
  const std::string good = entry("12-13-88");
  const std::string bad = entry("12/13/88", 4);
  // The good entry has 3 records of 64 bytes, so the bad one starts at byte 192 and its 4 records
  // make 256 bytes. The same good entry behind it shows that the split goes on, and gives the 2
  // entries, 6 records and 1 day file told below.
  writeFile(night.log, good + bad + good);
  auto result = night.split({"-v", "--settle=0"});
  EXPECT_EQ(result.exitStatus, 9) << result.errors;
  EXPECT_NE(result.errors.find(": the entry at byte 192 (256 bytes) has the date key \"12/13/88\", "
                               "which names no day file (DIURNIX would end with Bad file name); "
                               "set aside in "),
            std::string::npos)
      << result.errors;
  EXPECT_EQ(result.output,
            "caller-log-split: split 2 entries (6 records) into 1 day file, set aside 1 piece\n");
  EXPECT_EQ(readFile(night.days / "12-13-88"), expectedDayFiles(good + good)["12-13-88"]);
  EXPECT_EQ(readFile(night.days / "caller-log-split.set-aside"), bad);
}

TEST(Field, RecordsThatGoOnAnEntrySplitAlreadyAreToldAndKept) {
  Night night;
  const std::string first = entry("12-13-88");
  writeFile(night.log, first);
  ASSERT_EQ(night.split().exitStatus, 0);  // its last entry taken as settled
  // Without a separator of their own these records belong to the entry before them. That entry has
  // left for its day file, so they are not added there but kept aside, and the entry after them is
  // split as usual.
  const std::string late = testing_support::logRecords({"late record 1", "late record 2"});
  const std::string next = entry("12-14-88");
  writeFile(night.log, first + late + next);
  auto result = night.split();
  EXPECT_EQ(result.exitStatus, 9);
  EXPECT_NE(result.errors.find(": 2 records at byte 192 (128 bytes) go on the entry before them, "
                               "which was split already; set aside in "),
            std::string::npos)
      << result.errors;
  EXPECT_EQ(readFile(night.days / "caller-log-split.set-aside"), late);
  Files expected = allOf({first, next});
  expected["caller-log-split.set-aside"] = late;
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expected));
}

// Sets the file's change time relative to the real clock; a positive value lies ahead. Call it
// after writing the file, since a write sets the time anew.
void changedAt(const fs::path& file, std::chrono::seconds fromNow) {
  fs::last_write_time(file, fs::file_time_type::clock::now() + fromNow);
}

// With no settling time to wait for, the log's time does not matter: the last entry is taken at
// once and the clock is not mentioned.
TEST(Settling, SettleZeroTakesEverythingThoughTheLogsTimeLiesAhead) {
  Night night;
  const std::string log = smallLog(5, 58);
  writeFile(night.log, log);
  changedAt(night.log, std::chrono::hours(2));
  auto result = night.split({"--settle=0"});
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

TEST(Settling, ALogTimeAheadOfTheClockIsToldAndItsLastEntryTakenOnceFoundUnchanged) {
  Night night;
  const std::string log = smallLog(5, 59);
  // The start of the last entry, which is where the offset must stay as long as that entry waits.
  const std::size_t last = lastSeparator(log);
  writeFile(night.log, log);
  changedAt(night.log, std::chrono::hours(2));
  // The clock of each run as it is now and moved on; the log's time real.
  auto at = [&](const std::string& clock) {
    // NO_FAKE_STAT keeps the faked clock from shifting file times too; otherwise the log would
    // stay two hours ahead however far the clock is moved on.
    return night.split({"-v"}, {std::string("LD_PRELOAD=") + FAKE_CLOCK_PRELOAD,
                                "FAKETIME=" + clock, "NO_FAKE_STAT=1"});
  };
  auto result = at("+0");
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_NE(result.errors.find(": its last change ("), std::string::npos) << result.errors;
  EXPECT_NE(result.errors.find("lies ahead of this machine's clock"), std::string::npos);
  EXPECT_EQ(linesIn(result.errors), 1);
  EXPECT_NE(result.output.find("wait until the log has been still for the settling time"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(static_cast<std::size_t>(night.splitOffset()), last);

  // Half an hour on, unchanged: not yet. An hour and a half on: taken,
  // though the log's time still lies ahead.
  result = at("+1800");
  EXPECT_EQ(static_cast<std::size_t>(night.splitOffset()), last);
  // The log's time is 7200 seconds ahead, so at +5400 it still lies 1800 seconds in the future.
  // The entry is taken because the log was found unchanged since the first run, not because its
  // time has passed.
  result = at("+5400");
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(static_cast<std::size_t>(night.splitOffset()), log.size());
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

TEST(Settling, AClockMovedBackADayAndOnAYearLosesNothing) {
  Night night;
  const std::string log = smallLog(30, 60);
  std::string written;
  auto at = [&](const std::string& clock) {
    auto result = night.split({}, {std::string("LD_PRELOAD=") + FAKE_CLOCK_PRELOAD,
                                   "FAKETIME=" + clock, "NO_FAKE_STAT=1"});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
  };
  // The board writes a third of the log a night, the clock jumping between.
  const std::vector<std::string> clocks{"+0", "-86400", "+31536000", "-86400", "+0"};
  for (std::size_t night_ = 0; night_ < clocks.size(); ++night_) {
    // Rounded down to whole records and capped at the log's size. For 6400 bytes the nights reach
    // 2112, 4224 and 6400; the last two nights write the full log again. A cut may still fall
    // inside an entry.
    const std::size_t upTo = std::min(log.size(), (night_ + 1) * log.size() / 3 / 64 * 64);
    written = log.substr(0, upTo);
    writeFile(night.log, written);
    at(clocks[night_]);
    const auto offset = static_cast<std::size_t>(night.splitOffset());
    ASSERT_LE(offset, written.size());
    // The last entry may be waiting, so the day files are held against the part up to the offset
    // only: nothing before it missing, nothing behind it there yet.
    EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(written.substr(0, offset))))
        << "night " << night_;
  }
  // Each night's write made the log look freshly changed. Moving its time back two hours lets the
  // final run, by the true clock, find it still long enough to take the rest.
  fs::last_write_time(night.log, fs::last_write_time(night.log) - std::chrono::hours(2));
  at("+0");
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

TEST(Verbose, SaysWhatWaitsAndWhy) {
  Night night;
  const std::string log = entry("12-13-88") + entry("12-14-88", 4);
  // The log ends 20 bytes into a record, at byte 468. That piece could still belong to the second
  // entry, so its 4 records from byte 192 wait with it.
  writeFile(night.log, log + testing_support::logRecord("*****").substr(0, 20));
  auto result = night.split({"-v"});
  EXPECT_EQ(result.output,
            "caller-log-split: split 1 entry (3 records) into 1 day file; 4 records from byte 192 "
            "wait: the log ends in a piece of a record, still being written\n");
  writeFile(night.log, log + testing_support::logRecord("*****"));
  // The finished separator closes the second entry, which can now be split. The separator itself,
  // 7 records in at byte 448, is the log's end and so waits for its date even with no settling
  // time, whereas one followed by another entry is set aside.
  result = night.split({"-v", "--settle=0"});
  EXPECT_EQ(result.output,
            "caller-log-split: split 1 entry (4 records) into 1 day file; the separator at byte "
            "448 waits for its date record\n");
  result = night.split({"-v", "--settle=0"});
  EXPECT_EQ(result.output,
            "caller-log-split: nothing new to split; the separator at byte 448 waits for its date "
            "record\n");
}

TEST(Diurnix, AnEndThatIsNoneOfItsFailureCodesIsStatusOne) {
  Night night;
  const std::string log = smallLog(3, 61);
  writeFile(night.log, log);
  const fs::path wrapper = night.scratch / "wrapped-DIURNIX";
  writeFile(wrapper, "#!/bin/sh\nexit 127\n");
  // The script must be executable, or it would fail to start instead of ending with 127.
  fs::permissions(wrapper, fs::perms::owner_all);
  auto result = night.split({"--settle=0"}, {"DIURNIX=" + wrapper.string()});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.errors, "caller-log-split: " + wrapper.string() +
                               ": ended with exit status 127, which is none of DIURNIX's failure "
                               "codes (127: it, or a library it needs, could not be loaded); run "
                               "it by hand to see why (DIURNIX '?' shows its help screen); bytes 0 "
                               "to " +
                               std::to_string(log.size()) +
                               " of the log are split again on the next run, once the cause is "
                               "mended\n");
  // The failed run leaves no day file and does not move on in the log, so the plain run below,
  // without the wrapper, splits everything from byte 0.
  EXPECT_TRUE(night.dayFiles().empty());
  EXPECT_EQ(night.split().exitStatus, 0);
  EXPECT_TRUE(sameDayFiles(night.dayFiles(), expectedDayFiles(log)));
}

}  // namespace
}  // namespace nightly_tests
