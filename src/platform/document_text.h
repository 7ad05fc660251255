#pragma once

// A document's bytes in its encoding and the characters of a text area, both ways:
// decoding a slice at a time for the open, so that a large document never needs its
// whole text as one more string, and encoding the text area's text for the save.
// Each line may keep the line end it has in its file, so that a document saved
// without an edit is written back byte for byte.

#include "platform/text_encoding.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scrivlet {

/// How one line of a document ends in its file. Besides the three line ends, a UTF-8
/// file may hold characters that the text area takes for breaks between its lines
/// (QTextCursor::insertText does): U+2029 PARAGRAPH SEPARATOR, and the noncharacters
/// U+FDD0 and U+FDD1, which Qt uses to mark frames. Each is kept as the end of the
/// line before it, so that it comes back where it was.
enum class LineEnd : std::uint8_t { CrLf, Lf, Cr, ParagraphSeparator, NoncharacterFdd0, NoncharacterFdd1 };

/// A line whose end is not its file's usual one (TextFileFormat::lineBreak): the
/// line's number, from 0, and its end.
struct OwnLineEnd {
  std::size_t line;
  LineEnd end;

  friend bool operator==(const OwnLineEnd&, const OwnLineEnd&) = default;
};

/// True when the lines of a document in the format keep their own line ends.
/// Windows-1251 documents are written with CR LF after every line, whatever their
/// file had.
bool keepsOwnLineEnds(const TextFileFormat& format);

/// True when UTF-8 bytes hold a character the text area shows as a line break
/// although it is none of the three line ends: U+2028, U+2029, U+FDD0 or U+FDD1.
bool holdsUnicodeBreakCharacters(std::string_view utf8);

/// Reads a document's bytes as the characters of a text area, in slices of about a
/// mebibyte or of the size the caller asks for. Every line end (CR LF, a lone CR, a lone LF) becomes '\n', also when
/// a slice would end between CR and LF; so do U+2029, U+FDD0 and U+FDD1 in UTF-8,
/// which the text area would take for line breaks anyway. 8-bit encodings give one
/// character a byte; UTF-8 goes through Qt's decoder, slices ending between
/// characters, and bytes that are not UTF-8 become U+FFFD (the opens hand over only
/// valid UTF-8).
class TextAreaDecoder {
public:
  /// The size of a slice: UTF-8 slices take this many bytes, a few more or fewer to
  /// end between characters and after a CR LF; 8-bit slices hold this many
  /// characters.
  static constexpr std::size_t kSliceBytes = std::size_t{1} << 20;

  /// bytes: the text without its byte-order mark; they must outlive the decoder.
  /// sliceBytes: the size of a slice, kSliceBytes unless the caller wants shorter ones.
  TextAreaDecoder(std::string_view bytes, TextEncoding encoding, std::size_t sliceBytes = kSliceBytes);

  bool atEnd() const { return m_next == m_bytes.size(); }
  /// The bytes decoded so far, of totalBytes().
  std::size_t decodedBytes() const { return m_next; }
  std::size_t totalBytes() const { return m_bytes.size(); }

  /// From now on, notes each line whose end is not usual (ownLineEnds).
  void keepLineEnds(LineBreak usual);

  /// Replaces the contents of slice with the next characters.
  void decodeNext(QString& slice);

  /// After decodeNext, while line ends are kept: the lines of the slice that end
  /// otherwise than usual, each numbered by its line break's place among the slice's
  /// '\n' (0: the line ended by the slice's first '\n').
  const std::vector<OwnLineEnd>& ownLineEnds() const { return m_ownLineEnds; }

private:
  void decodeNextSingleBytes(QString& slice);
  void decodeNextUtf8(QString& slice);
  /// Turns the line ends in characters[0, end) into '\n' in place, noting the
  /// unusual ones; returns the new end. A CR LF must not be split between two calls.
  QChar* foldLineEnds(QChar* characters, QChar* end);
  void noteLineEnd(std::size_t line, LineEnd end) {
    if (m_keepsLineEnds && end != m_usualLineEnd) {
      m_ownLineEnds.push_back({line, end});
    }
  }

  std::string_view m_bytes;
  std::size_t m_next = 0;
  std::size_t m_sliceBytes;
  const SingleByteCodePage* m_codePage; ///< nullptr for UTF-8
  bool m_keepsLineEnds = false;
  LineEnd m_usualLineEnd = LineEnd::CrLf;
  std::vector<OwnLineEnd> m_ownLineEnds;
};

/// The encoding's name as the user sees it (encodingName).
QString encodingCaption(TextEncoding encoding);

/// True when a document in the encoding can hold the character (one UTF-16 unit;
/// UTF-8 holds every one).
bool canHold(TextEncoding encoding, QChar character);

/// Writes a text area's raw text (U+2029 between lines) as the bytes of a file in a
/// format, a piece at a time: its byte-order mark first when it has one, after each
/// line its own line end or else the format's, none after the last line, and each
/// character in its encoding, '?' for one the encoding lacks. U+2028 is a character
/// of its line in UTF-8; the 8-bit encodings lack it and end a line there.
class TextAreaEncoder {
public:
  /// ownLineEnds: the lines, in order of their numbers, whose end is not the
  /// format's. An end an 8-bit encoding cannot write becomes the format's.
  explicit TextAreaEncoder(const TextFileFormat& format, std::vector<OwnLineEnd> ownLineEnds = {});

  /// Appends the bytes of the next piece of the text. A piece must not end inside a
  /// surrogate pair.
  void encodeNext(QStringView piece, std::string& bytes);

private:
  /// The bytes that end the next line; counts the line.
  std::string_view takeLineEnd();
  void encodeSingleBytes(QStringView piece, const SingleByteCodePage& codePage, std::string& bytes);
  void encodeUtf8(QStringView piece, std::string& bytes);

  TextFileFormat m_format;
  std::vector<OwnLineEnd> m_ownLineEnds;
  std::size_t m_nextOwnLineEnd = 0;
  std::size_t m_line = 0;
  bool m_started = false;
};

/// A whole raw text as TextAreaEncoder writes it, every line with the format's line end.
std::string encodeTextAreaText(QStringView rawText, const TextFileFormat& format);

} // namespace scrivlet
