/*
 * Converts UTF-8 messages to the character set of the terminal. textForTerminal asks the locale
 * for the set's name and textForCodeset converts through iconv, so setlocale must have run first,
 * as main does.
 */
#include "cli/terminal_text.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <vector>

namespace scrivlet::cli {
namespace {

bool isUtf8(const std::string& codeset) {
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
}

// The length of the UTF-8 character starting with this byte (1 for a stray byte).
std::size_t utf8CharacterLength(unsigned char lead) {
  // Highest bound first, because 0xE2 would also pass the 0xC0 test.
  if (lead >= 0xF0) {
    return 4;
  }
  if (lead >= 0xE0) {
    return 3;
  }
  if (lead >= 0xC0) {
    return 2;
  }
  return 1;
}

} // namespace

std::string textForCodeset(std::string_view utf8, const std::string& codeset) {
  if (codeset.empty() || isUtf8(codeset)) {
    return std::string(utf8);
  }
  const iconv_t converter = ::iconv_open((codeset + "//TRANSLIT").c_str(), "UTF-8");
  // iconv doesn't know this set: the text goes out unconverted rather than lost.
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    return std::string(utf8);
  }
  std::string converted;
  std::vector<char> buffer(4 * utf8.size() + 16);
  std::string input(utf8);
  char* in = input.data();
  std::size_t inLeft = input.size();
  while (inLeft > 0) {
    char* out = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t result = ::iconv(converter, &in, &inLeft, &out, &outLeft);
    // Kept before the result is checked, since a failing call has still converted everything ahead
    // of the failure.
    converted.append(buffer.data(), buffer.size() - outLeft);
    if (result != static_cast<std::size_t>(-1)) {
      continue;
    }
    // The buffer filled up; in and inLeft have advanced, so the next round resumes there.
    if (errno == E2BIG) {
      continue;
    }
    // A character the set lacks, or bytes that are not UTF-8: one "?" for it.
    converted.push_back('?');
    // A cut character at the end must not run past the input: lead 0xE2 with 2 bytes left skips 2,
    // not 3.
    const std::size_t skip = std::min(inLeft, utf8CharacterLength(static_cast<unsigned char>(*in)));
    in += skip;
    inLeft -= skip;
  }
  ::iconv_close(converter);
  return converted;
}

std::string textForTerminal(std::string_view utf8) {
  const char* codeset = ::nl_langinfo(CODESET);
  return textForCodeset(utf8, codeset != nullptr ? codeset : "");
}

} // namespace scrivlet::cli
