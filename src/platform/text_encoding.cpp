#include "platform/text_encoding.h"

#include "platform/code_page.h"

#include <algorithm>
#include <cstring>

namespace scrivlet {
namespace {

// KOI8-R (RFC 1489), bytes 0x80 to 0xFF: box drawing and signs, then the lower-case
// and the upper-case alphabet in the order of the Latin letters they sound like.
constexpr std::array<char16_t, 128> kKoi8rUpperHalf = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524, // 80
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590, // 88
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248, // 90
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7, // 98
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556, // A0
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E, // A8
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565, // B0
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9, // B8
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433, // C0
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, // C8
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432, // D0
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A, // D8
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413, // E0
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, // E8
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412, // F0
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A, // F8
};

// CP866, the Russian DOS code page, bytes 0x80 to 0xFF: А..п, box drawing, р..я,
// then Ё, ё, the Ukrainian and Belarusian letters and a few signs.
constexpr std::array<char16_t, 128> kCp866UpperHalf = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // 80
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // 88
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // 90
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // 98
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // A0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // E0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // E8
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0, // F8
};

std::array<char16_t, 128> cp1251UpperHalf() {
  std::array<char16_t, 128> upperHalf{};
  for (unsigned byte = 0x80; byte < 0x100; ++byte) {
    upperHalf[byte - 0x80] = unicodeFromCp1251(static_cast<unsigned char>(byte));
  }
  return upperHalf;
}

bool isContinuationByte(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

enum class Utf8Scan { Invalid, AsciiOnly, MultiByte };

/// Checks bytes as UTF-8 (RFC 3629) in one pass, and notes whether any character
/// took more than one byte. Runs of ASCII go eight bytes at a time.
Utf8Scan scanUtf8(std::string_view bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = in + bytes.size();
  bool multiByte = false;
  while (in != end) {
    if (end - in >= 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, in, sizeof eight);
      if ((eight & 0x8080808080808080U) == 0) {
        in += 8;
        continue;
      }
    }
    const unsigned char lead = *in;
    if (lead < 0x80) {
      ++in;
      continue;
    }
    multiByte = true;
    // A continuation byte cannot start a character; C0 and C1 only start overlong
    // forms of ASCII.
    if (lead < 0xC2) {
      return Utf8Scan::Invalid;
    }
    if (lead < 0xE0) {
      if (end - in < 2 || !isContinuationByte(in[1])) {
        return Utf8Scan::Invalid;
      }
      in += 2;
      continue;
    }
    if (lead < 0xF0) {
      // E0 needs A0..BF after it (else overlong), ED 80..9F (else a surrogate).
      const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
      const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
      if (end - in < 3 || in[1] < low || in[1] > high || !isContinuationByte(in[2])) {
        return Utf8Scan::Invalid;
      }
      in += 3;
      continue;
    }
    if (lead < 0xF5) {
      // F0 needs 90..BF after it (else overlong), F4 80..8F (else beyond U+10FFFF).
      const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
      const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
      if (end - in < 4 || in[1] < low || in[1] > high || !isContinuationByte(in[2]) ||
          !isContinuationByte(in[3])) {
        return Utf8Scan::Invalid;
      }
      in += 4;
      continue;
    }
    return Utf8Scan::Invalid;
  }
  return multiByte ? Utf8Scan::MultiByte : Utf8Scan::AsciiOnly;
}

/// How often each kind of line end occurs in a text, and where each first occurs.
struct LineEndTally {
  static constexpr std::size_t kNever = std::string_view::npos;

  std::array<std::size_t, 3> counts{};                     ///< by LineBreak
  std::array<std::size_t, 3> firstAt{kNever, kNever, kNever}; ///< by LineBreak

  void note(LineBreak lineBreak, std::size_t at) {
    const auto kind = static_cast<std::size_t>(lineBreak);
    ++counts[kind];
    firstAt[kind] = std::min(firstAt[kind], at);
  }
};

/// Counts the line ends with one pass of memchr for each of CR and LF: a text of
/// tens of megabytes is counted in a few milliseconds.
LineEndTally tallyLineEnds(std::string_view text) {
  LineEndTally tally;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  std::size_t crLfs = 0;
  for (const char* at = begin; (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr; ++at) {
    if (at != begin && at[-1] == '\r') {
      tally.note(LineBreak::CrLf, static_cast<std::size_t>(at - 1 - begin));
      ++crLfs;
      continue;
    }
    tally.note(LineBreak::Lf, static_cast<std::size_t>(at - begin));
  }
  std::size_t crs = 0;
  for (const char* at = begin; (at = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)))) != nullptr; ++at) {
    ++crs;
    if (tally.firstAt[static_cast<std::size_t>(LineBreak::Cr)] == LineEndTally::kNever &&
        (at + 1 == end || at[1] != '\n')) {
      tally.firstAt[static_cast<std::size_t>(LineBreak::Cr)] = static_cast<std::size_t>(at - begin);
    }
  }
  tally.counts[static_cast<std::size_t>(LineBreak::Cr)] = crs - crLfs;
  return tally;
}

