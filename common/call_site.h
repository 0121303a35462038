// The place in the program that asked for an operation: its file and line.
// Every operation that can fail takes one as a defaulted last parameter, so
// that the failure report names the caller, not the library.
//
// The builtins behind current() work with gcc and clang alike, where
// std::source_location does not yet (clang 14 with libstdc++).
#pragma once

struct CallSite {
  const char* fileName = "";
  unsigned line = 0;

  static constexpr CallSite current(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) noexcept {
    return {file, line};
  }
};
