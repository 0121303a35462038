// The text screen that both programs write: 25 rows of 80 columns. The
// console models it and the terminal shows it.
#pragma once

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
