#include "splitter.h"

#include <cstdint>
#include <string>

#include "caller_log.h"
#include "command_line.h"
#include "console.h"
#include "failure.h"
#include "failure_report.h"
#include "program_frame.h"
#include "record_file.h"
#include "version.h"

namespace {

static_assert(records::kRecordLength == caller_log::kRecordBytes);

constexpr int kLogSlot = 1;
constexpr int kDaySlot = 2;
// The maker's notice on the title's second line is the one that both
// programs show: kMakerNotice (program_frame.h).

// The run-wide values of the split.
struct SplitRun {
  std::string versionText;
  std::int32_t logRecordNumber = 0;  // last record read or tried; reaches count + 1
  std::int16_t logRecordCount = 0;
  std::string lineEndText;
  // The last record read: a view of the log's record buffer, good until the next read.
  std::string_view currentRecordText;
  std::string separatorText;  // kept across the read of its date record
  std::string_view dateRecordText;
  std::string_view dateKey;  // in the date record's text, until the next read
  std::int16_t nextDayRecord = 0;
  records::Field logText, logTerminator, dayText, dayTerminator;
  // The log's text field in its slot's buffer, which every read refills; the
  // log stays open for the whole split.
  std::string_view logTextView;
};

SplitRun run;

// A log looked up where the board keeps none (or in small letters) splits
// nothing; say so where a sysop looks.
void noteMissingLog() {
  noteOnStandardError(
      "CALLER not found in " + records::workingDirectory() + "; created it empty, nothing split",
      journal::Priority::kNotice);
}

// Reads the next log record; into views its text in the log's record buffer
// until the next read. False when the log is exhausted.
bool readNextLogRecord(std::string_view& into) {
  ++run.logRecordNumber;
  if (run.logRecordNumber > run.logRecordCount) return false;
  records::readRecord(kLogSlot, run.logRecordNumber);
  into = run.logTextView;
  return true;
}

void openDayFile() {
  if (caller_log::leadsOutOfItsDirectory(run.dateKey)) {
    // A key names a file in the current directory and nowhere else.
    fatalError(failure::kBadFileName, CallSite::current(), {run.dateKey});
  }
  records::open(kDaySlot, run.dateKey, records::kRecordLength);
  auto [text, terminator] = records::defineFields(kDaySlot, {kTextWidth, kTerminatorWidth});
  run.dayText = text;
  run.dayTerminator = terminator;
  // Only the text changes from record to record: the terminator stays in the
  // slot's buffer for every record written while the file is open.
  records::fitText(run.dayTerminator, run.lineEndText);
  int next = records::recordCount(kDaySlot) + 1;
  if (next > records::kMaxRecords) {
    fatalError(failure::kOverflow, CallSite::current(), {run.dateKey});
  }
  run.nextDayRecord = static_cast<std::int16_t>(next);
}

void appendToDayFile(std::string_view text) {
  records::fitText(run.dayText, text);
  records::writeRecord(kDaySlot, run.nextDayRecord);
  // 16 bits: past 32767 the number turns negative and the next write refuses it.
  run.nextDayRecord = static_cast<std::int16_t>(run.nextDayRecord + 1);
}

}  // namespace

void runSplitter(std::span<char* const> arguments) {
  Console& screen = console();
  screen.clearScreen();
  screen.hideKeyLabels();
  run.versionText = kVersion;
  showTitle();
  if (isHelpRequest(commandText(arguments))) showHelp();
  screen.locate(5, 1);
  screen.setScrollWindow(5, 24);
  splitLog();
}

void showTitle() {
  Console& screen = console();
  screen.drawTitleBox();
  screen.locate(2, 8);
  screen.print("DIURNIX - Version ");
  screen.print(run.versionText);
  screen.print(" - ");
  screen.print("Divide PCBoard Caller Log Into Days");
  screen.locate(3, 9);
  screen.print(kMakerNotice);
}

void splitLog() {
  Console& screen = console();
  noteRootInAnotherUsersDirectory();
  // No other split or collection works in this directory while this one does.
  takeDirectoryLock();
  records::open(kLogSlot, caller_log::kLogName, records::kRecordLength);
  if (records::slotFile(kLogSlot)->created) noteMissingLog();
  auto [text, terminator] = records::defineFields(kLogSlot, {kTextWidth, kTerminatorWidth});
  run.logText = text;
  run.logTerminator = terminator;
  run.logTextView = records::fieldText(run.logText);
  run.logRecordNumber = 0;
  run.logRecordCount = records::recordCount(kLogSlot);
  run.lineEndText = "\r\n";

  // Seek the first separator; the records before it belong to no entry.
  do {
    if (!readNextLogRecord(run.currentRecordText)) showClosing();
  } while (!caller_log::isSeparator(run.currentRecordText));

  for (;;) {
    // An entry: its separator, its date record, then the records up to the next separator.
    run.separatorText = run.currentRecordText;
    if (!readNextLogRecord(run.dateRecordText)) showClosing();
    run.dateKey = caller_log::dateKeyOf(run.dateRecordText);
    openDayFile();
    screen.printLine(run.separatorText);
    screen.printLine(run.dateRecordText);
    appendToDayFile(run.separatorText);
    appendToDayFile(run.dateRecordText);
    for (;;) {
      if (!readNextLogRecord(run.currentRecordText)) showClosing();
      if (caller_log::isSeparator(run.currentRecordText)) break;
      screen.printLine(run.currentRecordText);
      appendToDayFile(run.currentRecordText);
    }
    records::close(kDaySlot);
  }
}

void showClosing() {
  Console& screen = console();
  screen.resetScrollWindow();
  screen.clearScreen();
  showTitle();
  screen.locate(5, 1);
  screen.printLine("Thank You For Using Diurnix!");
  screen.printLine("");
  screen.printLine("");
  records::closeAll();
  endProgram();
}
