#include "textbuffer/buffer_search.h"

#include "textbuffer/text_codec.h"

#include <QChar>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string.h>
#include <memory>

namespace scrivlet {
namespace {

/// The case fold of every character of the basic plane, built once, so that a search
/// folds a character in one step.
const std::array<char32_t, 0x10000>& basicPlaneFolds() {
  static const auto folds = [] {
    auto table = std::make_unique<std::array<char32_t, 0x10000>>();
    for (char32_t character = 0; character < table->size(); ++character) {
      (*table)[character] = QChar::toCaseFolded(character);
    }
    return table;
  }();
  return *folds;
}

char32_t foldOf(char32_t character) {
  return character < 0x10000 ? basicPlaneFolds()[character] : QChar::toCaseFolded(character);
}

/// A single-byte code page read case-blind: each byte stands for the first byte whose
/// character folds as its own does.
struct FoldedCodePage {
  std::array<char32_t, 256> foldOfByte{}; ///< the fold of each byte's character
  std::array<unsigned char, 256> folded{};
};

FoldedCodePage makeFoldedCodePage(const SingleByteCodePage& codePage) {
  FoldedCodePage page;
  for (unsigned byte = 0; byte < 256; ++byte) {
    page.foldOfByte[byte] = foldOf(codePage.characterOf(static_cast<unsigned char>(byte)));
  }
  for (unsigned byte = 0; byte < 256; ++byte) {
    const auto first = std::find(page.foldOfByte.begin(), page.foldOfByte.end(), page.foldOfByte[byte]);
    page.folded[byte] = static_cast<unsigned char>(first - page.foldOfByte.begin());
  }
  return page;
}

const FoldedCodePage& foldedCodePage(TextEncoding encoding) {
  static const FoldedCodePage windows1251 = makeFoldedCodePage(*singleByteCodePage(TextEncoding::Windows1251));
  static const FoldedCodePage koi8r = makeFoldedCodePage(*singleByteCodePage(TextEncoding::Koi8R));
  static const FoldedCodePage cp866 = makeFoldedCodePage(*singleByteCodePage(TextEncoding::Cp866));
  switch (encoding) {
  case TextEncoding::Koi8R:
    return koi8r;
  case TextEncoding::Cp866:
    return cp866;
  case TextEncoding::Windows1251:
  case TextEncoding::Utf8:
    break;
  }
  return windows1251;
}

/// The characters of a needle, a line end as one kLineEnd and a surrogate pair as
/// one character.
std::vector<char32_t> charactersOf(QStringView needle) {
  std::vector<char32_t> characters;
  for (qsizetype at = 0; at < needle.size(); ++at) {
    const char16_t unit = needle[at].unicode();
    if (unit == u'\r' || unit == u'\n') {
      characters.push_back(BufferNeedle::kLineEnd);
      if (unit == u'\r' && at + 1 < needle.size() && needle[at + 1] == u'\n') {
        ++at;
      }
      continue;
    }
    if (QChar::isHighSurrogate(unit) && at + 1 < needle.size() && needle[at + 1].isLowSurrogate()) {
      characters.push_back(QChar::surrogateToUcs4(unit, needle[at + 1].unicode()));
      ++at;
      continue;
    }
    characters.push_back(QChar::isSurrogate(unit) ? BufferNeedle::kNoCharacter : unit);
  }
  return characters;
}

/// Reads a buffer's folded characters forward from a place, across its runs.
class FoldedReader {
public:
  FoldedReader(const TextBuffer& buffer, std::size_t span, std::size_t offset)
      : m_buffer(buffer), m_span(span), m_offset(offset), m_bytes(buffer.span(span)) {}

  std::size_t position() const { return m_buffer.spanStart(m_span) + m_offset; }

