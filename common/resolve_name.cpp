#include "resolve_name.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "failure.h"

namespace {

constexpr std::array<std::string_view, 9> kDeviceWords{"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                       "LPT1", "LPT2", "LPT3", "PIPE"};
constexpr std::string_view kRefused = "\"+,:;<=>[]|";

// What a character is to a level, without a search for each: a control
// code or one of kRefused is refused, a wildcard allowed where wildcards are.
enum class LevelCharacter : std::uint8_t { kPlain, kWildcard, kForbidden };
constexpr std::array<LevelCharacter, 256> kLevelCharacters = [] {
  std::array<LevelCharacter, 256> table{};
  for (int c = 0; c < 32; ++c) table[static_cast<std::size_t>(c)] = LevelCharacter::kForbidden;
  for (char c : kRefused) table[static_cast<unsigned char>(c)] = LevelCharacter::kForbidden;
  table['*'] = LevelCharacter::kWildcard;
  table['?'] = LevelCharacter::kWildcard;
  return table;
}();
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
  while (!path.empty()) {
    const std::size_t end = std::min(path.find_first_of("/\\"), path.size());
    if (end > 0) levels.emplace_back(path.substr(0, end));
    path.remove_prefix(std::min(end + 1, path.size()));
  }
  return levels;
}

// Checks one level of a name (already upper-cased), the text from `from` on,
// and cuts its extension.
int checkLevel(std::string& text, std::size_t from, bool wildcardsAllowed) {
  std::size_t dot = std::string::npos;
  std::size_t dots = 0;
  for (std::size_t at = from; at < text.size(); ++at) {
    switch (kLevelCharacters[static_cast<unsigned char>(text[at])]) {
      case LevelCharacter::kForbidden:
        return failure::kBadFileName;
      case LevelCharacter::kWildcard:
        if (!wildcardsAllowed) return failure::kBadFileName;
        break;
      case LevelCharacter::kPlain:
        if (text[at] == '.' && dots++ == 0) dot = at;
        break;
    }
  }
  if (text[from] == '.') return failure::kBadFileName;  // ".X", "..X", "..."
  if (dots == 0) return 0;
  if (dots > 1) return failure::kBadFileName;
  if (text.size() - dot - 1 > kMaxExtension) text.resize(dot + 1 + kMaxExtension);
  return 0;
}

std::string joinLevels(const std::vector<std::string>& levels) {
  std::string path;
  for (const std::string& level : levels) {
    path += '/';
    path += level;
  }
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

  std::string upperName(name);
  for (char& c : upperName) c = upper(c);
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
    if (int code = checkLevel(level, 0, use == NameUse::kDelete && last)) return {code, false, {}};
    levels.push_back(std::move(level));
  }

  // The limit counts from the start directory's separator on, as if that
  // directory were the root.
  const std::string below = joinLevels(levels);
  if (below.size() > kMaxResolvedName) return {failure::kBadFileName, false, {}};
  return {0, false, base + (base.empty() || below != "/" ? below : "")};
}

std::optional<ResolvedName> resolveInside(std::string_view name, NameUse use) {
  // A name of one level, as every name the programs open is, without the
  // pieces of the general way: each day file opened comes this way.
  if (!name.empty() && name != "." && name != ".." && !isLevelSeparator(name.front()) &&
      std::none_of(name.begin(), name.end(), isLevelSeparator)) {
    if ((use == NameUse::kOpen && isDeviceWord(name)) || (name.size() >= 2 && name[1] == ':')) {
      return std::nullopt;
    }
    // "./" and the level, upper-cased, in one piece.
    std::string path(name.size() + 2, '/');
    path[0] = '.';
    std::transform(name.begin(), name.end(), path.begin() + 2, upper);
    if (checkLevel(path, 2, use == NameUse::kDelete) != 0 || path.size() - 1 > kMaxResolvedName) {
      return std::nullopt;
    }
    return ResolvedName{0, false, std::move(path)};
  }
  // Resolved from ".", the path begins "./" unless the name climbs above it
  // or names it itself.
  ResolvedName inside = resolveName(name, use, ".");
  if (inside.failure != 0 || inside.device || !inside.path.starts_with("./")) return std::nullopt;
  return inside;
}

std::string fullPath(std::string_view resolved, std::string_view currentDirectory) {
  if (!resolved.starts_with("./")) return std::string(resolved);
  std::string full(currentDirectory);
  while (!full.empty() && full.back() == '/') full.pop_back();
  full += resolved.substr(1);
  return full;
}

// A wildcard pattern of the last level: '*' any run, '?' any one character.
// Only the latest star is ever retried, so the time stays within the
// pattern's length times the name's, however many stars the pattern holds.
bool matchesWildcards(std::string_view pattern, std::string_view name) {
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t p = 0, n = 0;
  std::size_t star = kNone, starName = 0;  // the latest star and where its run ends
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      starName = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (star != kNone) {
      p = star + 1;  // the star takes one more character
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}
