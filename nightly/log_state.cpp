/*
 * Turns a LogState into the lines of the state file and back, refusing text that breaks the
 * format. formatState writes; parseState reads the format line, offers each later line to
 * readDayLine and then to readLine, and gathers what they take in one Reading. Once the lines are
 * read, wholeState checks what no single line can show, such as an offset that disagrees with the
 * window. Some lines depend on order: checksum comes before window, and pending before day, which
 * comes before aside. A change to what formatState writes needs the same change in the readers.
 */
#include "log_state.h"

#include <charconv>
#include <sstream>
#include <string_view>

#include "caller_log.h"

namespace {

constexpr std::string_view kFormatLine = "caller-log-split state 2";
constexpr std::string_view kEarlierFormatLine = "caller-log-split state 1";
// Writer and reader share this: a window line with fewer sums must be the last one.
constexpr std::size_t kSumsPerLine = 16;
constexpr auto kRecord = static_cast<std::int64_t>(caller_log::kRecordBytes);
// The longest stretch a pending line may name; readPendingLine refuses a longer one.
constexpr std::int64_t kMaxPendingBytes = caller_log::kMaxRunRecords * kRecord;

std::string toHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The byte must be unsigned: a negative char would index before kDigits. 0xAF gives "af".
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// Lower case only, as toHex and sumText write it, so a value has just one accepted spelling.
bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Two digits make a byte: "0a" gives 10. Empty input gives an empty string, not a refusal, so
// callers check the length themselves.
std::optional<std::string> fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // Checked first because the result of from_chars below is not looked at.
    if (!isHexDigit(hex[i]) || !isHexDigit(hex[i + 1])) return std::nullopt;
    unsigned value = 0;
    std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    bytes += static_cast<char>(value);
  }
  return bytes;
}

// Pads to the eight digits readWindowLine insists on: 0x1f takes two digits, so six zeros go
// before it. Eight digits hold any 32-bit sum.
std::string sumText(std::uint32_t sum) {
  char digits[9];
  auto [end, error] = std::to_chars(digits, digits + 8, sum, 16);
  return std::string(8 - static_cast<std::size_t>(end - digits), '0') + std::string(digits, end);
}

// The whole word must be the number: "12x" stops at the x and fails, and so does a value too large
// for Number. A minus sign passes for signed types, so callers check the range. After a failure
// value may have changed.
template <typename Number>
bool readNumber(std::string_view word, Number& value, int base = 10) {
  if (word.empty()) return false;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  return error == std::errc() && end == word.data() + word.size();
}

// "SECONDS.NANOSECONDS", nine digits after the dot.
bool readTime(std::string_view word, std::timespec& time) {
  const std::size_t dot = word.find('.');
  // Nine digits exactly, so the fraction can be read as a plain count of nanoseconds:
  // "7.000005000" is 7 s and 5000 ns.
  if (dot == std::string_view::npos || word.size() - dot - 1 != 9) return false;
  std::int64_t seconds = 0;
  long nanoseconds = 0;
  // A fraction such as "-12345678" also has nine characters and reads as a number, hence the test
  // for the sign. Seconds may be negative.
  if (!readNumber(word.substr(0, dot), seconds) || !readNumber(word.substr(dot + 1), nanoseconds) ||
      word[dot + 1] == '-') {
    return false;
  }
  time.tv_sec = static_cast<std::time_t>(seconds);
  time.tv_nsec = nanoseconds;
  return true;
}

// The inverse of readTime. It relies on tv_nsec lying in 0 to 999999999, for the padding is nine
// less the number of digits.
std::string timeText(const std::timespec& time) {
  std::string nanoseconds = std::to_string(time.tv_nsec);
  return std::to_string(static_cast<std::int64_t>(time.tv_sec)) + "." +
         std::string(9 - nanoseconds.size(), '0') + nanoseconds;
}

