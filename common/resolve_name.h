// Turning a file name as the programs give it into the full path it denotes.
//
// Names follow the old short-name rules: letters are upper-cased, slash and
// backslash both separate levels, a level holds at most one dot and an
// extension of at most three characters (further ones are dropped), and a
// fixed set of characters is refused. "KYBD:", "LPT1:" and the like are
// devices, and a second-character colon a drive; neither exists here.
#pragma once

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
