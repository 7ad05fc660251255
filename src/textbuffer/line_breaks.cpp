#include "textbuffer/line_breaks.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace scrivlet {

void BreakPositions::append(std::size_t position) {
  const bool needsChunk = m_chunks.empty() || m_chunks.back().offsets.size() == kChunkPositions ||
                          position - m_chunks.back().base > std::numeric_limits<std::uint32_t>::max();
  if (needsChunk) {
    m_chunks.push_back({position, m_size, {}});
  }
  Chunk& chunk = m_chunks.back();
  chunk.offsets.push_back(static_cast<std::uint32_t>(position - chunk.base));
  ++m_size;
}

std::size_t BreakPositions::countBelow(std::size_t position) const {
  // The chunks before the last one whose base lies below position hold only
  // positions below it.
  const auto after = std::partition_point(m_chunks.begin(), m_chunks.end(),
                                          [position](const Chunk& chunk) { return chunk.base < position; });
  if (after == m_chunks.begin()) {
    return 0;
  }
  const Chunk& chunk = *(after - 1);
  const std::size_t distance = position - chunk.base;
  if (distance > std::numeric_limits<std::uint32_t>::max()) {
    return chunk.firstIndex + chunk.offsets.size();
  }
  const auto below = std::lower_bound(chunk.offsets.begin(), chunk.offsets.end(), static_cast<std::uint32_t>(distance));
  return chunk.firstIndex + static_cast<std::size_t>(below - chunk.offsets.begin());
}

std::size_t BreakPositions::at(std::size_t index) const {
  const auto after = std::partition_point(m_chunks.begin(), m_chunks.end(),
                                          [index](const Chunk& chunk) { return chunk.firstIndex <= index; });
  const Chunk& chunk = *(after - 1);
  return chunk.base + chunk.offsets[index - chunk.firstIndex];
}

namespace {

/// True when one of the eight bytes is below 0x0E, so may be a CR or an LF.
bool mayHoldLineEnd(std::uint64_t eight) {
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  constexpr std::uint64_t kHighBits = 0x8080808080808080U;
  return ((eight - kOnes * 0x0E) & ~eight & kHighBits) != 0;
}

} // namespace

void appendLineBreaks(std::string_view bytes, std::size_t from, std::size_t to, BreakPositions& breaks) {
  const char* const data = bytes.data();
  std::size_t at = from;
  while (at < to) {
    if (to - at >= 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, data + at, sizeof eight);
      if (!mayHoldLineEnd(eight)) {
        at += 8;
        continue;
      }
    }
    const std::size_t end = std::min(to, at + 8);
    for (; at < end; ++at) {
      const char byte = data[at];
      if (byte == '\n') {
        breaks.append(at);
      } else if (byte == '\r' && (at + 1 == bytes.size() || data[at + 1] != '\n')) {
        breaks.append(at);
      }
    }
  }
}

} // namespace scrivlet
