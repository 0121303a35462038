/*
 * Carries out written steps on a Console, one string to a step: the first word picks the call, and
 * the rest is either numbers or a text with escapes. modelAfter plays a whole script on a fresh
 * Console, and shownRows turns the result into lines that can be compared with a real screen.
 * Malformed steps throw std::invalid_argument, so a mistyped script does not pass unnoticed.
 */
#include "console_script.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "cp437.h"

namespace console_script {
namespace {

// A blank at the front gives no word, so blanks in a row count as one.
std::vector<std::string_view> words(std::string_view step) {
  std::vector<std::string_view> found;
  while (!step.empty()) {
    std::size_t blank = step.find(' ');
    if (blank != 0) found.push_back(step.substr(0, blank));
    if (blank == std::string_view::npos) break;
    step.remove_prefix(blank + 1);
  }
  return found;
}

int number(std::string_view word) {
  int value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be used up: "12x" parses as 12 but stops before the x, and throws.
  if (error != std::errc{} || end != word.data() + word.size()) {
    throw std::invalid_argument("not a number: " + std::string(word));
  }
  return value;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw std::invalid_argument("bad \\x escape");
}

}  // namespace

std::string decodeText(std::string_view text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\') {
      bytes += text[at];
    } else if (at + 1 < text.size() && text[at + 1] == '\\') {
      bytes += '\\';
      ++at;
    } else if (at + 3 < text.size() && text[at + 1] == 'x') {
      // Exactly two hex digits are read: \x1B gives 1 * 16 + 11 = 27.
      bytes += static_cast<char>(hexDigit(text[at + 2]) * 16 + hexDigit(text[at + 3]));
      at += 3;
    } else {
      throw std::invalid_argument("bad escape in " + std::string(text));
    }
  }
  return bytes;
}

// Length and letter both vary with the number, so that a misplaced line shows. Record 10 ends in
// 70 % 50 = 20 letters k, and record 50 in none.
std::string numberedLine(int number) {
  std::string text = "Record " + std::to_string(number) + " ";
  text.append(static_cast<std::size_t>((number * 7) % 50), static_cast<char>('a' + number % 26));
  return text;
}

bool perform(Console& console, std::string_view step) {
  const std::vector<std::string_view> word = words(step);
  if (word.empty()) throw std::invalid_argument("empty step");
  const std::string_view name = word[0];
  auto argument = [&](std::size_t index) {
    if (index >= word.size()) throw std::invalid_argument("missing argument: " + std::string(step));
    return number(word[index]);
  };
  // The text is everything after the first blank, blanks included.
  auto text = [&] {
    std::size_t blank = step.find(' ');
    return decodeText(blank == std::string_view::npos ? "" : step.substr(blank + 1));
  };
  if (name == "clear") {
    console.clearScreen();
  } else if (name == "hide") {
    console.hideKeyLabels();
  } else if (name == "title") {
    console.drawTitleBox();
  } else if (name == "reset") {
    console.resetScrollWindow();
  } else if (name == "restore") {
    console.restoreConsole();
  } else if (name == "locate") {
    console.locate(argument(1), argument(2));
  } else if (name == "window") {
    console.setScrollWindow(argument(1), argument(2));
  } else if (name == "mode") {
    console.selectTextMode(argument(1), argument(2), argument(3));
  } else if (name == "print") {
    console.print(text());
  } else if (name == "line") {
    console.printLine(text());
  } else if (name == "lines") {
    const int last = argument(2);
    for (int n = argument(1); n <= last; ++n) console.printLine(numberedLine(n));
  } else {
    // An unknown name is no error here; the caller learns of it from the result and may handle the
    // step itself.
    return false;
  }
  return true;
}

Console modelAfter(const std::vector<std::string>& steps) {
  Console model;
  for (const std::string& step : steps) {
    // Either step ends the script and later ones are not played; only "end" restores the console,
    // while a failure leaves the screen as it was.
    if (step == "end" || step.starts_with("fail")) {
      if (step == "end") model.restoreConsole();
      break;
    }
    perform(model, step);
  }
  return model;
}

std::vector<std::string> shownRows(const Console& model, int rows, int columns) {
  std::vector<std::string> shown(static_cast<std::size_t>(rows));
  // Cells are numbered from 1. Rows asked for beyond the model's height stay empty strings, and
  // trailing blanks are cut from the others.
  for (int row = 1; row <= std::min(rows, Console::kRows); ++row) {
    std::string& line = shown[static_cast<std::size_t>(row - 1)];
    for (int column = 1; column <= std::min(columns, Console::kColumns); ++column) {
      line += cp437::utf8(model.cell(row, column).code);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
  }
  return shown;
}

}  // namespace console_script
