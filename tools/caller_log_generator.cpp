/*
 * Builds a synthetic log in memory from a single seeded random stream. Options are checked first
 * and the preamble is written; then all visits are planned with a date, a minute and a record
 * count, and only after that are their entries written. Planning ahead is what lets an exact
 * record total be met. Preamble and entries go through one writer, which pads, damages and
 * terminates each record. Planner and writer share the generator, so adding, dropping or
 * reordering a draw can change everything after it for a given seed.
 */
#include "caller_log_generator.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace caller_log {
namespace {

constexpr std::size_t kTextWidth = 62;
constexpr int kMinutesPerDay = 24 * 60;
constexpr int kEntryFrame = 2;  // separator and date record
// Junk never touches columns 0 to 8, so a damaged record keeps its clock, as in "(10:42) ", and
// the first letter after it.
constexpr std::size_t kFirstJunkColumn = 9;

// splitmix64: small, fast, and the same sequence everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number from 0 to bound - 1.
  int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }
  // A chance of 0 never holds and one of 100 or more always does, but a number is drawn in either
  // case.
  bool percent(int chance) { return below(100) < chance; }
  template <typename T, std::size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[static_cast<std::size_t>(below(static_cast<int>(N)))];
  }

 private:
  std::uint64_t state_;
};

constexpr std::array<std::string_view, 6> kPreamble{
    "Log reset by sysop",
    "Board started, 4 nodes",
    "Waiting for caller",
    "(00:05) Nightly event: message base packed",
    "(00:12) Nightly event: file list rebuilt",
    "Node 1 up at 2400 bps",
};
constexpr std::array<std::string_view, 15> kFirstNames{
    "ALEX", "ROBIN", "SAM", "JORDAN", "CASEY", "MORGAN", "TAYLOR", "JAMIE",
    "DANA", "LEE",   "KIM", "PAT",    "CHRIS", "TERRY",  "DREW",
};
constexpr std::array<std::string_view, 12> kLastNames{
    "MILLBROOK",  "STONEFIELD", "ASHGROVE",   "FERNDALE",  "OAKRIDGE", "BRIGHTWATER",
    "COPPERWOOD", "GREYMOOR",   "LINDENHALL", "MARSHBANK", "QUILLBY",  "WESTERLAKE",
};
constexpr std::array<std::string_view, 8> kTowns{
    "HARBOR TOWN", "MILL CREEK", "NORTH FIELD", "LAKESIDE",
    "PINE HILL",   "RIVERBEND",  "EAST VALLEY", "OLD QUARRY",
};
constexpr std::array<std::string_view, 6> kConferences{
    "Main Board", "Programming", "Games", "Hardware", "Trading Post", "Astronomy",
};
constexpr std::array<std::string_view, 14> kFiles{
    "SKYMAP21.ZIP", "TIDECALC.ARC", "CHESSNOT.LZH", "GARDEN.ZIP",   "BASICLIB.ARC",
    "PRIMES.ZIP",   "WEATHER3.ZIP", "FONTPACK.ARC", "STARWEB.LZH",  "RECIPES.TXT",
    "TERMUTIL.ZIP", "MAZEGAME.ARC", "LOANCALC.ZIP", "BIRDLIST.TXT",
};
constexpr std::array<std::string_view, 4> kDoors{"TRIVIA", "STARTREK", "WORDHUNT", "CHECKERS"};
constexpr std::array<std::string_view, 5> kSearches{"MODEM", "CHESS", "PRINTER", "TIDE", "FONT"};
constexpr std::array<char, 4> kProtocols{'X', 'Y', 'Z', 'G'};
constexpr std::array<int, 4> kSpeeds{300, 1200, 2400, 9600};
// The lengths are given because the pair of NUL bytes would otherwise count as an empty string and
// leave its record two bytes short.
constexpr std::array<std::string_view, 6> kOddTerminators{
    std::string_view("\n ", 2), std::string_view("\r\r", 2), std::string_view("\n\r", 2),
    std::string_view("  ", 2),  std::string_view("\0\0", 2), std::string_view("\x1a\x1a", 2),
};

// Takes only what printf takes, so table entries are passed as data(); that works because each one
// views a whole literal, which ends in NUL. Text beyond 127 characters is cut.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

