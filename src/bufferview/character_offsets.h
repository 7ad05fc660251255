#pragma once

// Character offsets into a whole document, as screen readers count them: every
// character a UTF-16 unit, every line end one character. Counting from the start for
// each question would cost a pass over millions of lines per caret move, so the
// offsets of every few thousandth line are kept and the count starts there.

#include "textbuffer/text_buffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scrivlet {

class CharacterOffsets {
public:
  /// The offset of the character at a byte position (of the end, for size()).
  std::uint64_t offsetOf(const TextBuffer& buffer, std::size_t position);
  /// The byte position of an offset; the end of the text for one beyond it.
  std::size_t positionOf(const TextBuffer& buffer, std::uint64_t offset);
  /// Forgets what an edit from line on may have changed.
  void forgetFrom(std::size_t line);

private:
  /// Kept offsets are those of lines 0, kStride, 2 kStride, ...
  static constexpr std::size_t kStride = 4096;

  std::uint64_t lineStartOffset(const TextBuffer& buffer, std::size_t line);
  /// Counts on until the kept offsets reach line's stretch, or the last line.
  void extendTo(const TextBuffer& buffer, std::size_t line);

  std::vector<std::uint64_t> m_kept{0};
};

} // namespace scrivlet
