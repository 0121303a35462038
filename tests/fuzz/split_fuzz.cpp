// Any caller log: the whole split runs in a scratch directory on a CALLER made
// of the input. It must not crash, must create nothing but day files in the
// scratch directory and nothing at all outside it, and must leave every day
// file exactly as a plain model of the split says, failures included.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>

#include "console.h"
#include "program_frame.h"
#include "record_file.h"
#include "resolve_name.h"
#include "splitter.h"

namespace {

struct RunEnded {
  int status;
};

void check(bool condition) {
  if (!condition) __builtin_trap();
}

std::filesystem::path scratchParent;
std::filesystem::path scratch;

std::set<std::string> namesIn(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string contentOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the split must leave: the day files by name, and the exit status.
struct Expected {
  std::map<std::string, std::string> dayFiles;
  int status = 0;
};

Expected modelSplit(const std::string& log) {
  Expected expected;
  const std::size_t count = log.size() / 64;
  if (count > 32767) {
    expected.status = 6;
    return expected;
  }
  auto text = [&](std::size_t n) { return log.substr(n * 64, 62); };
  auto isSeparator = [&](std::size_t n) { return log.compare(n * 64, 5, "*****") == 0; };
  std::size_t n = 0;
  while (n < count && !isSeparator(n)) ++n;
  while (n < count) {
    const std::string separator = text(n);
    if (++n >= count) break;
    const std::string date = text(n);
    const std::string key = date.substr(0, 8);
    if (key.find_first_of("/\\") != std::string::npos) {
      expected.status = 64;
      return expected;
    }
    ResolvedName resolved = resolveName(key, NameUse::kOpen, scratch.string());
    if (resolved.failure != 0 || resolved.device) {
      expected.status = resolved.device ? 68 : resolved.failure;
      return expected;
    }
    std::string& day = expected.dayFiles[resolved.path.substr(resolved.path.rfind('/') + 1)];
    day += separator + "\r\n" + date + "\r\n";
    for (++n; n < count && !isSeparator(n); ++n) day += text(n) + "\r\n";
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "splitfuzz-XXXXXX").string();
  scratchParent = ::mkdtemp(pattern.data());
  scratch = scratchParent / "work";
  std::filesystem::create_directory(scratch);
  std::filesystem::current_path(scratch);
  // The reports of failing runs would drown the fuzzer's own output.
  int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  setRunEnd([](int status) { throw RunEnded{status}; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const auto& entry : std::filesystem::directory_iterator(scratch)) {
    std::filesystem::remove_all(entry.path());
  }
  const std::string log(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(scratch / "CALLER", std::ios::binary);
    out.write(log.data(), static_cast<std::streamsize>(log.size()));
  }

  int status = -1;
  console() = Console();
  try {
    char* arguments[] = {nullptr};
    runSplitter(std::span<char* const>(arguments, 0));
  } catch (const RunEnded& ended) {
    status = ended.status;
  }
  // A failure ends the run the bare way here, without the program frame, and
  // the process lives on: what a real end would release is released here.
  records::closeAll();
  records::unlockWorkingDirectory();

  const Expected expected = modelSplit(log);
  check(status == expected.status);
  check(namesIn(scratchParent) == std::set<std::string>{"work"});
  std::set<std::string> names = namesIn(scratch);
  check(names.erase("CALLER") == 1);
  check(contentOf(scratch / "CALLER") == log);
  std::set<std::string> expectedNames;
  for (const auto& [name, content] : expected.dayFiles) expectedNames.insert(name);
  check(names == expectedNames);
  for (const auto& [name, content] : expected.dayFiles) {
    check(std::filesystem::is_regular_file(scratch / name));
    check(contentOf(scratch / name) == content);
  }
  return 0;
}
