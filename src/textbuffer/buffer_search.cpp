#include "textbuffer/buffer_search.h"

#include <QChar>

#include <algorithm>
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

/// The end of a match starting at a place, or nothing.
std::optional<std::size_t> matchAt(const TextBuffer& buffer, const BufferNeedle& needle, std::size_t span,
                                   std::size_t offset) {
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
  // Characters beyond the basic plane (leads F0 to F4) are let through whatever
  // follows their lead.
  if (needle.encoding() == TextEncoding::Utf8 && byte >= 0xC0 && byte < 0xF0 && offset + 1 < bytes.size()) {
    return needle.mayFollowStart(static_cast<unsigned char>(bytes[offset + 1]));
  }
  return true;
}

bool canSearch(const TextBuffer& buffer, const BufferNeedle& needle) {
  return !needle.isEmpty() && needle.canMatch() && needle.encoding() == buffer.format().encoding &&
         buffer.size() > 0;
}

void markUtf8Start(char32_t character, std::array<bool, 256>& startBytes, std::array<bool, 256>& secondBytes) {
  if (character < 0x80) {
    startBytes[character] = true;
    return;
  }
  if (character < 0x800) {
    startBytes[0xC0 | (character >> 6)] = true;
    secondBytes[0x80 | (character & 0x3F)] = true;
    return;
  }
  startBytes[0xE0 | (character >> 12)] = true;
  secondBytes[0x80 | ((character >> 6) & 0x3F)] = true;
}

} // namespace

BufferNeedle::BufferNeedle(QStringView needle, TextEncoding encoding) : m_encoding(encoding) {
  const std::vector<char32_t> characters = charactersOf(needle);
  if (characters.empty()) {
    return;
  }
  const SingleByteCodePage* const codePage = singleByteCodePage(encoding);
  for (const char32_t character : characters) {
    if (character == kLineEnd || character == kNoCharacter) {
      m_canMatch = m_canMatch && character == kLineEnd;
      m_units.push_back(character);
      continue;
    }
    const char32_t fold = foldOf(character);
    if (codePage == nullptr) {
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

  const char32_t first = m_units.front();
  if (first == kLineEnd) {
    m_startBytes['\r'] = true;
    m_startBytes['\n'] = true;
    return;
  }
  if (codePage != nullptr) {
    const FoldedCodePage& page = foldedCodePage(encoding);
    for (unsigned byte = 0; byte < 256; ++byte) {
      m_startBytes[byte] = page.folded[byte] == first && byte != '\r' && byte != '\n';
    }
    return;
  }
  // Every character of the basic plane that folds to the first; characters beyond
  // it are rare enough to be checked whenever their lead bytes come.
  const auto& folds = basicPlaneFolds();
  for (char32_t character = 0; character < folds.size(); ++character) {
    const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
    if (!surrogate && folds[character] == first && character != u'\r' && character != u'\n') {
      markUtf8Start(character, m_startBytes, m_secondBytes);
    }
  }
  for (unsigned lead = 0xF0; lead <= 0xF4; ++lead) {
    m_startBytes[lead] = true;
  }
}

std::optional<ByteRange> findForward(const TextBuffer& buffer, const BufferNeedle& needle, std::size_t from) {
  if (!canSearch(buffer, needle) || from >= buffer.size()) {
    return std::nullopt;
  }
  for (std::size_t span = buffer.spanAt(from); span < buffer.spanCount(); ++span) {
    const std::string_view bytes = buffer.span(span);
    const std::size_t start = buffer.spanStart(span);
    for (std::size_t offset = from > start ? from - start : 0; offset < bytes.size(); ++offset) {
      if (!mayStartAt(buffer, needle, span, bytes, offset)) {
        continue;
      }
      if (const std::optional<std::size_t> end = matchAt(buffer, needle, span, offset)) {
        return ByteRange{start + offset, *end};
      }
    }
  }
  return std::nullopt;
}

std::optional<ByteRange> findBackward(const TextBuffer& buffer, const BufferNeedle& needle, std::size_t before) {
  before = std::min(before, buffer.size());
  if (!canSearch(buffer, needle) || before == 0) {
    return std::nullopt;
  }
  for (std::size_t span = buffer.spanAt(before - 1) + 1; span-- > 0;) {
    const std::string_view bytes = buffer.span(span);
    const std::size_t start = buffer.spanStart(span);
    for (std::size_t offset = std::min(bytes.size(), before - start); offset-- > 0;) {
      if (!mayStartAt(buffer, needle, span, bytes, offset)) {
        continue;
      }
      if (const std::optional<std::size_t> end = matchAt(buffer, needle, span, offset)) {
        return ByteRange{start + offset, *end};
      }
    }
  }
  return std::nullopt;
}

} // namespace scrivlet
