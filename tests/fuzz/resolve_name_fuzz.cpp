// Any name, any current directory: resolveName must not crash, and a name it
// accepts resolves to a clean absolute path within its limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "resolve_name.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void checkResolved(const ResolvedName& resolved, std::string_view name, bool forDelete) {
  if (resolved.failure != 0 || resolved.device) return;
  const std::string& path = resolved.path;
  check(!path.empty() && path.front() == '/');
  check(path.find("//") == std::string::npos);
  check(path.find("/./") == std::string::npos && path.find("/../") == std::string::npos);
  check(!path.ends_with("/.") && !path.ends_with("/.."));
  if (name.front() != '/' && name.front() != '\\') return;
  // A name from the root makes the whole path: short-name rules on every level.
  check(path.size() <= kMaxResolvedName);
  std::size_t levelStart = 1;
  while (levelStart < path.size()) {
    std::size_t levelEnd = std::min(path.find('/', levelStart), path.size());
    std::string_view level(path.data() + levelStart, levelEnd - levelStart);
    check(!level.empty() && level.front() != '.');
    std::size_t dot = level.find('.');
    if (dot != std::string_view::npos) {
      check(level.find('.', dot + 1) == std::string_view::npos);
      check(level.size() - dot - 1 <= 3);
    }
    const bool last = levelEnd == path.size();
    for (char c : level) {
      check(static_cast<unsigned char>(c) >= 32 && !(c >= 'a' && c <= 'z') && c != '\\');
      check(std::string_view("\"+,:;<=>[]|").find(c) == std::string_view::npos);
      if (c == '*' || c == '?') check(forDelete && last);
    }
    levelStart = levelEnd + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the use and the current directory; the rest is the name.
  if (size == 0) return 0;
  const bool forDelete = data[0] & 1;
  static const std::string_view kDirectories[] = {"/", "/home/sysop/bbs", "/a/b/c/d/e/f/g",
                                                  std::string_view("/x\\y/LoWer")};
  std::string_view currentDirectory = kDirectories[(data[0] >> 1) % 4];
  std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);
  ResolvedName resolved =
      resolveName(name, forDelete ? NameUse::kDelete : NameUse::kOpen, currentDirectory);
  if (!name.empty()) checkResolved(resolved, name, forDelete);
  if (name.empty() && !forDelete) check(resolved.failure != 0);
  return 0;
}
