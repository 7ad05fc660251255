#pragma once

// Between the characters a view shows and a document's bytes in its encoding, for the
// pieces a text buffer hands out and takes in. In characters every line end is one
// '\n'; in bytes it is CR LF, LF or CR.

#include "platform/text_encoding.h"

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace scrivlet {

/// The bytes of a line end.
std::string_view lineBreakBytes(LineBreak lineBreak);

/// The bytes of typed or pasted text in a document's format: each line end of the text
/// ("\r\n", a lone '\r' or '\n') becomes the format's line end; every other character
/// its bytes in the encoding, and '?' where the encoding lacks it. A surrogate without
/// its partner is no character and becomes '?' too. Never a byte-order mark.
std::string encodeText(QStringView text, const TextFileFormat& format);

/// Appends the UTF-8 bytes of one character.
void appendUtf8(char32_t character, std::string& bytes);

/// The characters of bytes in an encoding, each line end (CR LF, lone CR, lone LF) one
/// '\n'. Bytes that are not UTF-8 in a UTF-8 document become U+FFFD.
QString decodeText(std::string_view bytes, TextEncoding encoding);

/// Makes each line end of decoded text (CR LF, lone CR, lone LF) one '\n', in place.
void foldLineEnds(QString& text);

/// The UTF-16 units that a byte of UTF-8 adds to its decoded text: one for a byte that
/// starts a character of the basic plane (ASCII included), two for one that starts a
/// character beyond it, none for a continuation byte.
inline std::size_t utf16UnitsStartedBy(unsigned char byte) {
  if ((byte & 0xC0) == 0x80) {
    return 0;
  }
  return byte >= 0xF0 ? 2 : 1;
}

} // namespace scrivlet
