#include "platform/text_encoding.h"

#include "platform/code_page.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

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

enum class Utf8Scan { Invalid, AsciiOnly, MultiByte, Stopped };

/// Checks bytes as UTF-8 (RFC 3629) in one pass, and notes whether any character
/// took more than one byte. Runs of ASCII go eight bytes at a time. Every character
/// of more than one byte is handed to takeCharacter(start, end, code point) as it is
/// checked; when that returns false, the scan stops there (Stopped).
template <typename TakeCharacter>
Utf8Scan scanUtf8(std::string_view bytes, TakeCharacter&& takeCharacter) {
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
      const char32_t character = static_cast<char32_t>((lead & 0x1F) << 6 | (in[1] & 0x3F));
      if (!takeCharacter(in, in + 2, character)) {
        return Utf8Scan::Stopped;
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
      const char32_t character = static_cast<char32_t>((lead & 0x0F) << 12 | (in[1] & 0x3F) << 6 | (in[2] & 0x3F));
      if (!takeCharacter(in, in + 3, character)) {
        return Utf8Scan::Stopped;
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
      const char32_t character = static_cast<char32_t>((lead & 0x07) << 18 | (in[1] & 0x3F) << 12 |
                                                       (in[2] & 0x3F) << 6 | (in[3] & 0x3F));
      if (!takeCharacter(in, in + 4, character)) {
        return Utf8Scan::Stopped;
      }
      in += 4;
      continue;
    }
    return Utf8Scan::Invalid;
  }
  return multiByte ? Utf8Scan::MultiByte : Utf8Scan::AsciiOnly;
}

// What a character of the UTF-8 reading is, as far as the weighing below cares, in
// one byte: the low seven bits are a kind (below kFirstScript) or a script (from
// kFirstScript on, for letters only), and kRareAlone marks a letter of a script that
// hardly ever makes a word of one letter.
using CharacterKind = std::uint8_t;
constexpr CharacterKind kSign = 0;         ///< digits, punctuation, symbols, emoji, marks
constexpr CharacterKind kSpace = 1;        ///< space and tab
constexpr CharacterKind kLineEnd = 2;      ///< CR and LF
constexpr CharacterKind kEdge = 3;         ///< the start or the end of the text
constexpr CharacterKind kNoBreakSpace = 4; ///< U+00A0
constexpr CharacterKind kC1Control = 5;    ///< U+0080 to U+009F
constexpr CharacterKind kFirstScript = 8;
constexpr CharacterKind kLatin = 8;
constexpr CharacterKind kGreek = 9;
constexpr CharacterKind kCyrillic = 10;
constexpr CharacterKind kEastAsian = 11; ///< Chinese, Japanese, Korean: one script, as they mix
/// Scripts of letters from U+0530 to U+1FFF are told apart by their 256-character
/// block (Arabic is U+06xx), which is close enough to tell words from lone letters.
constexpr CharacterKind kFirstBlockScript = 16;
constexpr CharacterKind kOtherScript = 127; ///< letters of any other script
constexpr CharacterKind kRareAlone = 0x80;

constexpr CharacterKind rareAlone(int script) {
  return static_cast<CharacterKind>(script | kRareAlone);
}

constexpr CharacterKind scriptOf(CharacterKind kind) {
  return static_cast<CharacterKind>(kind & 0x7F);
}

constexpr bool isLetter(CharacterKind kind) {
  return scriptOf(kind) >= kFirstScript;
}

constexpr bool isRareAlone(CharacterKind kind) {
  return (kind & kRareAlone) != 0;
}

/// The kinds of the characters U+0000 to U+FFFF.
using KindTable = std::array<CharacterKind, 0x10000>;

