// A test-only program that runs the record-file operations named on its
// command line, one after the other, so that a test can watch a real run,
// its failure report on standard output and its exit status.
//
//   open SLOT NAME LENGTH     fields SLOT W1[,W2...]   fit SLOT INDEX TEXT
//   show SLOT INDEX           read SLOT N              write SLOT N
//   count SLOT                close SLOT               delete NAME
//
// A normal end closes everything and exits 0; a failure ends the run the bare
// way (bare_run.h); a misuse of the driver itself exits 120. Output goes straight to the handle,
// unbuffered, so that it stands before any failure report.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bare_run.h"
#include "record_file.h"

namespace {

constexpr int kMisuse = 120;

[[noreturn]] void misuse(std::string_view why) {
  std::fprintf(stderr, "record_driver: %.*s\n", static_cast<int>(why.size()), why.data());
  std::exit(kMisuse);
}

void say(std::string_view text) {
  while (!text.empty()) {
    ssize_t put = ::write(STDOUT_FILENO, text.data(), text.size());
    if (put <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

int number(std::string_view word) {
  int value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc{} || end != word.data() + word.size()) misuse("not a number");
  return value;
}

std::vector<int> widthList(std::string_view word) {
  std::vector<int> widths;
  while (true) {
    std::size_t comma = word.find(',');
    widths.push_back(number(word.substr(0, comma)));
    if (comma == std::string_view::npos) return widths;
    word.remove_prefix(comma + 1);
  }
}

template <std::size_t N>
std::vector<records::Field> define(int slot, const std::vector<int>& widths) {
  int list[N];
  std::copy_n(widths.begin(), N, list);
  std::array<records::Field, N> made = records::defineFields(slot, list);
  return {made.begin(), made.end()};
}

std::vector<records::Field> defineAll(int slot, const std::vector<int>& widths) {
  switch (widths.size()) {
    case 1:
      return define<1>(slot, widths);
    case 2:
      return define<2>(slot, widths);
    case 3:
      return define<3>(slot, widths);
    case 4:
      return define<4>(slot, widths);
    default:
      misuse("one to four widths");
  }
}

// Performs the operations of the command line, then closes everything.
void perform(const std::vector<std::string_view>& words) {
  std::size_t at = 0;
  auto next = [&]() -> std::string_view {
    if (at >= words.size()) misuse("an operation lacks its arguments");
    return words[at++];
  };
  std::map<int, std::vector<records::Field>> fields;
  auto field = [&](int slot, int index) -> const records::Field& {
    auto& list = fields[slot];
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) misuse("no such field");
    return list[static_cast<std::size_t>(index)];
  };

  while (at < words.size()) {
    std::string_view operation = next();
    if (operation == "open") {
      int slot = number(next());
      std::string_view name = next();
      records::open(slot, name, number(next()));
    } else if (operation == "fields") {
      int slot = number(next());
      fields[slot] = defineAll(slot, widthList(next()));
    } else if (operation == "fit") {
      int slot = number(next());
      int index = number(next());
      records::fitText(field(slot, index), next());
    } else if (operation == "show") {
      int slot = number(next());
      say(std::string(records::fieldText(field(slot, number(next())))) + "\n");
    } else if (operation == "read") {
      int slot = number(next());
      records::readRecord(slot, number(next()));
    } else if (operation == "write") {
      int slot = number(next());
      records::writeRecord(slot, number(next()));
    } else if (operation == "count") {
      say("count " + std::to_string(records::recordCount(number(next()))) + "\n");
    } else if (operation == "close") {
      records::close(number(next()));
    } else if (operation == "delete") {
      records::deleteFile(next());
    } else {
      misuse("unknown operation");
    }
  }
  records::closeAll();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  return testing_support::runBare([&] { perform(words); });
}