  /// The next folded character, kLineEnd for a line end; nothing at the end.
  std::optional<char32_t> next(TextEncoding encoding) {
    const int byte = takeByte();
    if (byte < 0) {
      return std::nullopt;
    }
    if (byte == '\r') {
      if (peekByte() == '\n') {
        takeByte();
      }
      return BufferNeedle::kLineEnd;
    }
    if (byte == '\n') {
      return BufferNeedle::kLineEnd;
    }
    if (encoding != TextEncoding::Utf8) {
      return foldedCodePage(encoding).folded[static_cast<unsigned char>(byte)];
    }
    return nextUtf8(byte);
  }

private:
  char32_t nextUtf8(int lead) {
    if (lead < 0x80) {
      return foldOf(static_cast<char32_t>(lead));
    }
    int following = 0;
    char32_t character = 0;
    if (lead >= 0xF0) {
      following = 3;
      character = static_cast<char32_t>(lead & 0x07);
    } else if (lead >= 0xE0) {
      following = 2;
      character = static_cast<char32_t>(lead & 0x0F);
    } else if (lead >= 0xC0) {
      following = 1;
      character = static_cast<char32_t>(lead & 0x1F);
    } else {
      return BufferNeedle::kNoCharacter;
    }
    for (int i = 0; i < following; ++i) {
      const int byte = peekByte();
      if (byte < 0 || (byte & 0xC0) != 0x80) {
        return BufferNeedle::kNoCharacter;
      }
      takeByte();
      character = character << 6 | static_cast<char32_t>(byte & 0x3F);
    }
    return foldOf(character);
  }

  /// The next byte, or -1 at the end of the text.
  int peekByte() {
    while (m_offset == m_bytes.size()) {
      if (m_span + 1 >= m_buffer.spanCount()) {
        return -1;
      }
      ++m_span;
      m_offset = 0;
      m_bytes = m_buffer.span(m_span);
    }
    return static_cast<unsigned char>(m_bytes[m_offset]);
  }

  int takeByte() {
    const int byte = peekByte();
    if (byte >= 0) {
      ++m_offset;
    }
    return byte;
  }

  const TextBuffer& m_buffer;
  std::size_t m_span;
  std::size_t m_offset;
  std::string_view m_bytes;
};

/// True when the bytes hold a short run of bytes at a place; within the bytes. Small
/// enough to be compared in place rather than by a call.
bool holdsAt(std::string_view bytes, std::size_t at, std::string_view part) {
  if (part.size() > bytes.size() - at) {
    return false;
  }
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (bytes[at + i] != part[i]) {
      return false;
    }
  }
  return true;
}

/// Whether a match was told within one run.
enum class RunMatch { Match, NoMatch, ReachesNextRun };

/// Matches a needle without line ends against the bytes of one run, comparing each
/// character's ways of writing byte for byte: no decoding, no folding. end receives
/// the offset after a match.
RunMatch matchInRun(const BufferNeedle& needle, std::string_view bytes, std::size_t offset, std::size_t& end) {
  if (needle.encoding() != TextEncoding::Utf8) {
    const std::vector<char32_t>& units = needle.units();
    if (units.size() > bytes.size() - offset) {
      return RunMatch::ReachesNextRun;
    }
    const auto& folded = foldedCodePage(needle.encoding()).folded;
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (folded[static_cast<unsigned char>(bytes[offset + i])] != units[i]) {
        return RunMatch::NoMatch;
      }
    }
    end = offset + units.size();
    return RunMatch::Match;
  }
  std::size_t at = offset;
  for (const std::vector<std::string>& variants : needle.characterVariants()) {
    bool matched = false;
    bool mayReach = false;
    for (const std::string& variant : variants) {
      if (at + variant.size() > bytes.size()) {
        mayReach = true;
        continue;
      }
      if (holdsAt(bytes, at, variant)) {
        at += variant.size();
        matched = true;
        break;
      }
    }
    if (!matched) {
      return mayReach ? RunMatch::ReachesNextRun : RunMatch::NoMatch;
    }
  }
  end = at;
  return RunMatch::Match;
}

/// The end of a match starting at a place, or nothing.
std::optional<std::size_t> matchAt(const TextBuffer& buffer, const BufferNeedle& needle, std::size_t span,
                                   std::size_t offset) {
  if (!needle.characterVariants().empty()) {
    std::size_t end = 0;
    switch (matchInRun(needle, buffer.span(span), offset, end)) {
    case RunMatch::Match:
      return buffer.spanStart(span) + end;
    case RunMatch::NoMatch:
      return std::nullopt;
    case RunMatch::ReachesNextRun:
      break;
    }
  }
  FoldedReader reader(buffer, span, offset);
  for (const char32_t unit : needle.units()) {
    const std::optional<char32_t> read = reader.next(needle.encoding());
    if (read != unit) {
      return std::nullopt;
    }
  }
  return reader.position();
}

