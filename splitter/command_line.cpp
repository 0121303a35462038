/*
 * Makes one line of text from the program's arguments, tells whether it asks for help, and shows
 * the help screen. isHelpRequest expects the text as commandText leaves it, in capitals and
 * without leading blanks.
 */
#include "command_line.h"

#include <array>
#include <string_view>

#include "console.h"
#include "program_frame.h"

namespace {

// Rows 6 to 22 below the title; the three lines of where the program comes
// from are indented by 17 blanks.
constexpr std::array<std::string_view, 17> kHelpLines{
    "Diurnix.EXE is for the use of PCBoard Version 12 and 14 SYSOPs. This program",
    "will divide the CALLER log file into several different files based on the DATE",
    "of each call. For Example: If the date of the caller was 12/13/88 then the log",
    "entries for that caller will be placed in the file '12-13-88'.",
    " ",
    "This program is provided as is, without any warranty, and free of charge.",
    "No fee is asked for it. Its source comes with it: you may read it, change it",
    "and pass it on. The project's README tells of its companion, HEBDOMAX, which",
    "gathers the day files of the past week into one file.",
    " ",
    "                 Caller Log Tools",
    "                 Source and history: the project's own repository",
    "                 Questions and fixes: through that same repository",
    " ",
    "Whoever holds the source holds the latest version; its history in the",
    "project's repository is the list of what changed, so no notices are mailed.",
    " ",
};

}  // namespace

std::string commandText(std::span<char* const> arguments) {
  std::string line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) line += ' ';
    line += arguments[i];
  }
  std::string text;
  std::size_t start = line.find_first_not_of(' ');
  // A line that is empty or all blanks has no start; the loop is then skipped and the result is
  // just the two blanks.
  for (std::size_t i = start == std::string::npos ? line.size() : start; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\r' || c == '\0') break;
    text += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  // The blanks give even an empty command line the two characters that isHelpRequest looks at.
  return text + "  ";
}

bool isHelpRequest(const std::string& command) {
  // Only the beginning counts: "/help" arrives as "/HELP  " and matches, while "X /H  " does not.
  return command[0] == '?' || command.compare(0, 2, "/H") == 0;
}

void showHelp() {
  Console& screen = console();
  // The 17 lines fill rows 6 to 22, and the cursor is then put back on the last, blank one.
  screen.locate(6, 1);
  for (std::string_view line : kHelpLines) screen.printLine(line);
  screen.locate(22, 1);
  endProgram();
}
