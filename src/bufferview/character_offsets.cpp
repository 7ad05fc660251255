#include "bufferview/character_offsets.h"

#include <algorithm>

namespace scrivlet {

namespace {

/// The characters of a line and its line end.
std::uint64_t charactersWithLineEnd(const TextBuffer& buffer, std::size_t line) {
  return buffer.textPositionOf(buffer.lineEnd(line)).column + 1;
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
    std::uint64_t offset = m_kept.back();
    for (std::size_t at = from; at < from + kStride; ++at) {
      offset += charactersWithLineEnd(buffer, at);
    }
    m_kept.push_back(offset);
  }
}

std::uint64_t CharacterOffsets::lineStartOffset(const TextBuffer& buffer, std::size_t line) {
  extendTo(buffer, line);
  const std::size_t kept = std::min(line / kStride, m_kept.size() - 1);
  std::uint64_t offset = m_kept[kept];
  for (std::size_t at = kept * kStride; at < line; ++at) {
    offset += charactersWithLineEnd(buffer, at);
  }
  return offset;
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
