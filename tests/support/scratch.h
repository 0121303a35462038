// A fresh directory per test, removed with everything in it at the end, and
// small helpers for the files inside.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Makes the directory the current one for the lifetime of the object.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::filesystem::path& path);
  ~CurrentDirectory();
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// Files by name, with their bytes.
using Files = std::map<std::string, std::string>;

// Every ordinary file of a directory (not what lies below it).
Files filesIn(const std::filesystem::path& directory);

// The names of all entries of a directory, of whatever kind.
std::set<std::string> namesIn(const std::filesystem::path& directory);

// One 64-byte log record: the text cut or blank-padded to 62 bytes, then the terminator.
std::string logRecord(std::string_view text, std::string_view terminator = "\r\n");

// Log records of the texts, each ended by the terminator.
std::string logRecords(const std::vector<std::string>& texts, std::string_view terminator = "\r\n");

}  // namespace testing_support