/// True when a match may start at a place: its byte may start one, and it is not the
/// LF of a CR LF, whose line end starts at the CR. For UTF-8, the byte after a lead
/// byte must fit too.
bool mayStartAt(const TextBuffer& buffer, const BufferNeedle& needle, std::size_t span, std::string_view bytes,
                std::size_t offset) {
  const auto byte = static_cast<unsigned char>(bytes[offset]);
  if (!needle.mayStartWith(byte)) {
    return false;
  }
  if (byte == '\n') {
    const bool afterCr = offset > 0 ? bytes[offset - 1] == '\r' : span > 0 && buffer.span(span - 1).back() == '\r';
    return !afterCr;
  }
  if (needle.encoding() == TextEncoding::Utf8 && byte >= 0xC0 && offset + 1 < bytes.size()) {
    return needle.mayFollowStart(static_cast<unsigned char>(bytes[offset + 1]));
  }
  return true;
}

bool canSearch(const TextBuffer& buffer, const BufferNeedle& needle) {
  return !needle.isEmpty() && needle.canMatch() && needle.encoding() == buffer.format().encoding &&
         buffer.size() > 0;
}

/// Every character whose fold differs from itself, by its fold: the other cases of a
/// folded character. Built once, from the whole of Unicode.
const std::vector<std::pair<char32_t, char32_t>>& unfoldings() {
  static const auto pairs = [] {
    std::vector<std::pair<char32_t, char32_t>> made;
    for (char32_t character = 0; character <= 0x10FFFF; ++character) {
      const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
      if (!surrogate && foldOf(character) != character) {
        made.emplace_back(foldOf(character), character);
      }
    }
    std::sort(made.begin(), made.end());
    return made;
  }();
  return pairs;
}

std::string utf8Of(char32_t character) {
  std::string bytes;
  appendUtf8(character, bytes);
  return bytes;
}

/// The bytes of every character that folds to a folded one, in an encoding.
std::vector<std::string> variantsOf(char32_t folded, TextEncoding encoding) {
  std::vector<std::string> variants;
  if (folded == BufferNeedle::kLineEnd || folded == BufferNeedle::kNoCharacter) {
    return variants;
  }
  if (encoding != TextEncoding::Utf8) {
    const FoldedCodePage& page = foldedCodePage(encoding);
    for (unsigned byte = 0; byte < 256; ++byte) {
      if (page.folded[byte] == folded && byte != '\r' && byte != '\n') {
        variants.emplace_back(1, static_cast<char>(byte));
      }
    }
    return variants;
  }
  variants.push_back(utf8Of(folded));
  const auto& pairs = unfoldings();
  for (auto pair = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(folded, char32_t{0}));
       pair != pairs.end() && pair->first == folded; ++pair) {
    variants.push_back(utf8Of(pair->second));
  }
  return variants;
}

} // namespace

BufferNeedle::BufferNeedle(QStringView needle, TextEncoding encoding) : m_encoding(encoding) {
  for (const char32_t character : charactersOf(needle)) {
    if (character == kLineEnd || character == kNoCharacter) {
      m_canMatch = m_canMatch && character == kLineEnd;
      m_units.push_back(character);
      continue;
    }
    const char32_t fold = foldOf(character);
    if (encoding == TextEncoding::Utf8) {
      m_units.push_back(fold);
      continue;
    }
    // The byte of any character of the code page that folds as this one does.
    const FoldedCodePage& page = foldedCodePage(encoding);
    const auto byte = std::find(page.foldOfByte.begin(), page.foldOfByte.end(), fold);
    if (byte == page.foldOfByte.end()) {
      m_canMatch = false;
      m_units.push_back(kNoCharacter);
      continue;
    }
    m_units.push_back(page.folded[static_cast<std::size_t>(byte - page.foldOfByte.begin())]);
  }
  if (m_units.empty() || !m_canMatch) {
    return;
  }
  // The ways of writing each character before the first line end, whose own ways
  // depend on the bytes after it.
  std::vector<Variants> leadingVariants;
  for (const char32_t unit : m_units) {
    if (unit == kLineEnd) {
      break;
    }
    leadingVariants.push_back(variantsOf(unit, encoding));
  }
  markStartBytes(leadingVariants.empty() ? Variants{} : leadingVariants.front());
  makeAnchorSets(leadingVariants);
  if (leadingVariants.size() == m_units.size()) {
    m_characterVariants = std::move(leadingVariants);
  }
}

void BufferNeedle::markStartBytes(const Variants& firstVariants) {
  if (m_units.front() == kLineEnd) {
    m_startBytes['\r'] = true;
    m_startBytes['\n'] = true;
    return;
  }
  for (const std::string& variant : firstVariants) {
    m_startBytes[static_cast<unsigned char>(variant[0])] = true;
    if (variant.size() > 1) {
      m_secondBytes[static_cast<unsigned char>(variant[1])] = true;
    }
  }
}

