// Which DIURNIX splits the chunks: the one the variable DIURNIX names, else
// the one beside this program, else the one found in PATH.
#pragma once

#include <string>

std::string findDiurnix();
