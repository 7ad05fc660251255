#pragma once

// The encodings a plain-text document may be stored in, and how a file's bytes tell
// which one they are. Windows-1251 is the program's own code page and the default;
// UTF-8, KOI8-R and CP866 are read and written for documents that come in them. Code
// texts and INI files are always Windows-1251 and never pass through here.

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace scrivlet {

enum class TextEncoding : std::uint8_t { Windows1251, Utf8, Koi8R, Cp866 };

/// Every encoding, in the order the user is offered them.
inline constexpr std::array<TextEncoding, 4> kTextEncodings = {TextEncoding::Windows1251, TextEncoding::Utf8,
                                                               TextEncoding::Koi8R, TextEncoding::Cp866};

/// The name the user sees: "Windows-1251", "UTF-8", "KOI8-R" or "CP866" (ASCII).
std::string_view encodingName(TextEncoding encoding);

/// The encoding of a name as encodingName gives it (letter case and all), or nothing.
std::optional<TextEncoding> encodingNamed(std::string_view name);

/// How lines end in a document's file.
enum class LineBreak : std::uint8_t { CrLf, Lf, Cr };

/// How a document's characters are stored as a file's bytes.
struct TextFileFormat {
  TextEncoding encoding = TextEncoding::Windows1251;
  bool byteOrderMark = false; ///< UTF-8 only: the file starts with EF BB BF
  /// The line end most lines of the file have (a tie: the one that comes first), which
  /// lines the user makes take. Windows-1251 documents always have CR LF; in the others
  /// a line whose end differs keeps its own (textbuffer/text_buffer.h).
  LineBreak lineBreak = LineBreak::CrLf;

  friend bool operator==(const TextFileFormat&, const TextFileFormat&) = default;
};

/// The UTF-8 byte-order mark.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

/// An encoding with one byte per character in which every one of the 256 bytes
/// stands for a character of its own, so that any file's bytes come back unchanged
/// from its characters.
class SingleByteCodePage {
public:
  /// upperHalf holds the characters of the bytes 0x80 to 0xFF; below is ASCII.
  explicit SingleByteCodePage(const std::array<char16_t, 128>& upperHalf);

  /// The character of every byte, for loops that convert a byte at a time.
  const std::array<char16_t, 256>& characters() const { return m_characters; }

  char16_t characterOf(unsigned char byte) const { return m_characters[byte]; }

  /// The byte for a character, or nothing when the code page lacks it.
  std::optional<unsigned char> byteOf(char32_t character) const {
    if (character >= kReverseSize || m_bytePlusOne[character] == 0) {
      return std::nullopt;
    }
    return static_cast<unsigned char>(m_bytePlusOne[character] - 1);
  }

private:
  // Every character of the supported code pages lies below U+2600.
  static constexpr char32_t kReverseSize = 0x2600;

  std::array<char16_t, 256> m_characters{};
  std::array<std::uint16_t, kReverseSize> m_bytePlusOne{}; ///< 0: not in the code page
};

/// The code page of an 8-bit encoding; nullptr for UTF-8. The Windows-1251 one is
/// the program's one 1251 table (platform/code_page.h).
const SingleByteCodePage* singleByteCodePage(TextEncoding encoding);

/// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
/// nothing beyond U+10FFFF, no sequence cut at the end).
bool isValidUtf8(std::string_view bytes);

/// A document's text as its file holds it: the format, and the bytes of the text
/// itself (the file's bytes without a byte-order mark).
struct DocumentBytes {
  TextFileFormat format;
  std::string_view text;
};

/// Tells the format of a file's bytes, as every open does: UTF-8 when they start
/// with the UTF-8 byte-order mark and are valid UTF-8 after it; UTF-8 when they are
/// valid UTF-8 holding at least one multi-byte character, no C1 control (U+0080 to
/// U+009F), and read at least as well as UTF-8 as they do as Windows-1251 (letters
/// in words against mixed scripts, lone letters of rare scripts and no-break spaces
/// that bind nothing; LF line ends count for UTF-8); otherwise Windows-1251. Pure
/// and quick: one pass over the bytes, and over long text mostly the UTF-8 check.
DocumentBytes detectTextFileFormat(std::string_view fileBytes);

/// The format of a file's bytes read in an encoding the user chose. UTF-8 skips a
/// byte-order mark and keeps it for saving; the 8-bit encodings take every byte as
/// a character, a mark included. Nothing when UTF-8 is chosen for bytes that are not
/// valid UTF-8: they could not be shown, nor saved back, as they are.
std::optional<DocumentBytes> readTextFileAs(std::string_view fileBytes, TextEncoding encoding);

/// The format of a file's bytes in the first of the encodings given that reads them
/// (readTextFileAs; an empty one is passed over), else as they tell
/// (detectTextFileFormat).
DocumentBytes readTextFileInFirstOf(std::string_view fileBytes, std::initializer_list<std::optional<TextEncoding>> encodings);

/// How often each kind of line end occurs in a text, and where each first occurs.
struct LineEndTally {
  static constexpr std::size_t kNever = std::string_view::npos;

  std::array<std::size_t, 3> counts{};                        ///< by LineBreak
  std::array<std::size_t, 3> firstAt{kNever, kNever, kNever}; ///< by LineBreak

  void note(LineBreak lineBreak, std::size_t at) {
    const auto kind = static_cast<std::size_t>(lineBreak);
    ++counts[kind];
    firstAt[kind] = std::min(firstAt[kind], at);
  }
  /// Adds the tally of the text that follows at offset start.
  void add(const LineEndTally& following, std::size_t start);
};

/// Tells the format of a file whose bytes arrive in parts, with the answer that
/// readTextFileInFirstOf gives for the whole file, without a pass over the whole once
/// it is in. Where the head settles the encoding (a chosen one that reads it, a
/// byte-order mark, or UTF-8 beyond doubt), the rest only has to be checked (still
/// UTF-8, and without C1 controls where the detection asks that) and its line ends
/// counted, which follow does a part at a time as they arrive. Where the head does
/// not settle it (plain ASCII, say), or a part shows it wrong, the whole is told once
/// it is in. One thread at a time may work on it.
class ArrivingTextFormat {
public:
  /// head: the file's first bytes, ending in a line end unless that is the whole
  /// file; chosen: an encoding tried before the format the bytes tell.
  ArrivingTextFormat(std::string_view head, std::optional<TextEncoding> chosen);

  /// The format the head tells (readTextFileInFirstOf): the one to show the text in
  /// while it arrives.
  const TextFileFormat& headFormat() const { return m_headFormat; }

  /// Checks what arrived beyond the last call, up to its last ASCII byte other than
  /// CR, so that no character and no CR LF is cut in two. arrived is the file's
  /// first bytes, the head and more.
  void follow(std::string_view arrived);

  /// The format of the whole file: checks what is left of it, or tells it from all of
  /// it when the head did not settle it.
  TextFileFormat finish(std::string_view whole);

private:
  /// What the rest of the file must show for the head's encoding to hold.
  enum class RestCheck : std::uint8_t {
    None,                  ///< the head's format holds whatever follows
    LineEnds,              ///< only the most common line end is to be told
    Utf8,                  ///< valid UTF-8, line ends counted
    Utf8WithoutC1Controls, ///< valid UTF-8 without U+0080..U+009F, line ends counted
    Whole,                 ///< the whole file is told at the end
  };

  /// Checks and counts [m_followedTo, end) of bytes; false when it shows the head's
  /// encoding wrong.
  bool followTo(std::string_view bytes, std::size_t end);

  std::optional<TextEncoding> m_chosen;
  TextFileFormat m_headFormat;
  RestCheck m_restCheck = RestCheck::Whole;
  std::size_t m_followedTo = 0;
  LineEndTally m_lineEnds; ///< of the text before m_followedTo, at the file's offsets
};

} // namespace scrivlet
