// The sizes of a terminal pane, and the resizes that the tests of a run at a
// terminal make while the run goes on: the one table of them, for the
// console driver's run (tests/frame) and for DIURNIX's (tests/faults).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

struct PaneSize {
  int columns;
  int rows;
};

// Short names for the test list, instead of the parameters' bytes.
inline void PrintTo(const PaneSize& size, std::ostream* out) {
  *out << size.columns << "x" << size.rows;
}

struct Resizes {
  std::string name;
  std::vector<PaneSize> sizes;  // one after the other, from 80 x 25
};

inline void PrintTo(const Resizes& resizes, std::ostream* out) {
  *out << resizes.name;
}

inline const std::vector<Resizes> kResizes = {
    {"ShrunkGrownAndBack", {{80, 20}, {100, 30}, {80, 25}}},
    {"Grown", {{100, 30}}},
    {"Shrunk", {{60, 20}}},
};

inline std::string resizesName(const testing::TestParamInfo<Resizes>& named) {
  return named.param.name;
}

}  // namespace testing_support
