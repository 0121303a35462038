// Turning a file name as the programs give it into the full path it denotes.
//
// Names follow the old short-name rules: letters are upper-cased, slash and
// backslash both separate levels, a level holds at most one dot and an
// extension of at most three characters (further ones are dropped), and a
// fixed set of characters is refused. "KYBD:", "LPT1:" and the like are
// devices, and a second-character colon a drive; neither exists here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class NameUse {
  kOpen,    // no wildcards; device words recognised
  kDelete,  // wildcards allowed in the last level
};

struct ResolvedName {
  int failure = 0;      // 0 when the name resolved, else the failure code
  bool device = false;  // a device word or drive; open refuses it later
  std::string path;     // the full path, from the root's separator on
};

// Longest resolved name, counted from the root's separator on; a relative
// name counts from the current directory on, as if that were the root.
inline constexpr std::size_t kMaxResolvedName = 127;

ResolvedName resolveName(std::string_view name, NameUse use, std::string_view currentDirectory);

// The name resolved relative to the current directory ("./12-13-88", its
// levels checked and cut as above), for a name that resolves and stays inside
// it; none for any other (one that climbs above it, names it itself, names a
// device or fails), which only the directory's full path resolves.
std::optional<ResolvedName> resolveInside(std::string_view name, NameUse use);

// The full path of a resolved name: one relative to the current directory
// joined to the directory's path; a full path as it is.
std::string fullPath(std::string_view resolved, std::string_view currentDirectory);

// Whether a name of a directory matches a last level with wildcards: '*' any
// run of characters, '?' any one.
bool matchesWildcards(std::string_view pattern, std::string_view name);