/// The line end most of the lines have, which lines the user makes take when the
/// document is saved; a tie goes to the kind that comes first. A text without any
/// takes the habit of where files in its encoding usually come from: CR LF for DOS
/// (CP866) and for UTF-8 files with a byte-order mark (Windows tools write one), LF
/// for Unix (KOI8-R, UTF-8 without a mark).
LineBreak lineBreakOf(std::string_view text, TextEncoding encoding, bool byteOrderMark) {
  const LineEndTally tally = tallyLineEnds(text);
  const auto isMoreCommon = [&tally](LineBreak kind, LineBreak than) {
    const auto k = static_cast<std::size_t>(kind);
    const auto t = static_cast<std::size_t>(than);
    return tally.counts[k] > tally.counts[t] || (tally.counts[k] == tally.counts[t] && tally.firstAt[k] < tally.firstAt[t]);
  };
  std::optional<LineBreak> mostCommon;
  for (const LineBreak kind : {LineBreak::CrLf, LineBreak::Lf, LineBreak::Cr}) {
    if (tally.counts[static_cast<std::size_t>(kind)] != 0 && (!mostCommon || isMoreCommon(kind, *mostCommon))) {
      mostCommon = kind;
    }
  }
  if (mostCommon) {
    return *mostCommon;
  }
  switch (encoding) {
  case TextEncoding::Windows1251:
  case TextEncoding::Cp866:
    return LineBreak::CrLf;
  case TextEncoding::Utf8:
    return byteOrderMark ? LineBreak::CrLf : LineBreak::Lf;
  case TextEncoding::Koi8R:
    return LineBreak::Lf;
  }
  return LineBreak::CrLf;
}

bool startsWithByteOrderMark(std::string_view bytes) {
  return bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark;
}

DocumentBytes asUtf8(std::string_view fileBytes) {
  const bool byteOrderMark = startsWithByteOrderMark(fileBytes);
  const std::string_view text = fileBytes.substr(byteOrderMark ? kUtf8ByteOrderMark.size() : 0);
  return {{TextEncoding::Utf8, byteOrderMark, lineBreakOf(text, TextEncoding::Utf8, byteOrderMark)}, text};
}

} // namespace

std::string_view encodingName(TextEncoding encoding) {
  switch (encoding) {
  case TextEncoding::Windows1251:
    return "Windows-1251";
  case TextEncoding::Utf8:
    return "UTF-8";
  case TextEncoding::Koi8R:
    return "KOI8-R";
  case TextEncoding::Cp866:
    return "CP866";
  }
  return "Windows-1251";
}

SingleByteCodePage::SingleByteCodePage(const std::array<char16_t, 128>& upperHalf) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char16_t character = byte < 0x80 ? static_cast<char16_t>(byte) : upperHalf[byte - 0x80];
    m_characters[byte] = character;
    m_bytePlusOne[character] = static_cast<std::uint16_t>(byte + 1);
  }
}

const SingleByteCodePage* singleByteCodePage(TextEncoding encoding) {
  static const SingleByteCodePage windows1251(cp1251UpperHalf());
  static const SingleByteCodePage koi8r(kKoi8rUpperHalf);
  static const SingleByteCodePage cp866(kCp866UpperHalf);
  switch (encoding) {
  case TextEncoding::Windows1251:
    return &windows1251;
  case TextEncoding::Utf8:
    return nullptr;
  case TextEncoding::Koi8R:
    return &koi8r;
  case TextEncoding::Cp866:
    return &cp866;
  }
  return nullptr;
}

bool isValidUtf8(std::string_view bytes) {
  return scanUtf8(bytes) != Utf8Scan::Invalid;
}

DocumentBytes detectTextFileFormat(std::string_view fileBytes) {
  // Why this never takes real Windows-1251 prose for UTF-8: every Cyrillic letter of
  // 1251 (C0..FF) is a byte that must start a multi-byte sequence in UTF-8 (or is
  // never allowed there: C0, C1, F5..FF), and such a byte must be followed by one to
  // three bytes from 80..BF, which in 1251 are punctuation and rare letters, never
  // the Russian letters а..я, А..Я. So two Cyrillic letters side by side, which any
  // Russian word of two letters or more gives, are already invalid UTF-8. Only a text
  // whose every Cyrillic letter stands alone before such signs (as in "В«" or "Г»")
  // could pass. When that rare text is misread, it shows as other characters, but nothing
  // is lost: valid UTF-8 comes back from its characters byte for byte, so saving it
  // unchanged writes the same file, and Формат > Кодировка reads it as 1251 again.
  if (startsWithByteOrderMark(fileBytes)) {
    // A mark followed by bytes that are not UTF-8 is not taken as UTF-8: they could
    // not come back unchanged. As 1251, every byte does.
    const DocumentBytes utf8 = asUtf8(fileBytes);
    if (isValidUtf8(utf8.text)) {
      return utf8;
    }
  } else if (scanUtf8(fileBytes) == Utf8Scan::MultiByte) {
    return asUtf8(fileBytes);
  }
  return {TextFileFormat{}, fileBytes};
}

std::optional<DocumentBytes> readTextFileAs(std::string_view fileBytes, TextEncoding encoding) {
  switch (encoding) {
  case TextEncoding::Windows1251:
    return DocumentBytes{TextFileFormat{}, fileBytes};
  case TextEncoding::Utf8: {
    const DocumentBytes utf8 = asUtf8(fileBytes);
    if (!isValidUtf8(utf8.text)) {
      return std::nullopt;
    }
    return utf8;
  }
  case TextEncoding::Koi8R:
  case TextEncoding::Cp866:
    return DocumentBytes{{encoding, false, lineBreakOf(fileBytes, encoding, false)}, fileBytes};
  }
  return std::nullopt;
}

} // namespace scrivlet