// Two blanks in a row give an empty word between them, so stray blanks change the word count or
// fail as a number instead of passing unseen. The words are views into line, which must outlive
// them.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  if (!line.empty() && line.back() == ' ') words.push_back({});  // a word left empty
  return words;
}

// The lines read so far, to refuse one given twice or out of its place.
struct Reading {
  bool earlier = false;  // a state of the earlier version
  LogState state;
  // Optional, because 0 is a proper offset and could not mark a missing line.
  std::optional<std::int64_t> offset;
  bool checksum = false, seen = false, aside = false;
};

bool readLogLine(const std::vector<std::string_view>& words, Reading& reading) {
  LogState& state = reading.state;
  // The earlier version's line carries one word more, the log's first record in hex. A file
  // already set means a second log line.
  if (state.file || words.size() != (reading.earlier ? 4u : 3u)) return false;
  FileId file;
  if (!readNumber(words[1], file.device) || !readNumber(words[2], file.inode)) return false;
  if (reading.earlier) {
    auto record = fromHex(words[3]);
    if (!record || record->size() != caller_log::kRecordBytes) return false;
    // The log and last lines may come in either order; whichever is first makes the
    // LegacyIdentity.
    if (!state.legacy) state.legacy = LegacyIdentity{};
    state.legacy->firstRecord = *record;
  }
  state.file = file;
  return true;
}

bool readWindowLine(const std::vector<std::string_view>& words, Reading& reading) {
  std::vector<std::uint32_t>& sums = reading.state.split.windowSums;
  // A count that is no multiple of sixteen means the line before was a short one, which ends the
  // window. With 20 sums read, a further window line is refused.
  if (reading.earlier || !reading.checksum || words.size() < 2 || words.size() > kSumsPerLine + 1 ||
      sums.size() % kSumsPerLine != 0) {
    return false;
  }
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::uint32_t sum = 0;
    if (words[i].size() != 8 || !readNumber(words[i], sum, 16)) return false;
    // readNumber would take "0000001F" too; only the lower-case form is allowed.
    for (char c : words[i]) {
      if (!isHexDigit(c)) return false;
    }
    sums.push_back(sum);
  }
  // The limit is tested after the sums are added, which does no harm: a refused line makes
  // parseState drop the whole Reading.
  return sums.size() <= static_cast<std::size_t>(kWindowRecords);
}

bool readPendingLine(const std::vector<std::string_view>& words, Reading& reading) {
  LogState& state = reading.state;
  PendingSplit pending;
  // Start is known to be at least 0 and end to be greater before the two are subtracted, so the
  // length cannot overflow. With records of 64 bytes, "pending 128 320" is three records.
  if (state.pending || words.size() != 3 || !readNumber(words[1], pending.start) ||
      !readNumber(words[2], pending.end) || pending.start < 0 || pending.end <= pending.start ||
      pending.start % kRecord != 0 || pending.end % kRecord != 0 ||
      pending.end - pending.start > kMaxPendingBytes) {
    return false;
  }
  state.pending = pending;
  return true;
}

