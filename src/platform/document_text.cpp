#include "platform/document_text.h"

#include "platform/code_page.h"

#include <QStringEncoder>

#include <algorithm>

namespace scrivlet {
namespace {

bool isContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

constexpr char16_t kParagraphSeparator = 0x2029;
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kNoncharacterFdd0 = 0xFDD0;
constexpr char16_t kNoncharacterFdd1 = 0xFDD1;

LineEnd lineEndOf(LineBreak lineBreak) {
  switch (lineBreak) {
  case LineBreak::CrLf:
    return LineEnd::CrLf;
  case LineBreak::Lf:
    return LineEnd::Lf;
  case LineBreak::Cr:
    return LineEnd::Cr;
  }
  return LineEnd::CrLf;
}

/// The bytes of a line end in UTF-8, or in any encoding for the three line ends.
std::string_view lineEndBytes(LineEnd end) {
  switch (end) {
  case LineEnd::CrLf:
    return "\r\n";
  case LineEnd::Lf:
    return "\n";
  case LineEnd::Cr:
    return "\r";
  case LineEnd::ParagraphSeparator:
    return "\xE2\x80\xA9";
  case LineEnd::NoncharacterFdd0:
    return "\xEF\xB7\x90";
  case LineEnd::NoncharacterFdd1:
    return "\xEF\xB7\x91";
  }
  return "\r\n";
}

bool isEightBitLineEnd(LineEnd end) {
  return end == LineEnd::CrLf || end == LineEnd::Lf || end == LineEnd::Cr;
}

} // namespace

TextAreaDecoder::TextAreaDecoder(std::string_view bytes, TextEncoding encoding, std::size_t sliceBytes)
    : m_bytes(bytes), m_sliceBytes(std::max<std::size_t>(sliceBytes, 4)), m_codePage(singleByteCodePage(encoding)) {}

void TextAreaDecoder::keepLineEnds(LineBreak usual) {
  m_keepsLineEnds = true;
  m_usualLineEnd = lineEndOf(usual);
}

void TextAreaDecoder::decodeNext(QString& slice) {
  m_ownLineEnds.clear();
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
  std::size_t line = 0;
  while (in != end && out != full) {
    const auto byte = static_cast<unsigned char>(*in++);
    // One comparison lets every character above CR through.
    if (byte > '\r' || (byte != '\r' && byte != '\n')) {
      *out++ = QChar(characters[byte]);
      continue;
    }
    LineEnd lineEnd = LineEnd::Lf;
    if (byte == '\r') {
      // CR LF is one line end, also when a slice ends between the two.
      lineEnd = LineEnd::Cr;
      if (in != end && *in == '\n') {
        ++in;
        lineEnd = LineEnd::CrLf;
      }
    }
    noteLineEnd(line++, lineEnd);
    *out++ = QChar(u'\n');
  }
  m_next = static_cast<std::size_t>(in - m_bytes.data());
  slice.truncate(out - slice.constData());
}

QChar* TextAreaDecoder::foldLineEnds(QChar* characters, QChar* end) {
  QChar* out = characters;
  std::size_t line = 0;
  for (QChar* in = characters; in != end; ++in) {
    const char16_t character = in->unicode();
    // One comparison lets through the letters of most scripts and the common signs.
    if ((character > u'\r' && character < kParagraphSeparator) ||
        (character != u'\r' && character != u'\n' && character != kParagraphSeparator &&
         character != kNoncharacterFdd0 && character != kNoncharacterFdd1)) {
      *out++ = *in;
      continue;
    }
    LineEnd lineEnd = LineEnd::Lf;
    switch (character) {
    case u'\r':
      lineEnd = LineEnd::Cr;
      if (in + 1 != end && in[1] == u'\n') {
        ++in;
        lineEnd = LineEnd::CrLf;
      }
      break;
    case kParagraphSeparator:
      lineEnd = LineEnd::ParagraphSeparator;
      break;
    case kNoncharacterFdd0:
      lineEnd = LineEnd::NoncharacterFdd0;
      break;
    case kNoncharacterFdd1:
      lineEnd = LineEnd::NoncharacterFdd1;
      break;
    default:
      break;
    }
    noteLineEnd(line++, lineEnd);
    *out++ = QChar(u'\n');
  }
  return out;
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

bool keepsOwnLineEnds(const TextFileFormat& format) {
  return format.encoding != TextEncoding::Windows1251;
}

bool holdsUnicodeBreakCharacters(std::string_view utf8) {
  // U+2028 and U+2029 are E2 80 A8 and E2 80 A9; U+FDD0 and U+FDD1 are EF B7 90 and
  // EF B7 91. Russian text has few E2 and EF bytes, so a search is quick.
  const auto holds = [utf8](std::string_view lead, char first, char second) {
    for (std::size_t at = utf8.find(lead); at != std::string_view::npos; at = utf8.find(lead, at + 1)) {
      const std::size_t next = at + lead.size();
      if (next < utf8.size() && (utf8[next] == first || utf8[next] == second)) {
        return true;
      }
    }
    return false;
  };
  return holds("\xE2\x80", '\xA8', '\xA9') || holds("\xEF\xB7", '\x90', '\x91');
}

TextAreaEncoder::TextAreaEncoder(const TextFileFormat& format, std::vector<OwnLineEnd> ownLineEnds)
    : m_format(format), m_ownLineEnds(std::move(ownLineEnds)) {}

std::string_view TextAreaEncoder::takeLineEnd() {
  const std::size_t line = m_line++;
  while (m_nextOwnLineEnd < m_ownLineEnds.size() && m_ownLineEnds[m_nextOwnLineEnd].line < line) {
    ++m_nextOwnLineEnd;
  }
  const LineEnd usual = lineEndOf(m_format.lineBreak);
  if (m_nextOwnLineEnd == m_ownLineEnds.size() || m_ownLineEnds[m_nextOwnLineEnd].line != line) {
    return lineEndBytes(usual);
  }
  const LineEnd own = m_ownLineEnds[m_nextOwnLineEnd++].end;
  if (m_format.encoding != TextEncoding::Utf8 && !isEightBitLineEnd(own)) {
    return lineEndBytes(usual);
  }
  return lineEndBytes(own);
}

void TextAreaEncoder::encodeNext(QStringView piece, std::string& bytes) {
  if (!m_started && m_format.encoding == TextEncoding::Utf8 && m_format.byteOrderMark) {
    bytes += kUtf8ByteOrderMark;
  }
  m_started = true;
  if (const SingleByteCodePage* const codePage = singleByteCodePage(m_format.encoding)) {
    encodeSingleBytes(piece, *codePage, bytes);
    return;
  }
  encodeUtf8(piece, bytes);
}

void TextAreaEncoder::encodeSingleBytes(QStringView piece, const SingleByteCodePage& codePage, std::string& bytes) {
  const auto isBreak = [](QChar character) {
    return character == QChar(kParagraphSeparator) || character == QChar(kLineSeparator);
  };
  // A line end of these encodings is at most two bytes for one character.
  const auto breaks = static_cast<std::size_t>(std::count_if(piece.begin(), piece.end(), isBreak));
  const std::size_t used = bytes.size();
  bytes.resize(used + static_cast<std::size_t>(piece.size()) + breaks);
  char* out = bytes.data() + used;
  for (const QChar character : piece) {
    if (character == QChar(kParagraphSeparator)) {
      const std::string_view lineEnd = takeLineEnd();
      out = std::copy(lineEnd.begin(), lineEnd.end(), out);
      continue;
    }
    if (character == QChar(kLineSeparator)) {
      // A break inside a line, which the code page lacks: the usual line end.
      const std::string_view lineEnd = lineEndBytes(lineEndOf(m_format.lineBreak));
      out = std::copy(lineEnd.begin(), lineEnd.end(), out);
      continue;
    }
    const auto byte = codePage.byteOf(character.unicode());
    *out++ = byte ? static_cast<char>(*byte) : kReplacementByte;
  }
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
}

void TextAreaEncoder::encodeUtf8(QStringView piece, std::string& bytes) {
  QStringEncoder encoder(QStringEncoder::Utf8);
  const QChar* const end = piece.end();
  for (const QChar* lineStart = piece.begin();;) {
    const QChar* const lineEnd = std::find(lineStart, end, QChar(kParagraphSeparator));
    const QStringView line(lineStart, lineEnd);
    const std::size_t used = bytes.size();
    bytes.resize(used + static_cast<std::size_t>(encoder.requiredSpace(line.size())));
    char* const written = encoder.appendToBuffer(bytes.data() + used, line);
    bytes.resize(static_cast<std::size_t>(written - bytes.data()));
    if (lineEnd == end) {
      return;
    }
    bytes += takeLineEnd();
    lineStart = lineEnd + 1;
  }
}

std::string encodeTextAreaText(QStringView rawText, const TextFileFormat& format) {
  std::string bytes;
  TextAreaEncoder(format).encodeNext(rawText, bytes);
  return bytes;
}

} // namespace scrivlet
