// The splitter's command line: a help request, or anything else, which is
// ignored.
#pragma once

#include <span>
#include <string>

// The words after the program name joined by single blanks, with leading
// blanks skipped, cut at a carriage return, "a" to "z" made capitals, and two
// blanks appended.
std::string commandText(std::span<char* const> arguments);

// "?" as first character, or "/H" as first two.
bool isHelpRequest(const std::string& command);

// The help screen below the title; ends the run without touching any file.
[[noreturn]] void showHelp();
