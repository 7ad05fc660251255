/*
 * Finds line breaks in a run of bytes and keeps their positions in a compact ascending list that
 * can be queried by rank or by position. The scan hands each CR or LF to one test, which appends
 * those that end a line. Both lookups binary-search the chunks, so they rely on positions being
 * appended in ascending order.
 */
#include "textbuffer/line_breaks.h"

#include "platform/eight_bytes.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace scrivlet {

void BreakPositions::append(std::size_t position) {
  // The distance is unsigned, so a position below the last base would wrap to a huge value and
  // open a chunk out of order.
  const bool needsChunk = m_chunks.empty() || m_chunks.back().offsets.size() == kChunkPositions ||
                          position - m_chunks.back().base > std::numeric_limits<std::uint32_t>::max();
  if (needsChunk) {
    // The chunk's first position becomes its base, so its first offset is 0 and no chunk stays
    // empty.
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
  // Every offset fits 32 bits, so all lie below such a distance; the cast further down would cut
  // it short.
  if (distance > std::numeric_limits<std::uint32_t>::max()) {
    return chunk.firstIndex + chunk.offsets.size();
  }
  const auto below = std::lower_bound(chunk.offsets.begin(), chunk.offsets.end(), static_cast<std::uint32_t>(distance));
  return chunk.firstIndex + static_cast<std::size_t>(below - chunk.offsets.begin());
}

std::size_t BreakPositions::at(std::size_t index) const {
  const auto after = std::partition_point(m_chunks.begin(), m_chunks.end(),
                                          [index](const Chunk& chunk) { return chunk.firstIndex <= index; });
  // The first chunk has firstIndex 0, so a valid index always leaves a chunk before after.
  const Chunk& chunk = *(after - 1);
  return chunk.base + chunk.offsets[index - chunk.firstIndex];
}

namespace {

/// The place, from the lowest address, of the first byte whose high bit a mask holds.
std::size_t lowestByteOf(std::uint64_t mask) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(mask)) / 8;
  }
}

void noteBreakAt(std::string_view bytes, std::size_t at, BreakPositions& breaks) {
  // In "a\r\nb" the CR at 1 is passed over and the LF at 2 is noted.
  if (bytes[at] == '\n' || at + 1 == bytes.size() || bytes[at + 1] != '\n') {
    breaks.append(at);
  }
}

} // namespace

void appendLineBreaks(std::string_view bytes, std::size_t from, std::size_t to, BreakPositions& breaks) {
  constexpr std::uint64_t kEveryLf = everyByteIs('\n');
  constexpr std::uint64_t kEveryCr = everyByteIs('\r');
  const char* const data = bytes.data();
  std::size_t at = from;
  // Eight bytes at a time: a mask of the CRs and LFs among them, taken lowest
  // address first.
  for (; to - at >= 8; at += 8) {
    const std::uint64_t eight = loadEightBytes(data + at);
    for (std::uint64_t found = bytesEqualTo(eight, kEveryLf) | bytesEqualTo(eight, kEveryCr); found != 0;
         found &= found - 1) {
      noteBreakAt(bytes, at + lowestByteOf(found), breaks);
    }
  }
  for (; at < to; ++at) {
    if (data[at] == '\n' || data[at] == '\r') {
      noteBreakAt(bytes, at, breaks);
    }
  }
}

} // namespace scrivlet