namespace {

/// With more anchor bytes than this, a scan for them costs more than trying each start
/// in turn: a later character with more is never chosen, and a search by the first
/// character's tries each start.
constexpr std::size_t kMostAnchorBytes = 6;
/// A character after more lengths than this of the characters before it gets no anchor
/// set, nor do those after it: each anchor byte found would stand for too many starts.
constexpr std::size_t kMostPrefixLengths = 8;

void addAnchor(BufferNeedle::AnchorSet& set, std::size_t offset, const std::string& variant) {
  const auto byte = static_cast<unsigned char>(variant.back());
  const std::size_t back = offset + variant.size() - 1;
  set.anchors.push_back({byte, back, offset, variant});
  if (std::find(set.bytes.begin(), set.bytes.end(), byte) == set.bytes.end()) {
    set.bytes.push_back(byte);
  }
  set.longestBack = std::max(set.longestBack, back);
}

} // namespace

void BufferNeedle::makeAnchorSets(const std::vector<Variants>& leadingVariants) {
  if (m_units.front() == kLineEnd) {
    AnchorSet lineEnds;
    addAnchor(lineEnds, 0, "\r");
    addAnchor(lineEnds, 0, "\n");
    m_anchorSets.push_back(std::move(lineEnds));
    return;
  }
  // Every length in bytes the characters before the current one may take together.
  // In UTF-8 the cases of a few letters differ in length (Cyrillic "о" has a 3-byte
  // form), so a character after them stands at one of several offsets in a match.
  std::vector<std::size_t> prefixLengths = {0};
  for (std::size_t character = 0; character < leadingVariants.size(); ++character) {
    AnchorSet set;
    set.character = character;
    for (const std::size_t offset : prefixLengths) {
      for (const std::string& variant : leadingVariants[character]) {
        addAnchor(set, offset, variant);
      }
    }
    if (character == 0 || set.bytes.size() <= kMostAnchorBytes) {
      m_anchorSets.push_back(std::move(set));
    }
    std::vector<std::size_t> longer;
    for (const std::size_t offset : prefixLengths) {
      for (const std::string& variant : leadingVariants[character]) {
        longer.push_back(offset + variant.size());
      }
    }
    std::sort(longer.begin(), longer.end());
    longer.erase(std::unique(longer.begin(), longer.end()), longer.end());
    if (longer.size() > kMostPrefixLengths) {
      return;
    }
    prefixLengths = std::move(longer);
  }
}

const BufferNeedle::AnchorSet& BufferNeedle::rarestAnchors(const ByteCounts& sample, std::size_t sampleSize) const {
  const std::size_t scanCost = sampleSize / kBytesPerScannedByte;
  const AnchorSet* rarest = &m_anchorSets.front();
  std::size_t leastCost = std::numeric_limits<std::size_t>::max();
  for (const AnchorSet& set : m_anchorSets) {
    if (set.bytes.size() > kMostAnchorBytes) {
      continue;
    }
    std::size_t cost = set.bytes.size() * scanCost;
    for (const unsigned char byte : set.bytes) {
      cost += sample[byte];
    }
    if (cost < leastCost) {
      rarest = &set;
      leastCost = cost;
    }
  }
  return *rarest;
}

namespace {

/// Tries the starts [first, last] of a run one by one, forward, as they may cross
/// into the next runs.
std::optional<ByteRange> tryEachForward(const TextBuffer& buffer, const BufferNeedle& needle, std::size_t span,
                                        std::size_t first, std::size_t end) {
  const std::string_view bytes = buffer.span(span);
  for (std::size_t offset = first; offset < end; ++offset) {
    if (!mayStartAt(buffer, needle, span, bytes, offset)) {
      continue;
    }
    if (const std::optional<std::size_t> matchEnd = matchAt(buffer, needle, span, offset)) {
      return ByteRange{buffer.spanStart(span) + offset, *matchEnd};
    }
  }
  return std::nullopt;
}

std::optional<ByteRange> tryEachBackward(const TextBuffer& buffer, const BufferNeedle& needle, std::size_t span,
                                         std::size_t first, std::size_t end) {
  const std::string_view bytes = buffer.span(span);
  for (std::size_t offset = end; offset-- > first;) {
    if (!mayStartAt(buffer, needle, span, bytes, offset)) {
      continue;
    }
    if (const std::optional<std::size_t> matchEnd = matchAt(buffer, needle, span, offset)) {
      return ByteRange{buffer.spanStart(span) + offset, *matchEnd};
    }
  }
  return std::nullopt;
}

bool scansForAnchors(const BufferNeedle::AnchorSet& anchors) {
  return anchors.bytes.size() <= kMostAnchorBytes;
}

/// A search among the starts [first, end) of a run, each of which has room in the run
/// for every anchor of a match starting there: memchr looks for each of the anchors'
/// bytes, which skips the text between them many bytes at a time.
class AnchoredSearch {
public:
  AnchoredSearch(const TextBuffer& buffer, const BufferNeedle& needle, const BufferNeedle::AnchorSet& anchors,
                 std::size_t span, std::size_t first, std::size_t end)
      : m_buffer(buffer), m_needle(needle), m_anchors(anchors), m_span(span), m_bytes(buffer.span(span)),
        m_first(first), m_end(end), m_longestBack(anchors.longestBack) {}

