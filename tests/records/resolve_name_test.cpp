// Turning names into full paths: every rule in one table.
#include "resolve_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "program_texts.h"

namespace {

using testing_support::kBadFileName;
using testing_support::kBadFileNameOrNumber;

// One row of the table that both tests walk. The helpers below fill it, so a row is a file with
// its path, a device, or a failure; when failure is not 0, device and path carry no expectation.
struct NameCase {
  std::string what;
  std::string name;
  NameUse use;
  std::string currentDirectory;
  int failure;       // 0: resolves
  bool device;       // resolves to a device or drive
  std::string path;  // the full path when it resolves to a file
};

NameCase resolves(std::string what, std::string name, std::string path,
                  NameUse use = NameUse::kOpen, std::string currentDirectory = "/work") {
  return {std::move(what), std::move(name), use, std::move(currentDirectory), 0,
          false,           std::move(path)};
}
// Device and path are filler here: the first test stops at a failure code and does not compare
// them.
NameCase fails(std::string what, std::string name, int code, NameUse use = NameUse::kOpen,
               std::string currentDirectory = "/work") {
  return {std::move(what), std::move(name), use, std::move(currentDirectory), code, false, {}};
}
NameCase device(std::string what, std::string name, NameUse use = NameUse::kOpen) {
  return {std::move(what), std::move(name), use, "/work", 0, true, {}};
}

// A name of exactly length characters: levels of eight letters between slashes.
std::string nameOfLength(std::size_t length) {
  // Characters 0 to 7 are letters and character 8 is a slash, and so on in steps of nine. The
  // length must be at least 1, since back() needs a character to look at.
  std::string name;
  while (name.size() < length) name += name.size() % 9 == 8 ? '/' : 'A';
  // A length that is a multiple of nine ends on a slash. For 126, character 125 is one (125 % 9 is
  // 8); the B in its place keeps the length and makes the last level nine letters long.
  if (name.back() == '/') name.back() = 'B';
  return name;
}

std::vector<NameCase> nameCases() {
  // Longer than 127 on its own, so the rows that use it show that the current directory is left
  // out of the limit: with a name of 126 the full path has 327 characters and still resolves.
  const std::string deepDirectory = "/" + std::string(199, 'd');  // 200 characters
  // The use is part of a rule: "LPT1:" is a device for open and a bad name for delete. In the
  // control byte row the literal is split because "\x01C" would be read as one escape, 0x1C. In
  // the last row 1 + 122 + 4 gives 127; with the extension uncut it would be 130.
  std::vector<NameCase> cases = {
      device("device word with colon", "LPT1:"),
      device("device word in small letters", "lpt1:"),
      device("device word followed by more", "KYBD:X"),
      resolves("device word without colon is a file", "LPT1", "/work/LPT1"),
      fails("device words are for open only", "LPT1:", kBadFileName, NameUse::kDelete),
      device("drive prefix for open", "c:CALLER"),
      device("drive prefix for delete", "C:CALLER", NameUse::kDelete),
      resolves("slashes separate levels", "12/13/88", "/work/12/13/88"),
      resolves("backslashes separate levels", "12\\13\\88", "/work/12/13/88"),
      fails("wildcards refused by open", "*****ABC", kBadFileName),
      fails("question mark refused by open", "A?C", kBadFileName),
      resolves("wildcards allowed in the last level of a deletion", "*****ABC", "/work/*****ABC",
               NameUse::kDelete),
      fails("wildcards refused before the last level", "*/ABC", kBadFileName, NameUse::kDelete),
      fails("colon inside the name", "12:13:88", kBadFileName),
      fails("second dot in a level", "12.13.88", kBadFileName),
      fails("second dot right after the first", "12..3-88", kBadFileName),
      fails("control byte", std::string("AB\x01") + "C", kBadFileName),
      fails("tab", "A\tB", kBadFileName),
      fails("unit separator byte", "\x1f", kBadFileName),
      resolves("byte above 127 kept", "\xe9T\xc9", "/work/\xe9T\xc9"),
      resolves("extension cut to three", "1.234567", "/work/1.234"),
      resolves("long level before the dot kept whole", "ABCDEFGHIJKL.TXT",
               "/work/ABCDEFGHIJKL.TXT"),
      resolves("letters upper-cased, current directory not", "caller", "/Logs/Mixed/CALLER",
               NameUse::kOpen, "/Logs/Mixed"),
      resolves("current directory taken unchanged", "x", "/work/A\\b/X", NameUse::kOpen,
               "/work/A\\b"),
      resolves("name from the root upper-cased", "/tmp/Day", "/TMP/DAY"),
      resolves("name from the root with backslash", "\\TMP\\DAY", "/TMP/DAY"),
      resolves("one dot dropped", "./A/./B", "/work/d/A/B", NameUse::kOpen, "/work/d"),
      resolves("one dot alone", ".", "/work/d", NameUse::kOpen, "/work/d"),
      resolves("two dots drop a level", "../A", "/work/A", NameUse::kOpen, "/work/d"),
      resolves("two dots inside the name", "A/../B", "/work/B"),
      resolves("two dots up to the root", "../X", "/X", NameUse::kOpen, "/work"),
      fails("level beginning with a dot", ".A", kBadFileName),
      fails("level beginning with two dots", "..A", kBadFileName),
      fails("three dots", "...", kBadFileName),
      fails("climb above the root", "../../X", kBadFileName, NameUse::kOpen, "/work"),
      fails("climb above the root from the root", "/..", kBadFileName),
      fails("empty name for open", "", kBadFileNameOrNumber),
      resolves("empty name for delete is the current directory", "", "/work/d", NameUse::kDelete,
               "/work/d"),
      // The limit of 127 counts a relative name from the current directory
      // on, as if that were the root: "/" plus the name.
      resolves("relative name of 127 counted", nameOfLength(126), "/work/" + nameOfLength(126)),
      fails("relative name of 128 counted", nameOfLength(127), kBadFileName),
      resolves("deep current directory with a short name", "CALLER", deepDirectory + "/CALLER",
               NameUse::kOpen, deepDirectory),
      resolves("deep current directory with a name of 127 counted", nameOfLength(126),
               deepDirectory + "/" + nameOfLength(126), NameUse::kOpen, deepDirectory),
      resolves("name from the root of 127", "/" + nameOfLength(126), "/" + nameOfLength(126),
               NameUse::kOpen, deepDirectory),
      fails("name from the root of 128", "/" + nameOfLength(127), kBadFileName),
      resolves("limit counted after the extension is cut", nameOfLength(122) + ".ABCDEF",
               "/work/" + nameOfLength(122) + ".ABC"),
  };
  // The string_view ends before the literal's closing zero byte, which a loop over the bare
  // literal would take in as one more character.
  for (char refused : std::string_view("\"+,:;<=>[]|")) {
    // Two letters stand before the character, so the colon gives "AB:C" and not a drive prefix
    // like that of "c:CALLER".
    cases.push_back(fails(std::string("refused character ") + refused,
                          std::string("AB") + refused + "C", kBadFileName));
  }
  return cases;
}

TEST(ResolveName, EveryNameRule) {
  for (const NameCase& c : nameCases()) {
    SCOPED_TRACE(c.what + ": " + ::testing::PrintToString(c.name));
    ResolvedName resolved = resolveName(c.name, c.use, c.currentDirectory);
    EXPECT_EQ(resolved.failure, c.failure);
    if (c.failure != 0) continue;
    EXPECT_EQ(resolved.device, c.device);
    if (!c.device) {
      EXPECT_EQ(resolved.path, c.path);
    }
  }
}

// A name that stays inside the current directory resolves without its path,
// relative to it, to the same file: the table once more, each name also from
// a directory of its own, the full path compared.
TEST(ResolveName, InsideTheCurrentDirectoryAsFromItsFullPath) {
  int inside = 0;
  for (const NameCase& c : nameCases()) {
    SCOPED_TRACE(c.what + ": " + ::testing::PrintToString(c.name));
    // resolveInside is not given the current directory; an empty optional means that the name has
    // to be resolved with it.
    const std::optional<ResolvedName> relative = resolveInside(c.name, c.use);
    const ResolvedName full = resolveName(c.name, c.use, c.currentDirectory);
    // The order of the conditions matters for the empty name, on which front() must not be called:
    // for open the expected failure code settles it first, for delete the path "/work/d" does, as
    // it does not start with "/work/d/".
    if (!relative) {
      // Only the full path resolves it: it climbs above, names the directory
      // itself or a device, starts at the root, or fails.
      EXPECT_TRUE(full.failure != 0 || full.device ||
                  !full.path.starts_with(c.currentDirectory + "/") ||
                  c.name.find("..") != std::string::npos || c.name.front() == '/' ||
                  c.name.front() == '\\');
      continue;
    }
    ++inside;
    EXPECT_EQ(relative->failure, 0);
    EXPECT_FALSE(relative->device);
    EXPECT_TRUE(relative->path.starts_with("./")) << relative->path;
    EXPECT_EQ(full.failure, 0);
    // For "caller", "./CALLER" joined to "/Logs/Mixed" has to give "/Logs/Mixed/CALLER". The
    // second call ends the directory in a slash, which must not come out doubled.
    EXPECT_EQ(fullPath(relative->path, c.currentDirectory), full.path);
    EXPECT_EQ(fullPath(relative->path, c.currentDirectory + "/"), full.path);
  }
  // Fourteen rows have to count as inside, or the check for an empty optional fails. A fifteenth
  // is "A/../B", which that check lets through either way because of its two dots, so it is this
  // floor that asks for one more.
  EXPECT_GE(inside, 15) << "the names of one level and more that stay inside";
  EXPECT_EQ(fullPath("/TMP/DAY", "/work"), "/TMP/DAY") << "a full path stays as it is";
  // The root already ends in a slash, so joining must not give "//DAY".
  EXPECT_EQ(fullPath("./DAY", "/"), "/DAY");
}

}  // namespace
