#include "locale_charset.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <cstdlib>
#include <string_view>

namespace locale_charset {
namespace {

bool namesUtf8(std::string_view name) {
  for (std::string_view form : {"UTF-8", "UTF8"}) {
    for (std::size_t at = 0; at + form.size() <= name.size(); ++at) {
      if (::strncasecmp(name.data() + at, form.data(), form.size()) == 0) return true;
    }
  }
  return false;
}

// The locale's name as the environment gives it, the first set of the three.
std::string_view localeName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

}  // namespace

bool speaksUtf8() {
  // A locale object of its own, so that the process's locale stays as it was
  // and nothing else in the run changes with it.
  locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return namesUtf8(localeName());
  const bool utf8 = namesUtf8(::nl_langinfo_l(CODESET, locale));
  ::freelocale(locale);
  return utf8;
}

}  // namespace locale_charset
