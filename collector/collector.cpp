/*
 * Builds one week file by appending the records of seven daily files to it. runCollector drives
 * the run: it works out the dates, takes the directory lock, replaces the week file, then opens,
 * copies and closes one day at a time. The week file stays open in its slot throughout, while the
 * days take turns in the other. copyDayFile reaches both through the two shared fields, so both
 * slots must be open and their fields defined before it is called.
 */
#include "collector.h"

#include <string>

#include "console.h"
#include "date_window.h"
#include "failure.h"
#include "program_frame.h"
#include "record_file.h"

namespace {

constexpr int kWeekSlot = 1;
constexpr int kDaySlot = 2;
constexpr std::string_view kWeekFileName = "HEBDOMAX.DAT";
// The maker's notice on the title's second line is the one that both
// programs show: kMakerNotice (program_frame.h).

records::Field weekRecord;
records::Field dayRecord;

}  // namespace

void openWeekFile() {
  records::open(kWeekSlot, kWeekFileName, records::kRecordLength);
  weekRecord = records::defineFields(kWeekSlot, {records::kRecordLength})[0];
}

void createWeekFileAnew() {
  records::createAnew(kWeekSlot, kWeekFileName, records::kRecordLength);
  weekRecord = records::defineFields(kWeekSlot, {records::kRecordLength})[0];
}

void copyDayFile(std::int16_t count) {
  // The index is wider than count: a 16-bit one could never pass a count of 32767, and the loop
  // would not end.
  for (std::int32_t j = 1; j <= count; ++j) {
    records::readRecord(kDaySlot, j);
    std::string_view text = records::fieldText(dayRecord);
    int target = records::recordCount(kWeekSlot) + 1;
    // Checked before the write, so records already copied stay in the week file when the run ends
    // here.
    if (target > records::kMaxRecords) {
      fatalError(failure::kOverflow, CallSite::current(), {kWeekFileName});
    }
    records::fitText(weekRecord, text);
    records::writeRecord(kWeekSlot, target);
  }
}

void runCollector(const std::string& today) {
  Console& screen = console();
  screen.selectTextMode(0, 0, 0);
  screen.hideKeyLabels();
  screen.clearScreen();
  screen.drawTitleBox();
  screen.locate(2, 6);
  screen.print("HEBDOMAX - Version 1.0 - ");
  screen.print("Process The Callers Log For The Past 7 Days");
  screen.locate(3, 7);
  screen.print(kMakerNotice);
  screen.locate(6, 1);

  const DateWindow window = dateWindowBefore(today);
  screen.printLine("Processing Data For Each Date Selected");
  screen.printLine("");

  noteRootInAnotherUsersDirectory();
  // No split or other collection works in this directory while this one does.
  takeDirectoryLock();
  // The old week file goes, whatever it held; the first open makes sure there is one to delete.
  openWeekFile();
  records::close(kWeekSlot);
  records::deleteFile(kWeekFileName);
  createWeekFileAnew();

  // For 12-14-88 this runs from entry 7, 12-07-88, to entry 1, 12-13-88.
  for (int k = 7; k >= 1; --k) {
    const std::string& date = window.entry(k);
    screen.print("Processing This Date : ");
    screen.printLine(date);
    records::open(kDaySlot, date, records::kRecordLength);
    dayRecord = records::defineFields(kDaySlot, {records::kRecordLength})[0];
    const std::int16_t count = records::recordCount(kDaySlot);
    if (count > 0) copyDayFile(count);
    records::close(kDaySlot);
    // Opening creates a missing day file, so a day without one leaves an empty file to remove.
    if (count == 0) records::deleteFile(date);
  }

  screen.printLine("");
  screen.printLine("");
  // The newest date comes first here: 12-13-88 thru 12-07-88.
  screen.print("The Data From ");
  screen.print(window.entry(1));
  screen.print(" thru ");
  screen.print(window.entry(7));
  screen.printLine(" has been ");
  screen.printLine("collected into the file HEBDOMAX.DAT.");
  screen.printLine("");
  screen.printLine("*** All Done ***");
  screen.printLine("");
  records::closeAll();
  endProgram();
}
