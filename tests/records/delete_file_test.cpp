// Deleting files by name, wildcards included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bare_run.h"
#include "program_texts.h"
#include "record_file.h"
#include "record_test_helpers.h"

namespace {

namespace fs = std::filesystem;
using record_tests::InScratchDirectory;
using testing_support::writeFile;

// Its remaining() reads the directory itself, not the record module, so a deletion is judged by
// what is left on disk.
class DeleteFile : public InScratchDirectory {
 protected:
  // Lists directories as well as files, so a directory that a pattern wrongly removed would show
  // up as a missing name.
  std::vector<std::string> remaining() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order; sorting lets the tests compare with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(DeleteFile, DeletesTheNamedFile) {
  for (const char* name : {"12-13-88", "12-14-88", "HEBDOMAX.DAT"}) writeFile(scratch / name, "");
  records::deleteFile("12-13-88");
  // Deletion folds case as opening does: the small letters must reach HEBDOMAX.DAT.
  records::deleteFile("hebdomax.dat");
  EXPECT_EQ(remaining(), std::vector<std::string>{"12-14-88"});
}

TEST_F(DeleteFile, WildcardsInTheLastLevelDeleteEveryMatchingFile) {
  for (const char* name : {"A.TXT", "BB.TXT", "C.DAT", "D.TX", "E.TXT2"})
    writeFile(scratch / name, "");
  fs::create_directory(scratch / "F.TXT");  // a directory is no file to delete
  records::deleteFile("*.txt");
  EXPECT_EQ(remaining(), (std::vector<std::string>{"C.DAT", "D.TX", "E.TXT2", "F.TXT"}));
  // '?' needs exactly one character before the dot and 'D' right after it, which leaves only C.DAT
  // to match.
  records::deleteFile("?.D*");
  EXPECT_EQ(remaining(), (std::vector<std::string>{"D.TX", "E.TXT2", "F.TXT"}));
  // One character must follow the T: D.TX has it, while E.TXT2 has three and stays.
  records::deleteFile("*.T?");
  EXPECT_EQ(remaining(), (std::vector<std::string>{"E.TXT2", "F.TXT"}));
}

// A symbolic link is no file to delete, whatever it names: by its name it
// is not found, and a wildcard passes it over; the link and its file stay.
TEST_F(DeleteFile, ALinkIsNoFileToDelete) {
  writeFile(scratch / "TARGET.DAT", "kept");
  fs::create_symlink("TARGET.DAT", scratch / "LINK.DAT");
  const int status = testing_support::runBare([] { records::deleteFile("LINK.DAT"); });
  EXPECT_EQ(status, testing_support::kFileNotFound);
  EXPECT_EQ(remaining(), (std::vector<std::string>{"LINK.DAT", "TARGET.DAT"}));
  records::deleteFile("*.DAT");
  EXPECT_EQ(remaining(), std::vector<std::string>{"LINK.DAT"});
  EXPECT_EQ(fs::read_symlink(scratch / "LINK.DAT"), "TARGET.DAT");
}

// '*' takes any run of characters, retried longer where the rest does not
// match; '?' takes exactly one.
TEST_F(DeleteFile, StarsAndQuestionMarksMatchAsTheySay) {
  const std::vector<std::string> names = {"AB", "ABX", "AXB", "AXBXB", "AXXB", "BAB"};
  struct Case {
    const char* pattern;
    std::vector<std::string> left;
  };
  // Each row gives a pattern and the names that survive it. With A*B and AXBXB, a star that
  // settles for "X" leaves "XB" unmatched after the first B, so it has to grow to "XBX".
  const Case cases[] = {
      {"A*B", {"ABX", "BAB"}}, {"A?B", {"AB", "ABX", "AXBXB", "AXXB", "BAB"}},
      {"*B", {"ABX"}},         {"??", {"ABX", "AXB", "AXBXB", "AXXB", "BAB"}},
      {"*X*", {"AB", "BAB"}},  {"A*X*B", {"AB", "ABX", "BAB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // Each pattern starts from the full set of names; files left by the row before would blur the
    // result.
    for (const auto& entry : fs::directory_iterator(scratch.path())) fs::remove(entry.path());
    for (const std::string& name : names) writeFile(scratch / name, "");
    records::deleteFile(c.pattern);
    EXPECT_EQ(remaining(), c.left);
  }
}

// A file open in a slot is known as open by its name in the current
// directory, though the directory was renamed after the file was opened.
TEST_F(DeleteFile, AFileOpenInASlotStaysWhenItsDirectoryWasRenamed) {
  fs::create_directory(scratch / "days");
  testing_support::CurrentDirectory inDays(scratch / "days");
  const int status = testing_support::runBare([&] {
    records::open(1, "DAY", 64);
    fs::rename(scratch / "days", scratch / "moved");
    // "DAY" now leads to moved/DAY, a path that differs from the one at opening, and the check for
    // open files must still recognise it.
    records::deleteFile("DAY");
  });
  records::closeAll();
  EXPECT_EQ(status, 55);
  EXPECT_TRUE(fs::is_regular_file(scratch / "moved" / "DAY"));
}

TEST(DeleteFileFailures, EndTheRunWithTheirCodes) {
  struct Case {
    std::string what;
    std::vector<std::string> steps;
    int code;
  };
  // A name that is well formed but finds no file gives 53, a malformed one 64, and a file held by
  // a slot 55.
  const Case cases[] = {
      {"missing file", {"delete", "NOSUCH"}, 53},
      {"missing directory", {"delete", "NOSUCH/DAY"}, 53},
      {"no wildcard match", {"delete", "*.NON"}, 53},
      {"directory of the name", {"delete", "FOLDER"}, 53},
      {"empty name: the current directory", {"delete", ""}, 53},
      {"drive prefix", {"delete", "C:DAY"}, 53},
      {"wildcard before the last level", {"delete", "*/DAY"}, 64},
      {"bad name", {"delete", "12:13:88"}, 64},
      {"open in a slot", {"open", "2", "day", "64", "delete", "DAY"}, 55},
      // Each star may stand for any run; a careless matcher takes ages here.
      {"many stars against a long name", {"delete", "*A*A*A*A*A*A*A*A*A*A*A*A*A*A*B"}, 53},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ScratchDirectory scratch;
    writeFile(scratch / "DAY", "kept");
    // This is the long name for the many-star pattern: it holds no B, so the match fails only
    // after the stars have been tried.
    writeFile(scratch / std::string(60, 'A'), "");
    fs::create_directory(scratch / "FOLDER");
    record_tests::expectFailure(record_tests::runDriver(c.steps, scratch.path()), c.code);
    // No failing deletion may touch the neighbours, so both the file's content and the directory
    // are checked after each run.
    EXPECT_EQ(testing_support::readFile(scratch / "DAY"), "kept");
    EXPECT_TRUE(fs::is_directory(scratch / "FOLDER"));
  }
}

}  // namespace
