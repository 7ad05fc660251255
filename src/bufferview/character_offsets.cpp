#include "bufferview/character_offsets.h"

#include "textbuffer/text_codec.h"

#include <algorithm>

namespace scrivlet {

namespace {

/// The characters of a line and its line end.
std::uint64_t charactersWithLineEnd(const TextBuffer& buffer, std::size_t line) {
  return buffer.textPositionOf(buffer.lineEnd(line)).column + 1;
}

/// The characters of the bytes [from, to), which start and end at line starts: every
/// UTF-16 unit, a CR LF one character. One pass over the bytes, with no question
/// per line, so that counting a whole document costs about as much as reading it.
std::uint64_t charactersOfLines(const TextBuffer& buffer, std::size_t from, std::size_t to) {
  if (from >= to) {
    return 0;
  }
  const bool utf8 = buffer.format().encoding == TextEncoding::Utf8;
  std::uint64_t units = utf8 ? 0 : to - from;
  std::uint64_t crLfs = 0;
  bool crBefore = false;
  for (std::size_t index = buffer.spanAt(from); index < buffer.spanCount() && buffer.spanStart(index) < to; ++index) {
    const std::string_view span = buffer.span(index);
    const std::size_t start = std::max(from, buffer.spanStart(index)) - buffer.spanStart(index);
    const std::size_t end = std::min(to, buffer.spanStart(index) + span.size()) - buffer.spanStart(index);
    const std::string_view bytes = span.substr(start, end - start);
    if (utf8) {
      for (const char byte : bytes) {
        units += utf16UnitsStartedBy(static_cast<unsigned char>(byte));
      }
    }
    if (crBefore && !bytes.empty() && bytes.front() == '\n') {
      ++crLfs;
    }
    for (std::size_t at = bytes.find('\r'); at != std::string_view::npos; at = bytes.find('\r', at + 1)) {
      if (at + 1 < bytes.size() && bytes[at + 1] == '\n') {
        ++crLfs;
      }
    }
    crBefore = !bytes.empty() && bytes.back() == '\r';
  }
  return units - crLfs;
}

} // namespace

void CharacterOffsets::extendTo(const TextBuffer& buffer, std::size_t line) {
  // Lines in the stretch of the last kept offset need none counted, nor the number of
  // lines, which a text still being indexed does not know yet.
  if ((m_kept.size() - 1) * kStride + kStride > line) {
    return;
  }
  const std::size_t lines = buffer.lineCount();
  while ((m_kept.size() - 1) * kStride + kStride <= std::min(line, lines - 1)) {
    const std::size_t from = (m_kept.size() - 1) * kStride;
    m_kept.push_back(m_kept.back() +
                     charactersOfLines(buffer, buffer.lineStart(from), buffer.lineStart(from + kStride)));
  }
}

std::uint64_t CharacterOffsets::lineStartOffset(const TextBuffer& buffer, std::size_t line) {
  extendTo(buffer, line);
  const std::size_t kept = std::min(line / kStride, m_kept.size() - 1);
  return m_kept[kept] + charactersOfLines(buffer, buffer.lineStart(kept * kStride), buffer.lineStart(line));
}

std::uint64_t CharacterOffsets::offsetOf(const TextBuffer& buffer, std::size_t position) {
  const TextPosition at = buffer.textPositionOf(position);
  return lineStartOffset(buffer, at.line) + at.column;
}

std::size_t CharacterOffsets::positionOf(const TextBuffer& buffer, std::uint64_t offset) {
  const std::size_t lines = buffer.lineCount();
  // Keep counting until a kept offset passes the one asked, or the lines run out.
  while (m_kept.back() <= offset && m_kept.size() * kStride < lines) {
    extendTo(buffer, m_kept.size() * kStride);
  }
  const auto after = std::upper_bound(m_kept.begin(), m_kept.end(), offset);
  const auto kept = static_cast<std::size_t>(after - m_kept.begin()) - 1;
  std::uint64_t lineOffset = m_kept[kept];
  for (std::size_t line = kept * kStride; line < lines; ++line) {
    const std::uint64_t length = charactersWithLineEnd(buffer, line);
    if (offset < lineOffset + length) {
      return buffer.positionOf({line, static_cast<std::size_t>(offset - lineOffset)});
    }
    lineOffset += length;
  }
  return buffer.size();
}

void CharacterOffsets::forgetFrom(std::size_t line) {
  m_kept.resize(std::min(m_kept.size(), line / kStride + 1));
}

} // namespace scrivlet
