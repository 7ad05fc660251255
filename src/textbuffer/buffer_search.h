#pragma once

// Case-blind find over a text buffer, in its own encoding and without a copy of its
// text: the bytes are read where they lie, across pieces and line ends. Upper and
// lower case of every letter the encoding holds match each other (Cyrillic with Ё and
// ё, Latin, and the rest of the code page), by Unicode case folding as the text
// area's find does; nothing else is folded: "е" does not find "ё". A line end of the
// needle ('\n', '\r' or "\r\n") matches any line end of the text, CR LF, LF or CR.

#include "platform/text_encoding.h"
#include "textbuffer/text_buffer.h"

#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace scrivlet {

/// A needle folded for one encoding, ready to search documents in it.
class BufferNeedle {
public:
  BufferNeedle(QStringView needle, TextEncoding encoding);

  TextEncoding encoding() const { return m_encoding; }
  /// An empty needle never matches.
  bool isEmpty() const { return m_units.empty(); }
  /// False when the needle holds a character the encoding lacks in either case, so
  /// that no text in it can match.
  bool canMatch() const { return m_canMatch; }

  /// Folded characters, and kLineEnd for a line end.
  const std::vector<char32_t>& units() const { return m_units; }
  /// The bytes a match may start with.
  bool mayStartWith(unsigned char byte) const { return m_startBytes[byte]; }
  /// UTF-8 only: the bytes that may follow a first byte of two or more.
  bool mayFollowStart(unsigned char byte) const { return m_secondBytes[byte]; }

  /// A byte that ends one way of writing a character of the needle: a match may start
  /// back bytes before it, where variant stands offset bytes into the match.
  struct Anchor {
    unsigned char byte = 0;
    std::size_t back = 0;
    std::size_t offset = 0;
    std::string variant;
  };
  /// The anchors of one character of the needle: one for every way of writing it
  /// (every case of it, or each line end) after every length the characters before it
  /// may take, so that a scan for their bytes finds every match.
  struct AnchorSet {
    std::size_t character = 0; ///< the character's index in units()
    std::vector<Anchor> anchors;
    std::vector<unsigned char> bytes; ///< the anchors' bytes, each once
    std::size_t longestBack = 0;      ///< the most bytes a match starts before its anchor byte
  };
  /// The anchor sets a search may choose from, the first character's first. A later
  /// character has one when the needle holds no line end before it and its anchors are
  /// few enough to scan for.
  const std::vector<AnchorSet>& anchorSets() const { return m_anchorSets; }

  /// How often each byte occurs in a sample of text.
  using ByteCounts = std::array<std::size_t, 256>;
  /// The anchor set likely to give the fewest false hits in a text like the sample:
  /// the one whose bytes occur least in it, where each byte scanned for also counts as
  /// the hits of one byte in kBytesPerScannedByte of the sample, for the pass over the
  /// text that looks for it. Ties go to the earlier character.
  const AnchorSet& rarestAnchors(const ByteCounts& sample, std::size_t sampleSize) const;
  static constexpr std::size_t kBytesPerScannedByte = 1024;

  /// Every way of writing each character, when the needle holds no line end (whose
  /// ways depend on the bytes after it); else empty.
  const std::vector<std::vector<std::string>>& characterVariants() const { return m_characterVariants; }

  static constexpr char32_t kLineEnd = 0xFFFFFFFF;
  /// What a byte that starts no character reads as: it matches nothing.
  static constexpr char32_t kNoCharacter = 0xFFFFFFFE;

private:
  /// The bytes of every case of each character, in the encoding.
  using Variants = std::vector<std::string>;
  void markStartBytes(const Variants& firstVariants);
  void makeAnchorSets(const std::vector<Variants>& leadingVariants);

  TextEncoding m_encoding;
  std::vector<char32_t> m_units;
  bool m_canMatch = true;
  std::array<bool, 256> m_startBytes{};
  std::array<bool, 256> m_secondBytes{};
  std::vector<AnchorSet> m_anchorSets;
  std::vector<Variants> m_characterVariants;
};

/// The first match that starts at or after from, as the bytes it covers; nothing when
/// there is none, when the needle cannot match, or when it was folded for another
/// encoding than the buffer's.
std::optional<ByteRange> findForward(const TextBuffer& buffer, const BufferNeedle& needle, std::size_t from);

/// The last match that starts before before (it may end after it).
std::optional<ByteRange> findBackward(const TextBuffer& buffer, const BufferNeedle& needle, std::size_t before);

} // namespace scrivlet