  std::optional<ByteRange> forward() {
    const std::size_t limit = std::min(m_bytes.size(), m_end + m_longestBack);
    const char* const data = m_bytes.data();
    const auto nextOf = [data, limit](unsigned char byte, std::size_t from) -> std::size_t {
      const void* found = from < limit ? std::memchr(data + from, byte, limit - from) : nullptr;
      return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : limit;
    };
    const std::vector<unsigned char>& anchorBytes = m_anchors.bytes;
    std::array<std::size_t, kMostAnchorBytes> next{};
    for (std::size_t i = 0; i < anchorBytes.size(); ++i) {
      next[i] = nextOf(anchorBytes[i], m_first);
    }
    for (;;) {
      const auto nearest = static_cast<std::size_t>(
          std::min_element(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(anchorBytes.size())) - next.begin());
      const std::size_t at = next[nearest];
      if (at == limit || isSettledForward(at)) {
        return m_best;
      }
      tryAnchorsAt(at, Way::Forward);
      next[nearest] = nextOf(anchorBytes[nearest], at + 1);
    }
  }

  std::optional<ByteRange> backward() {
    const std::size_t searched = std::min(m_bytes.size(), m_end + m_longestBack);
    const char* const data = m_bytes.data();
    // One past the last anchor before a place, or 0 when there is none.
    const auto previousOf = [data](unsigned char byte, std::size_t before) -> std::size_t {
      const void* found = before > 0 ? ::memrchr(data, byte, before) : nullptr;
      return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - data) + 1 : 0;
    };
    const std::vector<unsigned char>& anchorBytes = m_anchors.bytes;
    std::array<std::size_t, kMostAnchorBytes> previous{};
    for (std::size_t i = 0; i < anchorBytes.size(); ++i) {
      previous[i] = previousOf(anchorBytes[i], searched);
    }
    for (;;) {
      const auto nearest = static_cast<std::size_t>(
          std::max_element(previous.begin(), previous.begin() + static_cast<std::ptrdiff_t>(anchorBytes.size())) -
          previous.begin());
      if (previous[nearest] == 0 || isSettledBackward(previous[nearest] - 1)) {
        return m_best;
      }
      const std::size_t at = previous[nearest] - 1;
      tryAnchorsAt(at, Way::Backward);
      previous[nearest] = previousOf(anchorBytes[nearest], at);
    }
  }

private:
  enum class Way { Forward, Backward };

  /// Forward: a later anchor could still mean an earlier start, by longer ways of
  /// writing the characters up to it, only within the longest of them.
  bool isSettledForward(std::size_t at) const { return m_best && at > m_bestStart + m_longestBack; }
  /// Backward: no start after the best lies before an anchor at or before it.
  bool isSettledBackward(std::size_t at) const { return m_best && at <= m_bestStart; }

  /// Tries the starts an anchor byte at a place stands for, keeping the earliest match
  /// (forward) or the latest (backward).
  void tryAnchorsAt(std::size_t at, Way way) {
    const auto byte = static_cast<unsigned char>(m_bytes[at]);
    for (const BufferNeedle::Anchor& anchor : m_anchors.anchors) {
      if (anchor.byte != byte || at < m_first + anchor.back) {
        continue;
      }
      const std::size_t start = at - anchor.back;
      const bool better = !m_best || (way == Way::Forward ? start < m_bestStart : start > m_bestStart);
      if (start >= m_end || !better || !holdsAt(m_bytes, start + anchor.offset, anchor.variant) ||
          !mayStartAt(m_buffer, m_needle, m_span, m_bytes, start)) {
        continue;
      }
      if (const std::optional<std::size_t> matchEnd = matchAt(m_buffer, m_needle, m_span, start)) {
        m_best = ByteRange{m_buffer.spanStart(m_span) + start, *matchEnd};
        m_bestStart = start;
      }
    }
  }

