#pragma once

// Text for the terminal: the program's sentences are UTF-8, the terminal may use
// another encoding (KOI8-R, CP1251, ...), which the locale names.

#include <string>
#include <string_view>

namespace scrivlet::cli {

/// UTF-8 text in the given character set (an iconv name such as "KOI8-R").
/// Characters the set lacks become "?"; a set iconv does not know leaves the text
/// as it is.
std::string textForCodeset(std::string_view utf8, const std::string& codeset);

/// UTF-8 text in the character set of the current locale (LC_CTYPE, which the tool
/// takes from the environment at start).
std::string textForTerminal(std::string_view utf8);

} // namespace scrivlet::cli
