#include "platform/document_text.h"

#include "platform/code_page.h"

#include <QStringEncoder>

#include <algorithm>

namespace scrivlet {
namespace {

bool isContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

bool isLineBreak(QChar character) {
  return character == QChar::ParagraphSeparator || character == QChar::LineSeparator;
}

std::string_view lineBreakBytes(LineBreak lineBreak) {
  switch (lineBreak) {
  case LineBreak::CrLf:
    return "\r\n";
  case LineBreak::Lf:
    return "\n";
  case LineBreak::Cr:
    return "\r";
  }
  return "\r\n";
}

/// Turns the line ends in characters[0, end) into '\n' in place; returns the new end.
/// A CR LF must not be split between two calls.
QChar* foldLineEnds(QChar* characters, QChar* end) {
  QChar* out = characters;
  for (QChar* in = characters; in != end; ++in) {
    if (*in != u'\r') {
      *out++ = *in;
      continue;
    }
    if (in + 1 != end && in[1] == u'\n') {
      ++in;
    }
    *out++ = QChar(u'\n');
  }
  return out;
}

std::string encodeSingleBytes(QStringView rawText, const SingleByteCodePage& codePage, std::string_view lineBreak) {
  const auto lineBreaks = static_cast<std::size_t>(std::count_if(rawText.begin(), rawText.end(), isLineBreak));
  std::string bytes(static_cast<std::size_t>(rawText.size()) + lineBreaks * (lineBreak.size() - 1), '\0');
  char* out = bytes.data();
  for (const QChar character : rawText) {
    if (isLineBreak(character)) {
      out = std::copy(lineBreak.begin(), lineBreak.end(), out);
      continue;
    }
    const auto byte = codePage.byteOf(character.unicode());
    *out++ = byte ? static_cast<char>(*byte) : kReplacementByte;
  }
  return bytes;
}

std::string encodeUtf8(QStringView rawText, std::string_view lineBreak, std::string bytes) {
  QStringEncoder encoder(QStringEncoder::Utf8);
  bytes.reserve(bytes.size() + static_cast<std::size_t>(rawText.size()) * 2);
  const QChar* const end = rawText.end();
  for (const QChar* lineStart = rawText.begin();;) {
    const QChar* const lineEnd = std::find_if(lineStart, end, isLineBreak);
    const QStringView line(lineStart, lineEnd);
    const std::size_t used = bytes.size();
    bytes.resize(used + static_cast<std::size_t>(encoder.requiredSpace(line.size())));
    char* const written = encoder.appendToBuffer(bytes.data() + used, line);
    bytes.resize(static_cast<std::size_t>(written - bytes.data()));
    if (lineEnd == end) {
      return bytes;
    }
    bytes += lineBreak;
    lineStart = lineEnd + 1;
  }
}

} // namespace

TextAreaDecoder::TextAreaDecoder(std::string_view bytes, TextEncoding encoding, std::size_t sliceBytes)
    : m_bytes(bytes), m_sliceBytes(std::max<std::size_t>(sliceBytes, 4)), m_codePage(singleByteCodePage(encoding)) {}

void TextAreaDecoder::decodeNext(QString& slice) {
  if (m_codePage != nullptr) {
    decodeNextSingleBytes(slice);
    return;
  }
  decodeNextUtf8(slice);
}

void TextAreaDecoder::decodeNextSingleBytes(QString& slice) {
  const std::array<char16_t, 256>& characters = m_codePage->characters();
  // A byte gives at most one character: a short text needs no more room than it has.
  const std::size_t room = std::min(m_sliceBytes, m_bytes.size() - m_next);
  slice.resize(static_cast<qsizetype>(room));
  QChar* out = slice.data();
  const QChar* const full = out + room;
  const char* in = m_bytes.data() + m_next;
  const char* const end = m_bytes.data() + m_bytes.size();
  while (in != end && out != full) {
    const auto byte = static_cast<unsigned char>(*in++);
    if (byte == '\r') {
      // CR LF is one line end, also when a slice ends between the two.
      if (in != end && *in == '\n') {
        ++in;
      }
      *out++ = QChar(u'\n');
      continue;
    }
    *out++ = QChar(characters[byte]);
  }
  m_next = static_cast<std::size_t>(in - m_bytes.data());
  slice.truncate(out - slice.constData());
}

void TextAreaDecoder::decodeNextUtf8(QString& slice) {
  std::size_t end = std::min(m_next + m_sliceBytes, m_bytes.size());
  // A slice ends before the first byte of a character (at most three bytes back in
  // UTF-8), so each slice decodes on its own.
  for (int back = 0; back < 3 && end < m_bytes.size() && isContinuationByte(m_bytes[end]); ++back) {
    --end;
  }
  // The LF of a CR LF goes with its CR, so the slice folds the pair into one.
  if (end < m_bytes.size() && m_bytes[end - 1] == '\r' && m_bytes[end] == '\n') {
    ++end;
  }
  const QByteArrayView bytes(m_bytes.data() + m_next, static_cast<qsizetype>(end - m_next));
  m_next = end;
  // QString::fromUtf8 is Qt's fast decoder, but it takes U+FEFF at the start of what
  // it decodes for a byte-order mark and drops it; here it is a character of the text.
  const QByteArrayView mark(kUtf8ByteOrderMark.data(), static_cast<qsizetype>(kUtf8ByteOrderMark.size()));
  if (bytes.startsWith(mark)) {
    slice = QChar(0xFEFF) + QString::fromUtf8(bytes.sliced(mark.size()));
  } else {
    slice = QString::fromUtf8(bytes);
  }
  QChar* const characters = slice.data();
  slice.truncate(foldLineEnds(characters, characters + slice.size()) - characters);
}

QString encodingCaption(TextEncoding encoding) {
  const std::string_view name = encodingName(encoding);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

bool canHold(TextEncoding encoding, QChar character) {
  const SingleByteCodePage* const codePage = singleByteCodePage(encoding);
  return codePage == nullptr || codePage->byteOf(character.unicode()).has_value();
}

std::string encodeTextAreaText(QStringView rawText, const TextFileFormat& format) {
  const std::string_view lineBreak = lineBreakBytes(format.lineBreak);
  if (const SingleByteCodePage* const codePage = singleByteCodePage(format.encoding)) {
    return encodeSingleBytes(rawText, *codePage, lineBreak);
  }
  return encodeUtf8(rawText, lineBreak, format.byteOrderMark ? std::string(kUtf8ByteOrderMark) : std::string());
}

} // namespace scrivlet
