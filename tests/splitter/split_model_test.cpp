// DIURNIX against the plain model of the split (tests/support/split_model.h):
// the date keys of its name rule, and logs made at random from fixed seeds:
// random bytes in the texts, any terminators, trailing pieces, separators in
// a row, existing day files with trailing pieces, and now and then a date key
// with a slash, backslash or wildcard.
#include "split_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "caller_log_generator.h"
#include "scratch.h"
#include "splitter_test_support.h"

namespace {

using splitter_tests::runDiurnix;
using testing_support::filesIn;
using testing_support::logRecords;
using testing_support::modelSplit;
using testing_support::ScratchDirectory;
using testing_support::writeFile;

// Characters of date keys that the name rules leave as they are, apart from
// a to z, which become capitals.
constexpr std::string_view kKeyCharacters =
    "0123456789-_ !#$%&'()@^`{}~ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kRefusedInKeys = "/\\*?";

class RandomLog {
 public:
  explicit RandomLog(unsigned seed) : random_(seed) {}

  int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
  bool chance(int percent) { return below(100) < percent; }

  std::string bytes(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>(below(256));
    return text;
  }

  // A date key: a usual date, or any safe characters, high bytes included.
  std::string key() {
    if (chance(50)) return "12-" + std::to_string(10 + below(4)) + "-88";
    std::string key;
    for (int i = 0; i < 8; ++i) {
      key += chance(15) ? static_cast<char>(128 + below(128))
                        : kKeyCharacters[static_cast<std::size_t>(
                              below(static_cast<int>(kKeyCharacters.size())))];
    }
    return key;
  }

  std::string record(std::string text) {
    text.resize(62, ' ');
    return text + (chance(60) ? std::string("\r\n") : bytes(2));
  }

 private:
  std::mt19937 random_;
};

struct Fixture {
  std::string log;
  std::map<std::string, std::string> dayFiles;
};

Fixture randomFixture(unsigned seed) {
  RandomLog random(seed);
  Fixture fixture;
  std::vector<std::string> keys;
  for (int i = 0, n = 1 + random.below(4); i < n; ++i) keys.push_back(random.key());
  if (random.chance(15)) {
    std::string& spoilt =
        keys[static_cast<std::size_t>(random.below(static_cast<int>(keys.size())))];
    spoilt[static_cast<std::size_t>(random.below(8))] = kRefusedInKeys[static_cast<std::size_t>(
        random.below(static_cast<int>(kRefusedInKeys.size())))];
  }
  for (const std::string& key : keys) {
    std::string name = key;
    for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (name.find_first_of(kRefusedInKeys) == std::string::npos && random.chance(40)) {
      fixture.dayFiles[name] = random.bytes(static_cast<std::size_t>(random.below(300)));
    }
  }

  for (int i = 0, n = random.below(4); i < n; ++i) fixture.log += random.record(random.bytes(62));
  for (int i = 0, n = random.below(40); i < n; ++i) {
    const int kind = random.below(100);
    if (kind < 20) {
      fixture.log += random.record("*****" + random.bytes(57));
      // Mostly a date record after it; sometimes a second separator, which
      // then stands as the date record.
      const std::string& key =
          keys[static_cast<std::size_t>(random.below(static_cast<int>(keys.size())))];
      fixture.log += random.record((random.chance(92) ? key : "*****") + random.bytes(54));
    } else if (kind < 25) {
      fixture.log += random.record("****-" + random.bytes(57));  // one asterisk short
    } else {
      fixture.log += random.record(random.bytes(62));
    }
  }
  fixture.log += random.bytes(static_cast<std::size_t>(random.below(64)));
  return fixture;
}

TEST(SplitModel, RandomLogsGiveTheModelsDayFilesAndStatus) {
  int failures = 0;
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Fixture fixture = randomFixture(seed);
    ScratchDirectory scratch;
    writeFile(scratch / "CALLER", fixture.log);
    for (const auto& [name, bytes] : fixture.dayFiles) writeFile(scratch / name, bytes);

    auto run = runDiurnix(scratch.path());

    const testing_support::SplitOutcome expected = modelSplit(fixture.log, fixture.dayFiles);
    EXPECT_EQ(run.exitStatus, expected.status) << run.errors;
    EXPECT_EQ(filesIn(scratch.path()), expected.files);
    if (expected.status != 0) ++failures;
  }
  // The seeds must reach the failure path as well as the normal end.
  EXPECT_GT(failures, 5);
  EXPECT_LT(failures, 100);
}

// The model's own name rule for date keys, against the real split: each key
// names its day file, or ends the run with its code after the entry before.
TEST(SplitModel, DateKeysNameTheDayFilesOfTheNameRules) {
  struct KeyCase {
    std::string key;
    std::string dayFile;  // empty when the key ends the run
    int status;
  };
  const std::vector<KeyCase> cases = {
      {"12-13-88", "12-13-88", 0},
      {"ab-cd-ef", "AB-CD-EF", 0},
      {"\xB0\xDB-13~88", "\xB0\xDB-13~88", 0},
      {"LPT1-x88", "LPT1-X88", 0},
      {"ABC.DEFG", "ABC.DEF", 0},
      {"ab.c    ", "AB.C  ", 0},
      {"1234567.", "1234567.", 0},
      {"12/13/88", "", 64},
      {"lpt1:/88", "", 64},
      {"12.13.88", "", 64},
      {".2-13-88", "", 64},
      {"12:13:88", "", 64},
      {"12-13-8*", "", 64},
      {"12-1?-88", "", 64},
      {"12+13=88", "", 64},
      {"12\x01"
       "13-88",
       "", 64},
      {"LPT1:-88", "", 68},
      {"scrn:888", "", 68},
      {"C:-13-88", "", 68},
  };
  const std::string before = logRecords({"***** first", "12-01-88 first", "first 1"});
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.key));
    const std::string log = before + logRecords({"***** keyed", c.key + " keyed", "keyed 1"});
    ScratchDirectory scratch;
    writeFile(scratch / "CALLER", log);

    auto run = runDiurnix(scratch.path());

    const testing_support::DayFileName named = testing_support::dayFileName(c.key);
    EXPECT_EQ(named.name, c.dayFile);
    EXPECT_EQ(named.failure, c.status);
    const testing_support::SplitOutcome expected = modelSplit(log);
    EXPECT_EQ(expected.status, c.status);
    EXPECT_EQ(expected.files.size(), c.status == 0 ? 3u : 2u);
    EXPECT_EQ(run.exitStatus, expected.status) << run.errors;
    EXPECT_EQ(filesIn(scratch.path()), expected.files);
  }
}

// The generator's logs with random bytes, odd terminators and a trailing piece.
TEST(SplitModel, GeneratedLogsWithJunkGiveTheModelsDayFiles) {
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    caller_log::LogOptions options;
    options.seed = seed;
    options.entries = 60;
    options.dates = 7;
    options.firstDate = "12-28-88";
    options.junkPercent = 30;
    options.oddTerminatorPercent = 30;
    options.partialBytes = static_cast<int>(seed * 11);
    const std::string log = caller_log::makeCallerLog(options);
    ScratchDirectory scratch;
    writeFile(scratch / "CALLER", log);

    auto run = runDiurnix(scratch.path());

    const testing_support::SplitOutcome expected = modelSplit(log);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(expected.files.size(), 8u);
    EXPECT_EQ(filesIn(scratch.path()), expected.files);
  }
}

}  // namespace