// One line after the format line into the state; false when it is none of ours.
bool readLine(std::string_view line, Reading& reading) {
  // The first word picks the line's form. A repeated line, or one its version does not have,
  // matches no branch and ends at the last return.
  const std::vector<std::string_view> words = wordsOf(line);
  if (words.empty()) return false;
  LogState& state = reading.state;
  const std::string_view key = words[0];
  if (key == "log") return readLogLine(words, reading);
  if (key == "last" && reading.earlier && words.size() == 2) {
    auto record = fromHex(words[1]);
    if (!record || record->size() != caller_log::kRecordBytes ||
        (state.legacy && !state.legacy->lastRecord.empty())) {
      return false;
    }
    if (!state.legacy) state.legacy = LegacyIdentity{};
    state.legacy->lastRecord = *record;
    return true;
  }
  if (key == "offset" && words.size() == 2 && !reading.offset) {
    std::int64_t offset = 0;
    if (!readNumber(words[1], offset) || offset < 0 || offset % kRecord != 0) return false;
    reading.offset = offset;
    return true;
  }
  if (key == "checksum" && !reading.earlier && words.size() == 3 && !reading.checksum) {
    std::int64_t start = 0;
    auto checksum = LogChecksum::fromText(words[2]);
    if (!readNumber(words[1], start) || start < 0 || start % kRecord != 0 || !checksum) {
      return false;
    }
    state.split.windowStart = start;
    state.split.beforeWindow = *checksum;
    reading.checksum = true;
    return true;
  }
  if (key == "window") return readWindowLine(words, reading);
  if (key == "seen" && !reading.seen) {
    reading.seen = true;
    // The earlier version kept only the length; modified and since stay zero.
    if (reading.earlier) {
      return words.size() == 2 && readNumber(words[1], state.seen.length) && state.seen.length >= 0;
    }
    return words.size() == 4 && readNumber(words[1], state.seen.length) && state.seen.length >= 0 &&
           readTime(words[2], state.seen.modified) && readNumber(words[3], state.seen.since);
  }
  if (key == "pending") return readPendingLine(words, reading);
  // The size goes into state.pending, so the pending line must have come before. -1 stands for a
  // file that was not there.
  if (key == "aside" && !reading.earlier && state.pending && !reading.aside && words.size() == 2) {
    std::int64_t size = 0;
    if (!readNumber(words[1], size) || size < kNoFile) return false;
    state.pending->setAsideSize = size;
    reading.aside = true;
    return true;
  }
  return false;
}

// "day NAME SIZE": a day file's name may hold blanks, so the size is the last
// word. Only a name that DIURNIX makes of a date key is taken: nothing the
// state names can lie outside DAYDIR or be one of the run's own files.
bool readDayLine(std::string_view line, Reading& reading) {
  constexpr std::string_view kKey = "day ";
  // Splitting at the last blank keeps the others in the name: "day A B 640" gives "A B" and 640.
  // For "day 640" that blank is at 3, not past the 4 characters of the key, so a line without a
  // name is refused.
  const std::size_t blank = line.rfind(' ');
  if (!line.starts_with(kKey) || !reading.state.pending || reading.aside || blank <= kKey.size()) {
    return false;
  }
  DayFileSize day{std::string(line.substr(kKey.size(), blank - kKey.size())), 0};
  if (!readNumber(line.substr(blank + 1), day.size) || day.size < kNoFile ||
      !caller_log::isDayFileName(day.name)) {
    return false;
  }
  // Two sizes for one day file would leave open which to go back to.
  for (const DayFileSize& known : reading.state.pending->dayFiles) {
    if (known.name == day.name) return false;
  }
  reading.state.pending->dayFiles.push_back(day);
  return true;
}

// What must hold between the lines once all are read.
StateFault wholeState(const Reading& reading) {
  const LogState& state = reading.state;
  if (!reading.offset || !reading.seen) return StateFault::kLineMissing;
  const std::int64_t offset = *reading.offset;
  if (reading.earlier) {
    // Past offset 0 the log can be known again only by its file and records, so those lines become
    // necessary. At offset 0 they may be absent.
    if (offset > 0 && (!state.legacy || state.legacy->lastRecord.empty() || !state.file)) {
      return StateFault::kLineMissing;
    }
  } else {
    if (offset > 0 && (!state.file || !reading.checksum)) return StateFault::kLineMissing;
    // The same offset is held twice, on its own line and through the checksum and window lines; a
    // difference means they do not belong together.
    if (state.split.offset() != offset) return StateFault::kLinesDisagree;
  }
  if (state.pending && state.pending->start < offset) return StateFault::kLinesDisagree;
  // In today's form a pending split begins just where the finished part ends; the earlier form may
  // also have it begin later.
  if (!reading.earlier && state.pending && state.pending->start != offset) {
    return StateFault::kLinesDisagree;
  }
  return StateFault::kNone;
}

}  // namespace