std::unique_ptr<const KindTable> makeKindTable() {
  auto table = std::make_unique<KindTable>();
  const auto fill = [&table](char32_t first, char32_t last, CharacterKind kind) {
    for (char32_t character = first; character <= last; ++character) {
      (*table)[character] = kind;
    }
  };
  table->fill(kSign);
  fill('A', 'Z', kLatin);
  fill('a', 'z', kLatin);
  fill(' ', ' ', kSpace);
  fill('\t', '\t', kSpace);
  fill('\n', '\n', kLineEnd);
  fill('\r', '\r', kLineEnd);
  fill(0x80, 0x9F, kC1Control);
  fill(0xA0, 0xA0, kNoBreakSpace);
  fill(0xC0, 0x24F, kLatin); // Latin-1 letters (but for × and ÷), Latin Extended-A and -B
  fill(0xD7, 0xD7, kSign);
  fill(0xF7, 0xF7, kSign);
  fill(0x250, 0x2AF, kLatin);  // IPA
  fill(0x370, 0x3FF, kGreek);
  fill(0x400, 0x45F, kCyrillic); // Russian, Ukrainian, Belarusian, Serbian, Macedonian
  fill(0x460, 0x52F, rareAlone(kCyrillic)); // old and non-Slavic Cyrillic letters
  for (char32_t block = 0x500; block < 0x2000; block += 0x100) {
    fill(std::max<char32_t>(block, 0x530), block + 0xFF,
         rareAlone(kFirstBlockScript + static_cast<int>(block >> 8)));
  }
  fill(0x1E00, 0x1EFF, kLatin); // Latin Extended Additional (Vietnamese)
  fill(0x1F00, 0x1FFF, kGreek);
  fill(0x2C00, 0x2DFF, rareAlone(kOtherScript));
  fill(0x2E80, 0x2FFF, kEastAsian);
  fill(0x3040, 0x9FFF, kEastAsian); // after the CJK punctuation: kana, Hangul letters, ideographs
  fill(0xA000, 0xA4CF, kEastAsian);
  fill(0xA4D0, 0xABFF, rareAlone(kOtherScript));
  fill(0xAC00, 0xD7AF, kEastAsian);
  fill(0xF900, 0xFAFF, kEastAsian);
  fill(0xFB00, 0xFB06, kLatin);
  fill(0xFB13, 0xFDFF, rareAlone(kOtherScript)); // Armenian, Hebrew and Arabic presentation forms
  fill(0xFE70, 0xFEFE, rareAlone(kOtherScript));
  fill(0xFF21, 0xFF3A, kEastAsian); // full-width Latin letters sit in East Asian text
  fill(0xFF41, 0xFF5A, kEastAsian);
  fill(0xFF66, 0xFFDC, kEastAsian);
  return table;
}

const KindTable& kindTable() {
  static const std::unique_ptr<const KindTable> table = makeKindTable();
  return *table;
}

CharacterKind kindOf(const KindTable& kinds, char32_t character) {
  if (character < 0x10000) {
    return kinds[character];
  }
  if (character >= 0x20000 && character < 0x40000) {
    return kEastAsian;
  }
  if (character < 0x1F000) {
    return rareAlone(kOtherScript);
  }
  return kSign;
}

/// Weighs the UTF-8 reading of a text against its Windows-1251 reading, one character
/// of more than one byte at a time, as scanUtf8 hands them over.
///
/// Why the weighing looks at the UTF-8 reading: in the 1251 reading of valid UTF-8,
/// every letter а..я, А..Я stands before a sign, ё or a rare letter (bytes 80..BF),
/// so it never makes a Russian word of two letters; real 1251 text that is valid
/// UTF-8 is short text with a lone capital before a sign ("Т°C", "В«Ы»", "В–2").
/// What tells such text is what its UTF-8 reading gets wrong:
/// - a C1 control (U+0080 to U+009F), which no text holds: the text is not UTF-8;
/// - a letter right next to a letter of another script ("ҰC" for "Т°C");
/// - a letter of a rare script standing alone ("ۻ" for "Ы»");
/// - a no-break space that binds nothing: after a space, a line end or nothing, and
///   before a word ("\u00A02024" for "В\u00A02024").
/// Each counts a point against UTF-8. Each letter next to a letter of its own script
/// (a word: "ёж", "中文", "café") counts a point for it.
class ReadingWeigher {
public:
  /// A lead of points for UTF-8 that no rest of a real text outweighs: words of two
  /// letters or more by the thousand. The rest then only needs checking for validity
  /// and C1 controls, which is much faster than weighing every character.
  static constexpr std::int64_t kSettlingLead = 1000;

