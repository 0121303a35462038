/*
 * Turns a LogState into lines of text and back, and moves that text to and from its file. Reading
 * is strict: parseState tries each line as a day line, then as one of the other kinds, and the
 * first line that fits neither gives up the whole state and yields its number. So readState hands
 * back either a state that passed these checks or an errno value or line number, with a missing
 * file counting as a fresh state. What formatState writes must stay readable by parseState, so a
 * change to one needs the same change in the other.
 */
#include "log_state.h"

#include <charconv>
#include <cstring>
#include <span>
#include <sstream>

#include "failure.h"
#include "file_system.h"

namespace {

constexpr const char* kFormatLine = "caller-log-split state 1";
// A state file is a few lines; a bigger one is no state of ours.
constexpr std::int64_t kMaxStateBytes = 1 << 20;

// Goes through unsigned char so that a byte from 0x80 up does not give a negative index; 0x2a
// becomes "2a".
std::string toHex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::optional<std::string> fromHex(const std::string& hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    // The end is checked too, because from_chars stops without an error at the first character
    // that is no digit: "4g" would otherwise pass as 4.
    if (error != std::errc() || end != hex.data() + i + 2) return std::nullopt;
    bytes += static_cast<char>(value);
  }
  return bytes;
}

template <typename Number>
bool readNumber(const std::string& word, Number& value) {
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be the number: "12x" stops early and a number too large for the type gives
  // an error, and both are refused.
  return !word.empty() && error == std::errc() && end == word.data() + word.size();
}

std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream stream(line);
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// One line after the format line into the state; false when it is none of ours.
bool readLine(const std::vector<std::string>& words, LogState& state) {
  if (words.empty()) return false;
  const std::string& key = words[0];
  // A second log line is refused, as is a second pending line below.
  if (key == "log" && words.size() == 4 && !state.log) {
    LogIdentity identity;
    auto record = fromHex(words[3]);
    if (!readNumber(words[1], identity.device) || !readNumber(words[2], identity.inode) ||
        !record || static_cast<std::int64_t>(record->size()) != 64) {
      return false;
    }
    identity.firstRecord = *record;
    state.log = identity;
    return true;
  }
  if (key == "last" && words.size() == 2) {
    auto record = fromHex(words[1]);
    if (!record || record->size() != 64) return false;
    state.lastRecord = *record;
    return true;
  }
  if (key == "offset" && words.size() == 2) {
    // The offset lies between whole records: 128 passes, 100 does not.
    return readNumber(words[1], state.offset) && state.offset >= 0 && state.offset % 64 == 0;
  }
  if (key == "seen" && words.size() == 2) {
    return readNumber(words[1], state.seen) && state.seen >= 0;
  }
  if (key == "pending" && words.size() == 3 && !state.pending) {
    PendingSplit pending;
    if (!readNumber(words[1], pending.start) || !readNumber(words[2], pending.end) ||
        pending.start < 0 || pending.end < pending.start) {
      return false;
    }
    state.pending = pending;
    return true;
  }
  return false;
}

// "day NAME SIZE": a day file's name may hold blanks, so the size is the last word.
bool readDayLine(const std::string& line, LogState& state) {
  constexpr std::string_view kKey = "day ";
  const std::size_t blank = line.rfind(' ');
  // A day line counts only after its pending line, which holds the list it joins. In "day 12-13-88
  // 640" the last blank is at 12, so the name is the 8 characters from 4 on; in "day 640" it is at
  // 3, which leaves no name, and the line is refused.
  if (!line.starts_with(kKey) || !state.pending || blank <= kKey.size()) return false;
  DayFileSize day{line.substr(kKey.size(), blank - kKey.size()), 0};
  if (!readNumber(line.substr(blank + 1), day.size) || day.size < -1) return false;
  state.pending->dayFiles.push_back(day);
  return true;
}

}  // namespace