  const TextBuffer& m_buffer;
  const BufferNeedle& m_needle;
  const BufferNeedle::AnchorSet& m_anchors;
  std::size_t m_span;
  std::string_view m_bytes;
  std::size_t m_first;
  std::size_t m_end;
  std::size_t m_longestBack;
  std::optional<ByteRange> m_best;
  std::size_t m_bestStart = 0;
};

/// The starts of a run from which on an anchor may lie beyond the run.
std::size_t tailOf(const BufferNeedle::AnchorSet& anchors, std::size_t size) {
  return size > anchors.longestBack ? size - anchors.longestBack : 0;
}

/// The bytes a search looks at to choose its anchors: those it is about to cross first.
constexpr std::size_t kSampleBytes = 32 * 1024;

/// How often each byte occurs in the text's bytes [from, to).
BufferNeedle::ByteCounts countBytes(const TextBuffer& buffer, std::size_t from, std::size_t to) {
  BufferNeedle::ByteCounts counts{};
  for (std::size_t span = buffer.spanAt(from); from < to; ++span) {
    const std::string_view bytes = buffer.span(span);
    const std::size_t offset = from - buffer.spanStart(span);
    const std::size_t end = std::min(bytes.size(), to - buffer.spanStart(span));
    for (std::size_t at = offset; at < end; ++at) {
      ++counts[static_cast<unsigned char>(bytes[at])];
    }
    from = buffer.spanStart(span) + end;
  }
  return counts;
}

/// The anchors likely to be rarest in the text a search crosses, told from a sample
/// of it: the bytes [from, to).
const BufferNeedle::AnchorSet& anchorsFor(const TextBuffer& buffer, const BufferNeedle& needle, std::size_t from,
                                          std::size_t to) {
  if (needle.anchorSets().size() == 1) {
    return needle.anchorSets().front();
  }
  return needle.rarestAnchors(countBytes(buffer, from, to), to - from);
}

} // namespace

std::optional<ByteRange> findForward(const TextBuffer& buffer, const BufferNeedle& needle, std::size_t from) {
  if (!canSearch(buffer, needle) || from >= buffer.size()) {
    return std::nullopt;
  }
  const BufferNeedle::AnchorSet& anchors =
      anchorsFor(buffer, needle, from, from + std::min(kSampleBytes, buffer.size() - from));
  for (std::size_t span = buffer.spanAt(from); span < buffer.spanCount(); ++span) {
    const std::size_t size = buffer.span(span).size();
    const std::size_t start = buffer.spanStart(span);
    const std::size_t first = from > start ? from - start : 0;
    // Starts whose anchors all lie in the run go by anchors; the few at its end are
    // tried one by one, as their characters may cross into the next run.
    std::size_t tail = scansForAnchors(anchors) ? std::max(first, tailOf(anchors, size)) : first;
    if (tail > first) {
      if (auto match = AnchoredSearch(buffer, needle, anchors, span, first, tail).forward()) {
        return match;
      }
    }
    if (auto match = tryEachForward(buffer, needle, span, tail, size)) {
      return match;
    }
  }
  return std::nullopt;
}

std::optional<ByteRange> findBackward(const TextBuffer& buffer, const BufferNeedle& needle, std::size_t before) {
  before = std::min(before, buffer.size());
  if (!canSearch(buffer, needle) || before == 0) {
    return std::nullopt;
  }
  const BufferNeedle::AnchorSet& anchors = anchorsFor(buffer, needle, before - std::min(kSampleBytes, before), before);
  for (std::size_t span = buffer.spanAt(before - 1) + 1; span-- > 0;) {
    const std::size_t size = buffer.span(span).size();
    const std::size_t end = std::min(size, before - buffer.spanStart(span));
    const std::size_t tail = scansForAnchors(anchors) ? std::min(end, tailOf(anchors, size)) : 0;
    if (auto match = tryEachBackward(buffer, needle, span, tail, end)) {
      return match;
    }
    if (tail > 0) {
      if (auto match = AnchoredSearch(buffer, needle, anchors, span, 0, tail).backward()) {
        return match;
      }
    }
  }
  return std::nullopt;
}

} // namespace scrivlet