std::string formatState(const LogState& state) {
  std::ostringstream text;
  if (state.legacy) {
    // Not yet known again in today's form: the earlier version's lines, so
    // that what it knew is not lost should the run end before that.
    const LegacyIdentity& legacy = *state.legacy;
    text << kEarlierFormatLine << '\n';
    if (state.file) {
      text << "log " << state.file->device << ' ' << state.file->inode << ' '
           << toHex(legacy.firstRecord) << '\n';
    }
    if (!legacy.lastRecord.empty()) text << "last " << toHex(legacy.lastRecord) << '\n';
    text << "offset " << legacy.offset << '\n' << "seen " << state.seen.length << '\n';
    if (state.pending) {
      text << "pending " << state.pending->start << ' ' << state.pending->end << '\n';
      for (const DayFileSize& day : state.pending->dayFiles) {
        text << "day " << day.name << ' ' << day.size << '\n';
      }
    }
    return text.str();
  }
  text << kFormatLine << '\n';
  if (state.file) text << "log " << state.file->device << ' ' << state.file->inode << '\n';
  const SplitIdentity& split = state.split;
  text << "offset " << split.offset() << '\n';
  // At offset 0 nothing is split, so there is nothing to sum, and wholeState asks for no checksum
  // line.
  if (split.offset() > 0) {
    text << "checksum " << split.windowStart << ' ' << split.beforeWindow.text() << '\n';
    // The word "window" opens every sixteenth sum's line, and a newline follows the sixteenth or
    // the very last: 20 sums make a line of 16 and one of 4.
    for (std::size_t i = 0; i < split.windowSums.size(); ++i) {
      text << (i % kSumsPerLine == 0 ? "window" : "") << ' ' << sumText(split.windowSums[i])
           << (i % kSumsPerLine == kSumsPerLine - 1 || i + 1 == split.windowSums.size() ? "\n"
                                                                                        : "");
    }
  }
  text << "seen " << state.seen.length << ' ' << timeText(state.seen.modified) << ' '
       << state.seen.since << '\n';
  if (state.pending) {
    text << "pending " << state.pending->start << ' ' << state.pending->end << '\n';
    for (const DayFileSize& day : state.pending->dayFiles) {
      text << "day " << day.name << ' ' << day.size << '\n';
    }
    // Last, because readDayLine refuses day lines once aside has been read.
    if (state.pending->setAsideSize) text << "aside " << *state.pending->setAsideSize << '\n';
  }
  return text.str();
}

ParsedState parseState(const std::string& text) {
  std::istringstream stream(text);
  std::string line;
  int number = 1;
  Reading reading;
  if (!std::getline(stream, line)) return {std::nullopt, number};
  if (line == kEarlierFormatLine) {
    reading.earlier = true;
  } else if (line != kFormatLine) {
    return {std::nullopt, number};
  }
  while (std::getline(stream, line)) {
    ++number;
    // Day lines go first since readLine would cut a name at its blanks. A line that neither takes
    // stops the reading, and number tells which it was.
    if (!readDayLine(line, reading) && !readLine(line, reading)) return {std::nullopt, number};
  }
  // getline hands out an unfinished last line like any other, and "offset 6400" cut to "offset
  // 640" would still read well. The final newline shows that the text is whole.
  if (!text.ends_with('\n')) return {std::nullopt, number};  // cut short
  if (const StateFault fault = wholeState(reading); fault != StateFault::kNone) {
    return {std::nullopt, number, fault};
  }
  if (reading.earlier) {
    if (!reading.state.legacy) reading.state.legacy = LegacyIdentity{};
    reading.state.legacy->offset = *reading.offset;
    // Without legacy, offset() falls back to the split, and the next formatState writes today's
    // form.
    if (*reading.offset == 0) reading.state.legacy.reset();  // nothing split: nothing to know again
  }
  // Look at state before fault: fault keeps its initial kBadLine here too.
  return {reading.state, 0};
}