  explicit ReadingWeigher(std::string_view bytes)
      : m_kinds(kindTable()), m_begin(reinterpret_cast<const unsigned char*>(bytes.data())),
        m_end(m_begin + bytes.size()) {}

  /// Takes the character that fills [start, end); false when it shows that the text
  /// is not UTF-8.
  bool take(const unsigned char* start, const unsigned char* end, char32_t character) {
    const CharacterKind kind = kindOf(m_kinds, character);
    if (kind == kC1Control) {
      return false;
    }
    // The neighbour before: ASCII, the character taken last, or the start.
    CharacterKind before = kEdge;
    if (start != m_begin) {
      before = start[-1] < 0x80 ? m_kinds[start[-1]] : m_last;
    }
    // The character taken last waited for its neighbour after: this one.
    if (m_lastAwaitsNext) {
      weighAlone(m_beforeLast, m_last, kind);
      m_lastAwaitsNext = false;
    }
    weighNeighbours(before, kind);
    if (end == m_end || *end < 0x80) {
      const CharacterKind after = end == m_end ? kEdge : m_kinds[*end];
      weighNeighbours(kind, after);
      weighAlone(before, kind, after);
    } else {
      m_lastAwaitsNext = true;
      m_beforeLast = before;
    }
    m_last = kind;
    return true;
  }

  /// Points for the UTF-8 reading less points against it.
  std::int64_t balance() const { return m_balance; }

private:
  /// Two letters side by side: a word, or a mix of scripts.
  void weighNeighbours(CharacterKind left, CharacterKind right) {
    if (!isLetter(left) || !isLetter(right)) {
      return;
    }
    m_balance += scriptOf(left) == scriptOf(right) ? 1 : -1;
  }

  /// A character that is odd for what stands on either side of it.
  void weighAlone(CharacterKind before, CharacterKind kind, CharacterKind after) {
    if (isRareAlone(kind) && scriptOf(before) != scriptOf(kind) && scriptOf(after) != scriptOf(kind)) {
      --m_balance;
      return;
    }
    // Runs of no-break spaces (and a no-break space beside a space) lay text out.
    if (kind == kNoBreakSpace && (before == kSpace || before == kLineEnd || before == kEdge) &&
        after != kSpace && after != kNoBreakSpace) {
      --m_balance;
    }
  }

  const KindTable& m_kinds;
  const unsigned char* m_begin;
  const unsigned char* m_end;
  std::int64_t m_balance = 0;
  CharacterKind m_last = kEdge;       ///< the character taken last
  CharacterKind m_beforeLast = kEdge; ///< the neighbour before it
  bool m_lastAwaitsNext = false;      ///< its neighbour after is the next character taken
};

