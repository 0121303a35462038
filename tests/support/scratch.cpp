/*
 * Ties a temporary directory and the current directory to the lifetime of objects, and reads and
 * writes whole files as plain bytes. The helpers report failure by exceptions, but the destructors
 * drop errors, because an exception leaving a destructor would end the test program. Declare a
 * CurrentDirectory after the ScratchDirectory it enters, so that it is destroyed first and the
 * process has left before the removal.
 */
#include "scratch.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "callerlog-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X in place, so pattern holds the real path only
  // after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Tests may take permissions away; give them back so everything can go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // This comes before the increment, which is what opens a subdirectory; without the owner's
    // rights the walk could not go down into it.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

// The old directory is stored before the change. If the change throws, the destructor does not run
// and nothing needs restoring.
CurrentDirectory::CurrentDirectory(const std::filesystem::path& path)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(path);
}

CurrentDirectory::~CurrentDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // In large pieces: a character at a time would slow the fuzz targets down.
  std::ostringstream bytes;
  // An empty file inserts nothing and sets the failbit of bytes, yet str() still returns the empty
  // string.
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

Files filesIn(const std::filesystem::path& directory) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = readFile(entry.path());
  }
  return files;
}

std::set<std::string> namesIn(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string logRecord(std::string_view text, std::string_view terminator) {
  std::string record(text.substr(0, 62));
  record.resize(62, ' ');
  // A short terminator is padded too, so "\n" becomes "\n " and the record keeps its 64 bytes.
  std::string end(terminator.substr(0, 2));
  end.resize(2, ' ');
  return record + end;
}

std::string logRecords(const std::vector<std::string>& texts, std::string_view terminator) {
  std::string log;
  for (const std::string& text : texts) log += logRecord(text, terminator);
  return log;
}

}  // namespace testing_support
