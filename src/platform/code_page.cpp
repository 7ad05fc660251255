/*
 * Converts text between 1251 bytes, Unicode characters and UTF-8, and folds letter case on the
 * bytes themselves. kUpperHalf feeds both directions: unicodeFromCp1251 reads it directly, and
 * ReverseTable inverts it for cp1251FromUnicode, so one edit changes both. The string functions go
 * character by character, pairing these two with appendUtf8 and decodeUtf8. The tables are built
 * at compile time, so no call needs any set-up first.
 */
#include "platform/code_page.h"

#include <array>

namespace scrivlet {
namespace {

// Bytes 0x80 to 0xBF; below 0x80 is ASCII and from 0xC0 on the Cyrillic alphabet
// А..я runs in order from U+0410.
constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

// The reverse table, built once: index is the character (all 1251 characters lie
// below U+2200), value is the byte plus one, 0 meaning "not in 1251".
struct ReverseTable {
  // A kUpperHalf entry at or above this size would index past the array, which a constexpr
  // constructor turns into a compile error.
  static constexpr char32_t kSize = 0x2200;
  // Sixteen bits are needed because byte 0xFF is stored as 256.
  std::array<std::uint16_t, kSize> bytePlusOne{};

  constexpr ReverseTable() {
    for (unsigned byte = 0; byte < 256; ++byte) {
      char16_t character = 0;
      if (byte < 0x80) {
        character = static_cast<char16_t>(byte);
      } else if (byte < 0xC0) {
        character = kUpperHalf[byte - 0x80];
      } else {
        character = static_cast<char16_t>(0x0410 + (byte - 0xC0));
      }
      // Byte 0x80 is U+0402, so slot 0x0402 receives 0x81; the added one keeps byte 0 distinct
      // from an empty slot.
      bytePlusOne[character] = static_cast<std::uint16_t>(byte + 1);
    }
  }
};

constexpr ReverseTable kReverse;

// Pairs of 1251 upper- and lower-case letters outside ASCII and outside the
// contiguous А..Я / а..я range.
constexpr std::array<std::array<unsigned char, 2>, 15> kExtraCasePairs = {{
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E},
    {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA},
    {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
}};

struct LowerTable {
  std::array<unsigned char, 256> lower{};
  constexpr LowerTable() {
    // Every byte starts as its own lower case, so digits, signs and letters already lower pass
    // through unchanged.
    for (unsigned byte = 0; byte < 256; ++byte) {
      lower[byte] = static_cast<unsigned char>(byte);
    }
    for (unsigned byte = 'A'; byte <= 'Z'; ++byte) {
      lower[byte] = static_cast<unsigned char>(byte + 32);
    }
    for (unsigned byte = 0xC0; byte <= 0xDF; ++byte) {
      lower[byte] = static_cast<unsigned char>(byte + 32);
    }
    // Each pair is upper case first; swapping the two would fold the small letter to the capital.
    for (const auto& pair : kExtraCasePairs) {
      lower[pair[0]] = pair[1];
    }
  }
};

constexpr LowerTable kLower;

// Decodes one UTF-8 sequence starting at text[index]; advances index. Returns
// nothing for a malformed sequence (index then moves past one byte).
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& index) {
  // The caller must ensure index is inside the text. Moving on before any check means each call
  // consumes at least one byte, so the callers' loops end even on malformed input.
  const auto lead = static_cast<unsigned char>(text[index++]);
  if (lead < 0x80) {
    return lead;
  }
  int continuationCount = 0;
  char32_t character = 0;
  // The smallest character that needs this length; C0 80 would decode to 0, below 0x80, and is
  // refused as overlong.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    continuationCount = 1;
    character = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    continuationCount = 2;
    character = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    continuationCount = 3;
    character = lead & 0x07;
    minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  for (int i = 0; i < continuationCount; ++i) {
    if (index >= text.size()) {
      return std::nullopt;
    }
    const auto next = static_cast<unsigned char>(text[index]);
    // The offending byte is not consumed, so it can start the next sequence: E2 82 41 fails once
    // and then yields the letter A.
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    // D0 90 gives 0x10 from the lead, then (0x10 << 6) | 0x10 = U+0410.
    character = (character << 6) | (next & 0x3F);
    ++index;
  }
  // Also refuses surrogates, and values past Unicode's end that four bytes can spell, such as F4
  // 90 80 80 for 0x110000.
  if (character < minimum || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    return std::nullopt;
  }
  return character;
}

// Writes at most three bytes, which covers characters up to U+FFFF; the char16_t values passed
// here fit. U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t character) {
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

} // namespace

char16_t unicodeFromCp1251(unsigned char byte) {
  if (byte < 0x80) {
    return byte;
  }
  if (byte < 0xC0) {
    return kUpperHalf[byte - 0x80U];
  }
  return static_cast<char16_t>(0x0410 + (byte - 0xC0));
}

std::optional<unsigned char> cp1251FromUnicode(char32_t character) {
  if (character >= ReverseTable::kSize) {
    return std::nullopt;
  }
  const std::uint16_t entry = kReverse.bytePlusOne[character];
  if (entry == 0) {
    return std::nullopt;
  }
  return static_cast<unsigned char>(entry - 1);
}

std::string utf8FromCp1251(std::string_view text) {
  std::string out;
  // Cyrillic letters take two bytes each; text rich in three-byte characters such as U+2014 merely
  // makes the string grow.
  out.reserve(text.size() * 2);
  for (const char byte : text) {
    appendUtf8(out, unicodeFromCp1251(static_cast<unsigned char>(byte)));
  }
  return out;
}

std::optional<std::string> cp1251FromUtf8Exact(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t index = 0;
  while (index < utf8.size()) {
    const auto character = decodeUtf8(utf8, index);
    if (!character) {
      return std::nullopt;
    }
    const auto byte = cp1251FromUnicode(*character);
    if (!byte) {
      return std::nullopt;
    }
    out += static_cast<char>(*byte);
  }
  return out;
}

std::string cp1251FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t index = 0;
  while (index < utf8.size()) {
    const auto character = decodeUtf8(utf8, index);
    const auto byte = character ? cp1251FromUnicode(*character) : std::nullopt;
    // A whole valid sequence becomes one replacement byte, however many UTF-8 bytes it took.
    out += byte ? static_cast<char>(*byte) : kReplacementByte;
  }
  return out;
}

unsigned char toLowerCp1251(unsigned char byte) {
  return kLower.lower[byte];
}

bool equalsIgnoringCase(std::string_view left, std::string_view right) {
  // One byte is one character here, so strings of different lengths can't match.
  if (left.size() != right.size()) {
    return false;
  }
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (toLowerCp1251(static_cast<unsigned char>(left[i])) !=
        toLowerCp1251(static_cast<unsigned char>(right[i]))) {
      return false;
    }
  }
  return true;
}

} // namespace scrivlet
