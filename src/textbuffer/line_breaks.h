#pragma once

// Where lines break in one run of bytes: the building block of a text buffer's line
// index. A line ends with CR LF, with a lone LF or with a lone CR, as the text area
// has always read them. A break is noted at its last byte: every LF, and every CR
// whose next byte is no LF. The line after a break starts one byte after that.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace scrivlet {

/// An ascending list of byte positions, stored in about four bytes each (a 1 GiB
/// document of short lines needs some 100 MB less than with eight), in chunks, so
/// that it grows without ever copying the whole list.
class BreakPositions {
public:
  /// Adds a position greater than every one so far.
  void append(std::size_t position);

  std::size_t size() const { return m_size; }
  /// How many positions lie below position.
  std::size_t countBelow(std::size_t position) const;
  /// The position of rank index, from 0; index must be below size().
  std::size_t at(std::size_t index) const;

private:
  /// Positions from base on, each as its distance from base.
  struct Chunk {
    std::size_t base = 0;
    std::size_t firstIndex = 0;
    std::vector<std::uint32_t> offsets;
  };
  static constexpr std::size_t kChunkPositions = std::size_t{1} << 16;

  std::vector<Chunk> m_chunks;
  std::size_t m_size = 0;
};

/// Appends the breaks of bytes[from, to) to breaks, in order, positions counted from
/// the start of bytes. A CR is judged by the byte after it, which may lie beyond to;
/// a CR that is the last of bytes counts as a break. Runs without a CR or LF go by
/// eight bytes at a time.
void appendLineBreaks(std::string_view bytes, std::size_t from, std::size_t to, BreakPositions& breaks);

} // namespace scrivlet
