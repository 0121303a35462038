/*
 * Picks the console's output through early returns, each falling back to a plain stream, so a
 * screen is built only once every check has passed.
 */
#include "terminal.h"

#include <unistd.h>

#include "locale_charset.h"
#include "plain_stream.h"
#include "screen_output.h"
#include "terminal_capabilities.h"
#include "terminfo.h"

Terminal Terminal::plainStreamTo(int handle, Characters characters) {
  return Terminal(std::make_unique<PlainStream>(handle, characters));
}

Terminal Terminal::forStandardOutput() {
  const int handle = STDOUT_FILENO;
  // Decided before the locale is consulted, so redirected output is the same bytes under any
  // locale.
  if (!::isatty(handle)) return plainStreamTo(handle, Characters::kCodePage437);
  const Characters characters =
      locale_charset::speaksUtf8() ? Characters::kUtf8 : Characters::kAscii;
  // Must come before readCapabilities and readAlternateCharacters, which look names up in the
  // loaded entry.
  if (!terminfo::load(handle)) return plainStreamTo(handle, characters);
  ScreenEntry entry = readCapabilities();
  if (!entry.addressable) return plainStreamTo(handle, characters);
  // Under UTF-8 the alternate set stays empty and acsc is never read.
  GlyphOutput glyphs(characters, characters == Characters::kAscii ? readAlternateCharacters()
                                                                  : AlternateCharacters{});
  return Terminal(
      std::make_unique<ScreenOutput>(handle, std::move(entry.capabilities), std::move(glyphs)));
}
