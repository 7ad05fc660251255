#pragma once

// Windows-1251, the 8-bit Cyrillic code page in which every string of the program
// (document text, paths, INI files) is held. These functions are the one table
// through which bytes become Unicode characters and back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scrivlet {

/// The Unicode character for a 1251 byte. Every byte has one, so all 256 byte values
/// round-trip; the one byte 1251 leaves undefined (0x98) maps to U+0098.
char16_t unicodeFromCp1251(unsigned char byte);

/// The 1251 byte for a Unicode character, or nothing when 1251 lacks the character.
std::optional<unsigned char> cp1251FromUnicode(char32_t character);

/// The byte that stands for a character 1251 lacks, as in an 8-bit edit control.
inline constexpr char kReplacementByte = '?';

/// 1251 bytes as UTF-8; never fails.
std::string utf8FromCp1251(std::string_view text);

/// UTF-8 as 1251 bytes, or nothing when the text is not valid UTF-8 or holds a
/// character 1251 lacks. Use for names that must never be mangled (paths).
std::optional<std::string> cp1251FromUtf8Exact(std::string_view utf8);

/// UTF-8 as 1251 bytes; characters 1251 lacks, and bytes that are not valid UTF-8,
/// become kReplacementByte. Use for messages and typed text.
std::string cp1251FromUtf8(std::string_view utf8);

/// Case folding of one 1251 byte to lower case: ASCII letters and every Cyrillic
/// letter of the code page (Ё, Ukrainian, Belarusian, Serbian and Macedonian ones too).
unsigned char toLowerCp1251(unsigned char byte);

/// True when the two 1251 strings are equal without regard to letter case.
bool equalsIgnoringCase(std::string_view left, std::string_view right);

} // namespace scrivlet