/// The line end of the first line, or nothing in a text of one line.
std::optional<LineBreak> firstLineBreakOf(std::string_view text) {
  const std::size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos) {
    return std::nullopt;
  }
  if (text[at] == '\n') {
    return LineBreak::Lf;
  }
  return at + 1 < text.size() && text[at + 1] == '\n' ? LineBreak::CrLf : LineBreak::Cr;
}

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
LineBreak mostCommonLineBreak(const LineEndTally& tally, TextEncoding encoding, bool byteOrderMark) {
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

LineBreak lineBreakOf(std::string_view text, TextEncoding encoding, bool byteOrderMark) {
  return mostCommonLineBreak(tallyLineEnds(text), encoding, byteOrderMark);
}

bool isValidUtf8Text(std::string_view bytes) {
  return scanUtf8(bytes, [](const unsigned char*, const unsigned char*, char32_t) { return true; }) !=
         Utf8Scan::Invalid;
}

/// True when the bytes are valid UTF-8 without any C1 control (U+0080 to U+009F).
bool isUtf8WithoutC1Controls(std::string_view bytes) {
  const Utf8Scan scan =
      scanUtf8(bytes, [](const unsigned char*, const unsigned char*, char32_t character) { return character > 0x9F; });
  return scan == Utf8Scan::AsciiOnly || scan == Utf8Scan::MultiByte;
}

/// How far the weighing of ReadingWeigher got through a text.
struct Utf8Weighing {
  Utf8Scan scan;                       ///< Stopped: a C1 control, or settled
  std::optional<std::size_t> settledAt; ///< where UTF-8 took a lead no rest outweighs
  std::int64_t balance;
};

/// Weighs the UTF-8 reading of the bytes against their Windows-1251 reading, up to
/// the point where it settles.
Utf8Weighing weighUtf8Reading(std::string_view bytes) {
  ReadingWeigher weigher(bytes);
  const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
  std::optional<std::size_t> settledAt;
  const Utf8Scan scan =
      scanUtf8(bytes, [&weigher, &settledAt, begin](const unsigned char* start, const unsigned char* end, char32_t character) {
        if (!weigher.take(start, end, character)) {
          return false;
        }
        if (weigher.balance() < ReadingWeigher::kSettlingLead) {
          return true;
        }
        settledAt = static_cast<std::size_t>(end - begin);
        return false;
      });
  return {scan, settledAt, weigher.balance()};
}

/// True when the bytes are valid UTF-8, hold at least one character of more than
/// one byte, and are likelier UTF-8 than Windows-1251 (ReadingWeigher). LF line ends count
/// a point for UTF-8: they come from Unix, where text is UTF-8, and a UTF-8 file
/// taken for 1251 would have them rewritten as CR LF at its next save. A tie goes to
/// UTF-8, which gives any text back byte for byte when it is saved unchanged.
bool isLikelierUtf8(std::string_view bytes) {
  const Utf8Weighing weighing = weighUtf8Reading(bytes);
  if (weighing.settledAt) {
    return isUtf8WithoutC1Controls(bytes.substr(*weighing.settledAt));
  }
  if (weighing.scan != Utf8Scan::MultiByte) {
    return false;
  }
  const std::int64_t lineEndPoint = firstLineBreakOf(bytes) == LineBreak::Lf ? 1 : 0;
  return weighing.balance + lineEndPoint >= 0;
}

/// The end of the last ASCII byte other than CR in [from, the end) of bytes, looking
/// back a few kilobytes at most: a point that no character and no CR LF straddles.
/// from when there is none.
std::size_t lastCleanCut(std::string_view bytes, std::size_t from) {
  constexpr std::size_t kLookBack = 4096;
  const std::size_t stop = std::max(from, bytes.size() - std::min(bytes.size(), kLookBack));
  for (std::size_t at = bytes.size(); at > stop; --at) {
    const auto byte = static_cast<unsigned char>(bytes[at - 1]);
    if (byte < 0x80 && byte != '\r') {
      return at;
    }
  }
  return from;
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

std::optional<TextEncoding> encodingNamed(std::string_view name) {
  for (const TextEncoding encoding : kTextEncodings) {
    if (encodingName(encoding) == name) {
      return encoding;
    }
  }
  return std::nullopt;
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
  return isValidUtf8Text(bytes);
}

DocumentBytes detectTextFileFormat(std::string_view fileBytes) {
  // Why real Russian 1251 prose is never taken for UTF-8: every Cyrillic letter of
  // 1251 (C0..FF) is a byte that must start a multi-byte sequence in UTF-8 (or is
  // never allowed there: C0, C1, F5..FF), and such a byte must be followed by one to
  // three bytes from 80..BF, which in 1251 are punctuation and rare letters, never
  // the Russian letters а..я, А..Я. So two Cyrillic letters side by side, which any
  // Russian word of two letters or more gives, are already invalid UTF-8. Short text
  // whose every Cyrillic letter stands alone before such signs can pass; the weighing
  // of isLikelierUtf8 tells most of it. When such text is still misread, it shows as
  // other characters, but nothing is lost: valid UTF-8 comes back from its characters
  // byte for byte, so saving it unchanged writes the same file, and Формат >
  // Кодировка reads it as 1251 again.
  if (startsWithByteOrderMark(fileBytes)) {
    // A mark followed by bytes that are not UTF-8 is not taken as UTF-8: they could
    // not come back unchanged. As 1251, every byte does.
    const DocumentBytes utf8 = asUtf8(fileBytes);
    if (isValidUtf8(utf8.text)) {
      return utf8;
    }
  } else if (isLikelierUtf8(fileBytes)) {
    return asUtf8(fileBytes);
  }
  return {TextFileFormat{}, fileBytes};
}

DocumentBytes readTextFileInFirstOf(std::string_view fileBytes, std::initializer_list<std::optional<TextEncoding>> encodings) {
  for (const std::optional<TextEncoding> encoding : encodings) {
    if (encoding) {
      if (std::optional<DocumentBytes> document = readTextFileAs(fileBytes, *encoding)) {
        return *std::move(document);
      }
    }
  }
  return detectTextFileFormat(fileBytes);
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

void LineEndTally::add(const LineEndTally& following, std::size_t start) {
  for (std::size_t kind = 0; kind < counts.size(); ++kind) {
    counts[kind] += following.counts[kind];
    if (following.firstAt[kind] != kNever) {
      firstAt[kind] = std::min(firstAt[kind], start + following.firstAt[kind]);
    }
  }
}

ArrivingTextFormat::ArrivingTextFormat(std::string_view head, std::optional<TextEncoding> chosen)
    : m_chosen(chosen), m_headFormat(readTextFileInFirstOf(head, {chosen}).format) {
  // A head ending in the middle of a character may read otherwise than the whole.
  if (head.empty() || static_cast<unsigned char>(head.back()) >= 0x80) {
    return;
  }
  // A chosen encoding read the head; only UTF-8 can fail on what follows. Detection
  // settles on UTF-8 only for a head that is valid UTF-8 (without C1 controls, when
  // it has no byte-order mark).
  if (chosen && m_headFormat.encoding == *chosen) {
    switch (*chosen) {
    case TextEncoding::Windows1251:
      m_restCheck = RestCheck::None;
      return;
    case TextEncoding::Utf8:
      m_restCheck = RestCheck::Utf8;
      break;
    case TextEncoding::Koi8R:
    case TextEncoding::Cp866:
      m_restCheck = RestCheck::LineEnds;
      break;
    }
  } else if (m_headFormat.encoding == TextEncoding::Utf8) {
    if (m_headFormat.byteOrderMark) {
      m_restCheck = RestCheck::Utf8;
    } else if (weighUtf8Reading(head).settledAt) {
      m_restCheck = RestCheck::Utf8WithoutC1Controls;
    } else {
      return;
    }
  } else {
    // Windows-1251 by detection: the whole is told again, which for a head that is
    // not UTF-8 stops where the head did.
    return;
  }
  const std::size_t textStart = m_headFormat.byteOrderMark ? kUtf8ByteOrderMark.size() : 0;
  m_followedTo = std::max(textStart, lastCleanCut(head, 0));
  m_lineEnds.add(tallyLineEnds(head.substr(textStart, m_followedTo - textStart)), textStart);
}

void ArrivingTextFormat::follow(std::string_view arrived) {
  if (m_restCheck == RestCheck::None || m_restCheck == RestCheck::Whole) {
    return;
  }
  if (!followTo(arrived, lastCleanCut(arrived, m_followedTo))) {
    m_restCheck = RestCheck::Whole;
  }
}

TextFileFormat ArrivingTextFormat::finish(std::string_view whole) {
  if (m_restCheck == RestCheck::None) {
    return m_headFormat;
  }
  if (m_restCheck != RestCheck::Whole && followTo(whole, whole.size())) {
    TextFileFormat format = m_headFormat;
    format.lineBreak = mostCommonLineBreak(m_lineEnds, format.encoding, format.byteOrderMark);
    return format;
  }
  return readTextFileInFirstOf(whole, {m_chosen}).format;
}

bool ArrivingTextFormat::followTo(std::string_view bytes, std::size_t end) {
  const std::string_view part = bytes.substr(m_followedTo, end - m_followedTo);
  if ((m_restCheck == RestCheck::Utf8 && !isValidUtf8Text(part)) ||
      (m_restCheck == RestCheck::Utf8WithoutC1Controls && !isUtf8WithoutC1Controls(part))) {
    return false;
  }
  m_lineEnds.add(tallyLineEnds(part), m_followedTo);
  m_followedTo = end;
  return true;
}

} // namespace scrivlet