// The order matters: the day lines must follow the pending line, or parseState refuses them. Equal
// states give equal text, which saveState relies on to tell whether anything changed.
std::string formatState(const LogState& state) {
  std::ostringstream text;
  text << kFormatLine << '\n';
  if (state.log) {
    text << "log " << state.log->device << ' ' << state.log->inode << ' '
         << toHex(state.log->firstRecord) << '\n';
  }
  if (!state.lastRecord.empty()) text << "last " << toHex(state.lastRecord) << '\n';
  text << "offset " << state.offset << '\n';
  text << "seen " << state.seen << '\n';
  if (state.pending) {
    text << "pending " << state.pending->start << ' ' << state.pending->end << '\n';
    for (const DayFileSize& day : state.pending->dayFiles) {
      text << "day " << day.name << ' ' << day.size << '\n';
    }
  }
  return text.str();
}

ParsedState parseState(const std::string& text) {
  std::istringstream stream(text);
  std::string line;
  int number = 1;
  if (!std::getline(stream, line) || line != kFormatLine) return {std::nullopt, number};
  LogState state;
  while (std::getline(stream, line)) {
    ++number;
    // The day line is tried first and on the raw line, since cutting it into words would lose the
    // blanks inside a name.
    if (!readDayLine(line, state) && !readLine(wordsOf(line), state)) {
      return {std::nullopt, number};
    }
  }
  // A cut can leave a line that still reads well, such as "seen 64" from "seen 640"; only the
  // missing line end shows it.
  if (!text.ends_with('\n')) return {std::nullopt, number};  // cut short
  // Past offset 0 there must be a log and a last record to recognise it by.
  if (state.offset > 0 && (!state.log || state.lastRecord.empty())) return {std::nullopt, number};
  return {state, 0};
}

StateRead readState(const std::string& path) {
  disk::OpenResult opened = disk::openExisting(path, disk::Access::kReadOnly);
  if (failure::isMissing(opened.error)) return {};
  if (opened.error != 0) return {{}, opened.error, 0};
  disk::LengthResult length = disk::fileLength(opened.handle);
  std::string text;
  int error = length.error;
  // Refused before any of it is read into memory, and reported as a wrong first line.
  if (error == 0 && length.length > kMaxStateBytes) {
    disk::closeHandle(opened.handle);
    return {{}, 0, 1};
  }
  if (error == 0) {
    text.resize(static_cast<std::size_t>(length.length));
    auto buffer = std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size());
    disk::TransferResult read = disk::readAt(opened.handle, buffer, 0);
    error = read.error;
    // The read may bring fewer bytes than the length promised; the rest would be zero bytes and
    // spoil the parse.
    if (error == 0) text.resize(static_cast<std::size_t>(read.bytes));
  }
  disk::closeHandle(opened.handle);
  if (error != 0) return {{}, error, 0};
  ParsedState parsed = parseState(text);
  if (!parsed.state) return {{}, 0, parsed.badLine};
  return {*parsed.state, 0, 0, true};
}

int writeState(const std::string& directory, const std::string& path, const LogState& state) {
  const std::string fresh = path + ".new";
  const std::string text = formatState(state);
  disk::OpenResult opened = disk::createEmptied(fresh);
  if (opened.error != 0) return opened.error;
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  int error = disk::writeAt(opened.handle, bytes, 0).error;
  // Forced out before the rename, or a crash could leave the final name on contents that never
  // reached the storage.
  if (error == 0) error = disk::syncHandle(opened.handle);
  const int closed = disk::closeHandle(opened.handle);
  // The handle is closed either way, but an earlier error is the one reported.
  if (error == 0) error = closed;
  if (error == 0) error = disk::renameFile(fresh, path);
  if (error == 0) error = disk::syncDirectory(directory);
  // If only the directory sync failed, the rename has already happened: path holds the new state
  // although an error is returned.
  if (error != 0) disk::removeFile(fresh);
  return error;
}
