#include "resolve_name.h"

#include <algorithm>
#include <array>
#include <vector>

#include "failure.h"

namespace {

constexpr std::array<std::string_view, 9> kDeviceWords{"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                       "LPT1", "LPT2", "LPT3", "PIPE"};
constexpr std::string_view kRefused = "\"+,:;<=>[]|";
constexpr std::size_t kMaxExtension = 3;

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool isLevelSeparator(char c) {
  return c == '/' || c == '\\';
}

bool isDeviceWord(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return false;
  std::string word;
  for (char c : name.substr(0, 4)) word += upper(c);
  return std::find(kDeviceWords.begin(), kDeviceWords.end(), word) != kDeviceWords.end();
}

// Splits a name at its separators, slash and backslash alike.
std::vector<std::string> splitLevels(std::string_view path) {
  std::vector<std::string> levels;
  std::string level;
  for (char c : path) {
    if (isLevelSeparator(c)) {
      if (!level.empty()) levels.push_back(level);
      level.clear();
    } else {
      level += c;
    }
  }
  if (!level.empty()) levels.push_back(level);
  return levels;
}

// Checks one level of the name (already upper-cased) and cuts its extension.
int checkLevel(std::string& level, bool wildcardsAllowed) {
  for (char c : level) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || kRefused.find(c) != std::string_view::npos) return failure::kBadFileName;
    if ((c == '*' || c == '?') && !wildcardsAllowed) return failure::kBadFileName;
  }
  if (level.front() == '.') return failure::kBadFileName;  // ".X", "..X", "..."
  std::size_t dot = level.find('.');
  if (dot == std::string::npos) return 0;
  if (level.find('.', dot + 1) != std::string::npos) return failure::kBadFileName;
  if (level.size() - dot - 1 > kMaxExtension) level.resize(dot + 1 + kMaxExtension);
  return 0;
}

std::string joinLevels(const std::vector<std::string>& levels) {
  std::string path;
  for (const std::string& level : levels) path += "/" + level;
  return path.empty() ? "/" : path;
}

}  // namespace

ResolvedName resolveName(std::string_view name, NameUse use, std::string_view currentDirectory) {
  if (name.empty()) {
    // For deletion an empty name is the current directory, which no file matches.
    if (use == NameUse::kOpen) return {failure::kBadFileNameOrNumber, false, {}};
    return {0, false, std::string(currentDirectory)};
  }
  if (use == NameUse::kOpen && isDeviceWord(name)) return {0, true, {}};
  if (name.size() >= 2 && name[1] == ':') return {0, true, {}};  // a drive: there are none

  // The directory the name starts from: the root, or the current directory
  // as it stands, which only ".." levels of the name can shorten.
  std::string base = isLevelSeparator(name.front()) ? "" : std::string(currentDirectory);
  while (!base.empty() && base.back() == '/') base.pop_back();

  std::string upperName;
  for (char c : name) upperName += upper(c);
  std::vector<std::string> nameLevels = splitLevels(upperName);
  std::vector<std::string> levels;  // the name's own levels that remain
  for (std::size_t i = 0; i < nameLevels.size(); ++i) {
    std::string& level = nameLevels[i];
    if (level == ".") continue;
    if (level == "..") {
      if (!levels.empty()) {
        levels.pop_back();
      } else if (!base.empty()) {
        const std::size_t cut = base.rfind('/');
        base.resize(cut == std::string::npos ? 0 : cut);
      } else {
        return {failure::kBadFileName, false, {}};  // above the root
      }
      continue;
    }
    const bool last = i + 1 == nameLevels.size();
    if (int code = checkLevel(level, use == NameUse::kDelete && last)) return {code, false, {}};
    levels.push_back(std::move(level));
  }

  // The limit counts from the start directory's separator on, as if that
  // directory were the root.
  const std::string below = joinLevels(levels);
  if (below.size() > kMaxResolvedName) return {failure::kBadFileName, false, {}};
  return {0, false, base + (base.empty() || below != "/" ? below : "")};
}
