// The character set of the locale, as the environment sets LC_CTYPE (LC_ALL,
// LC_CTYPE, LANG): whether a terminal of the run takes UTF-8.
#pragma once

namespace locale_charset {

// Whether the locale's character set is UTF-8. A locale that this machine
// does not have is judged by its name ("en_US.UTF-8" is UTF-8).
bool speaksUtf8();

}  // namespace locale_charset