// Days in a month; a two-digit year divisible by 4 is a leap year (1900 never
// occurs, 2000 was one).
int daysIn(int month, int year) {
  constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, since it serves as an index here.
  return month == 2 && year % 4 == 0 ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

struct Date {
  int month, day, year;
};

Date parseDate(const std::string& key) {
  auto digits = [&](std::size_t at) {
    if (key[at] < '0' || key[at] > '9' || key[at + 1] < '0' || key[at + 1] > '9') return -1;
    return (key[at] - '0') * 10 + (key[at + 1] - '0');
  };
  // The length is checked before digits() reads fixed positions of the key.
  if (key.size() != 8 || key[2] != '-' || key[5] != '-') {
    throw std::invalid_argument("a date is MM-DD-YY: " + key);
  }
  Date date{digits(0), digits(3), digits(6)};
  // A part that is not two digits has become -1 and fails here. The month is tested before daysIn
  // uses it.
  if (date.month < 1 || date.month > 12 || date.year < 0 || date.day < 1 ||
      date.day > daysIn(date.month, date.year)) {
    throw std::invalid_argument("no such date: " + key);
  }
  return date;
}

// A visit: who called, and how many records its entry has.
struct Visit {
  int dateIndex = 0;
  int minute = 0;
  int records = 0;
  bool passwordFailure = false;
};

// Gathers the records into one string. It keeps references to the options and the generator, so
// both must outlive it.
class LogWriter {
 public:
  LogWriter(const LogOptions& options, Random& random) : options_(options), random_(random) {}

  void record(std::string text, bool mayHoldJunk) {
    // Cuts long text as well as padding short text, so that each record has the same width
    // whatever the caller passes.
    text.resize(kTextWidth, ' ');
    if (mayHoldJunk && random_.percent(options_.junkPercent)) {
      // One to six bytes are overwritten; the same column may be hit twice, so fewer may differ in
      // the end.
      for (int i = 0, n = 1 + random_.below(6); i < n; ++i) {
        std::size_t column = kFirstJunkColumn +
                             static_cast<std::size_t>(random_.below(kTextWidth - kFirstJunkColumn));
        text[column] = static_cast<char>(random_.below(256));
      }
    }
    log_ += text;
    log_ += random_.percent(options_.oddTerminatorPercent) ? random_.pick(kOddTerminators)
                                                           : std::string_view("\r\n");
  }

  // Direct access, for appending a partial record without padding or terminator and for moving the
  // finished log out.
  std::string& bytes() { return log_; }

 private:
  const LogOptions& options_;
  Random& random_;
  std::string log_;
};

// Visits start at 22:59 at the latest, but their activities add minutes; a time past midnight is
// shown as 23:59, so the clock never runs backwards within a visit.
std::string clock(int minute) {
  minute = std::min(minute, kMinutesPerDay - 1);
  return format("(%02d:%02d)", minute / 60, minute % 60);
}

// Moves the caller's minute on by 1 to 5 before using it, so the next record of the visit
// continues from there.
std::string activity(Random& random, int& minute) {
  minute += 1 + random.below(5);
  const std::string at = clock(minute) + " ";
  switch (random.below(10)) {
    case 0: {
      int conference = random.below(static_cast<int>(kConferences.size()));
      return at + format("Opened Conference %d (%s)", conference,
                         kConferences[static_cast<std::size_t>(conference)].data());
    }
    case 1: {
      int first = 1000 + random.below(4000);
      return at + format("Read messages %d-%d", first, first + 1 + random.below(40));
    }
    case 2:
      return at + format("Left message #%d to %s", 1000 + random.below(5000),
                         random.percent(50) ? "ALL" : "SYSOP");
    // Two of the ten numbers lead here, which makes downloads twice as frequent as each other
    // activity.
    case 3:
    case 4:
      return at + format("Downloaded (%c) %s", random.pick(kProtocols), random.pick(kFiles).data());
    case 5:
      return at + format("Uploaded (%c) %s", random.pick(kProtocols), random.pick(kFiles).data());
    case 6:
      return at + format("Read bulletin #%d", 1 + random.below(9));
    case 7:
      return at + format("Searched files for '%s'", random.pick(kSearches).data());
    case 8:
      return at + format("Opened door %s", random.pick(kDoors).data());
    default:
      return at + "Paged sysop";
  }
}

std::string departure(Random& random, int minute, int start) {
  switch (random.below(8)) {
    case 0:
      return clock(minute) + " Carrier lost";
    case 1:
      return clock(minute) + " Time limit reached, logged off";
    default:
      // The first minute counts too: a visit from 10:42 to 10:50 used 1 + 650 - 642 = 9 minutes.
      return clock(minute) + format(" Logged off (%d min used)", 1 + minute - start);
  }
}

// Writes exactly visit.records records, which the planned total relies on. With 6 records, further
// is 4: separator, date record, name, two activities or password tries, and the ending. With 3 the
// entry stops after the name, with 2 after the date record.
void writeEntry(LogWriter& writer, Random& random, const Visit& visit, const std::string& dateKey) {
  const int node = 1 + random.below(4);
  writer.record(std::string(24, '*') + format(" Node %d ", node) + std::string(24, '*'), false);
  // Like the separator, the date record is never given junk, so entries can still be found in a
  // damaged log.
  writer.record(dateKey + " " + clock(visit.minute) +
                    format(" Node %d at %d bps", node, random.pick(kSpeeds)),
                false);
  int further = visit.records - kEntryFrame;
  if (further == 0) return;
  writer.record(format("Name: %s %s (%s)", random.pick(kFirstNames).data(),
                       random.pick(kLastNames).data(), random.pick(kTowns).data()),
                true);
  int minute = visit.minute;
  for (int i = 1; i < further - 1; ++i) {
    if (visit.passwordFailure) {
      minute += random.below(2);
      writer.record(clock(minute) + format(" Password failure, try %d", i), true);
    } else {
      writer.record(activity(random, minute), true);
    }
  }
  if (further >= 2) {
    writer.record(visit.passwordFailure ? clock(minute) + " Hung up after password failures"
                                        : departure(random, minute + random.below(3), visit.minute),
                  true);
  }
}

// Record counts of the visits: a few activities each, or a short visit that
// ends in password failures; then, for an exact total, records taken away or
// added one at a time at random.
std::vector<Visit> planVisits(const LogOptions& options, Random& random) {
  std::vector<Visit> visits(static_cast<std::size_t>(options.entries));
  for (std::size_t i = 0; i < visits.size(); ++i) {
    Visit& visit = visits[i];
    // Spreads the visits evenly: with 40 entries over 5 dates, visits 0 to 7 get date 0 and visit
    // 39 gets 39 * 5 / 40 = 4. The product is taken as long long, as it could overflow an int.
    // With fewer entries than dates, some dates stay empty.
    visit.dateIndex = static_cast<int>(static_cast<long long>(i) * options.dates / options.entries);
    visit.passwordFailure = random.percent(8);
    visit.records = visit.passwordFailure ? 6 : kEntryFrame + 2 + random.below(9);
  }
  // Within a date the visits come in order of time.
  for (std::size_t i = 0; i < visits.size();) {
    // The date indexes never fall, so visits of one date lie side by side. Only the minutes are
    // sorted and dealt out; record counts stay where they are.
    std::size_t end = i;
    std::vector<int> minutes;
    while (end < visits.size() && visits[end].dateIndex == visits[i].dateIndex) {
      minutes.push_back(random.below(kMinutesPerDay - 60));
      ++end;
    }
    std::sort(minutes.begin(), minutes.end());
    for (std::size_t k = i; k < end; ++k) visits[k].minute = minutes[k - i];
    i = end;
  }
  if (!options.records || visits.empty()) return visits;

  const long long wanted = *options.records - options.preamble;
  // Each visit needs at least its separator and date record. This check also guarantees that the
  // loop taking records away can end.
  if (wanted < static_cast<long long>(visits.size()) * kEntryFrame) {
    throw std::invalid_argument("too few records for the entries");
  }
  long long total = 0;
  for (const Visit& visit : visits) total += visit.records;
  const int count = static_cast<int>(visits.size());
  while (total > wanted) {
    Visit& visit = visits[static_cast<std::size_t>(random.below(count))];
    // A visit already down to its frame is passed over and another is drawn.
    if (visit.records > kEntryFrame) {
      --visit.records;
      --total;
    }
  }
  while (total < wanted) {
    ++visits[static_cast<std::size_t>(random.below(count))].records;
    ++total;
  }
  return visits;
}

}  // namespace

