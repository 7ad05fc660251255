#pragma once

// A document's bytes in its encoding and the characters of a text area, both ways:
// decoding a slice at a time for the open, so that a large document never needs its
// whole text as one more string, and encoding the text area's text for the save.

#include "platform/text_encoding.h"

#include <QString>

#include <string>
#include <string_view>

namespace scrivlet {

/// Reads a document's bytes as the characters of a text area, in slices of about a
/// mebibyte or of the size the caller asks for. Every line end (CR LF, a lone CR, a lone LF) becomes '\n', also when
/// a slice would end between CR and LF. 8-bit encodings give one character a byte;
/// UTF-8 goes through Qt's decoder, slices ending between characters, and bytes that
/// are not UTF-8 become U+FFFD (the opens hand over only valid UTF-8).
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

  /// Replaces the contents of slice with the next characters.
  void decodeNext(QString& slice);

private:
  void decodeNextSingleBytes(QString& slice);
  void decodeNextUtf8(QString& slice);

  std::string_view m_bytes;
  std::size_t m_next = 0;
  std::size_t m_sliceBytes;
  const SingleByteCodePage* m_codePage; ///< nullptr for UTF-8
};

/// The encoding's name as the user sees it (encodingName).
QString encodingCaption(TextEncoding encoding);

/// True when a document in the encoding can hold the character (one UTF-16 unit;
/// UTF-8 holds every one).
bool canHold(TextEncoding encoding, QChar character);

/// A text area's raw text (U+2029 or U+2028 between lines) as the bytes of a file in
/// the format: its byte-order mark first when it has one, its line end between
/// lines and none after the last, and each character in its encoding, '?' for one
/// the encoding lacks.
std::string encodeTextAreaText(QStringView rawText, const TextFileFormat& format);

} // namespace scrivlet
