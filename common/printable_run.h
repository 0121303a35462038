// How many characters at the start of a text are printable (code 32 and up),
// found many at a time: the echo of a long log spends its time here.
#pragma once

#include <cstddef>
#include <string_view>

std::size_t printableRun(std::string_view text);