// Steps one day at a time, carrying into month and year: one day after 12-31-99 is 01-01-00. Zero
// or negative days give the date itself.
std::string dateAfter(const std::string& dateKey, int days) {
  Date date = parseDate(dateKey);
  for (int i = 0; i < days; ++i) {
    if (++date.day > daysIn(date.month, date.year)) {
      date.day = 1;
      if (++date.month > 12) {
        date.month = 1;
        date.year = (date.year + 1) % 100;
      }
    }
  }
  return format("%02d-%02d-%02d", date.month, date.day, date.year);
}

std::string makeCallerLog(const LogOptions& options) {
  if (options.entries < 0 || options.preamble < 0 || options.dates < 1 ||
      options.partialBytes < 0 || options.partialBytes > 63 ||
      (options.records && *options.records < 0)) {
    throw std::invalid_argument("counts must not be negative, dates at least 1, partial below 64");
  }
  parseDate(options.firstDate);
  Random random(options.seed);
  LogOptions effective = options;
  // Without entries there is nothing to stretch, so the preamble alone makes up the exact total.
  if (options.records && options.entries == 0) effective.preamble = *options.records;
  if (options.records && effective.preamble > *options.records) {
    throw std::invalid_argument("more records before the first separator than in the log");
  }

  LogWriter writer(effective, random);
  for (int i = 0; i < effective.preamble; ++i) {
    // A preamble longer than the table starts again from its first line.
    writer.record(std::string(kPreamble[static_cast<std::size_t>(i) % kPreamble.size()]), true);
  }
  std::vector<std::string> dateKeys;
  for (int d = 0; d < effective.dates; ++d) dateKeys.push_back(dateAfter(effective.firstDate, d));
  for (const Visit& visit : planVisits(effective, random)) {
    writeEntry(writer, random, visit, dateKeys[static_cast<std::size_t>(visit.dateIndex)]);
  }
  if (effective.partialBytes > 0) {
    // A visit cut short as it was written.
    std::string cut = "(23:59) Logged off (3 min used)";
    // Builds a whole 64-byte record and keeps its beginning: up to 62 bytes hold text only, 63
    // include the CR without the LF. It is not counted in options.records.
    cut.resize(kTextWidth, ' ');
    cut += "\r\n";
    writer.bytes() += cut.substr(0, static_cast<std::size_t>(effective.partialBytes));
  }
  // bytes() returns a reference, so without the move the whole log would be copied.
  return std::move(writer.bytes());
}

}  // namespace caller_log
