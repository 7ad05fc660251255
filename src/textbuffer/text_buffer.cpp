/*
 * Answers queries and makes edits on a text held as a list of pieces, each an offset and length in
 * either the original bytes or the store of typed bytes. An edit splits pieces at its borders,
 * takes out or puts in whole pieces, joins neighbours that run on, and recounts the running totals
 * of bytes and line breaks, which queries binary-search. Edits are recorded as pieces too, so undo
 * and redo put runs back without copying text. The original's index has to be complete before the
 * first edit, because completing it rewrites piece 0 as the whole original.
 */
#include "textbuffer/text_buffer.h"

#include "textbuffer/text_codec.h"

#include "encryption/secret_bytes.h"
#include "platform/file_io.h"

#include <QStringDecoder>

#include <algorithm>
#include <iterator>

namespace scrivlet {
namespace {

std::size_t totalLength(const auto& pieces) {
  std::size_t length = 0;
  for (const auto& piece : pieces) {
    length += piece.length;
  }
  return length;
}

} // namespace

TextBuffer::TextBuffer(std::shared_ptr<const OriginalBytes> original, const TextFileFormat& format)
    : m_originalOwner(std::move(original)), m_format(format) {
  takeArrivedBytes();
  finishIndexOnceWhole();
}

// Takes the view afresh, since the earlier one may have moved; offsets already indexed stay right
// because bytes that have arrived do not change. With a mark expected and only its first byte in,
// the text is empty and no piece is made, which keeps empty pieces out of the list.
void TextBuffer::takeArrivedBytes() {
  std::string_view text = m_originalOwner->bytes();
  // A mark that has not wholly arrived yet is no text either.
  if (m_format.byteOrderMark && kUtf8ByteOrderMark.starts_with(text.substr(0, kUtf8ByteOrderMark.size()))) {
    text.remove_prefix(std::min(text.size(), kUtf8ByteOrderMark.size()));
  }
  m_original = text;
  if (text.empty()) {
    return;
  }
  // Nothing can be edited while the text arrives: it is the one piece of the original.
  if (m_pieces.empty()) {
    m_pieces.push_back({Source::Original, 0, 0, 0});
  }
  m_pieces[0].length = text.size();
  m_pieceStarts = {0, text.size()};
  m_breaksBefore = {0, 0};
}

std::size_t TextBuffer::indexableEnd() const {
  // A CR at the end of what has arrived waits for the byte after it, which may be LF.
  if (!m_originalOwner->isComplete() && !m_original.empty() && m_original.back() == '\r') {
    return m_original.size() - 1;
  }
  return m_original.size();
}

void TextBuffer::finishIndexOnceWhole() const {
  if (m_indexedTo != m_original.size() || !m_originalOwner->isComplete()) {
    return;
  }
  // Nothing can have been edited before the index was complete: the text is the
  // one piece of the original.
  if (!m_pieces.empty()) {
    m_pieces[0] = makePiece(Source::Original, 0, m_original.size());
    recountBreaksFrom(0);
  }
  m_indexComplete = true;
}

bool TextBuffer::indexSome(std::size_t byteBudget) {
  if (isIndexed()) {
    return true;
  }
  const std::size_t end = indexableEnd();
  // A budget of 0 counts as 1, so that a caller looping on this call moves forward while there are
  // bytes to index. With 100 indexed, an end of 130 and a budget of 50, the step is cut to 30.
  const std::size_t to = m_indexedTo + std::min(std::max<std::size_t>(byteBudget, 1), end - m_indexedTo);
  appendLineBreaks(m_original, m_indexedTo, to, m_originalBreaks);
  m_indexedTo = to;
  finishIndexOnceWhole();
  return isIndexed();
}

void TextBuffer::completeIndex() const {
  if (isIndexed()) {
    return;
  }
  const std::size_t end = indexableEnd();
  appendLineBreaks(m_original, m_indexedTo, end, m_originalBreaks);
  m_indexedTo = end;
  finishIndexOnceWhole();
  // Of a text still arriving, the index covers what is in so far.
  if (!isIndexed() && !m_pieces.empty()) {
    // The closing CR that indexableEnd held back still counts here: "ab\r" so far gives two lines,
    // since closingCrBreak sees no LF after it.
    m_pieces[0] = makePiece(Source::Original, 0, m_original.size());
    recountBreaksFrom(0);
  }
}

std::string_view TextBuffer::sourceBytes(Source source) const {
  return source == Source::Original ? m_original : std::string_view(m_added);
}

const BreakPositions& TextBuffer::sourceBreaks(Source source) const {
  return source == Source::Original ? m_originalBreaks : m_addedBreaks;
}

std::size_t TextBuffer::sourceBreaksIn(Source source, std::size_t start, std::size_t end) const {
  const BreakPositions& breaks = sourceBreaks(source);
  return breaks.countBelow(end) - breaks.countBelow(start);
}

// Counts the noted breaks before the last byte and judges the last byte by itself, because the
// source's index judged it by a neighbour that may not follow it in the text. A final LF counts
// here, a final CR is left to closingCrBreak. Cutting "a\r\nb" after the CR gives "a\r" with 0 and
// "\nb" with 1, still one break in all.
TextBuffer::Piece TextBuffer::makePiece(Source source, std::size_t start, std::size_t length) const {
  Piece piece{source, start, length, 0};
  if (length == 0) {
    return piece;
  }
  const std::size_t last = start + length - 1;
  piece.breaks = sourceBreaksIn(source, start, last) + (sourceBytes(source)[last] == '\n' ? 1 : 0);
  return piece;
}

std::string_view TextBuffer::pieceBytes(const Piece& piece) const {
  return sourceBytes(piece.source).substr(piece.start, piece.length);
}

std::size_t TextBuffer::closingCrBreak(std::size_t index) const {
  const std::string_view bytes = pieceBytes(m_pieces[index]);
  if (bytes.empty() || bytes.back() != '\r') {
    return 0;
  }
  // Calling front() relies on the list holding no empty piece. If "x" comes between "a\r" and
  // "\nb", the CR no longer meets an LF and becomes a break of its own.
  if (index + 1 < m_pieces.size() && pieceBytes(m_pieces[index + 1]).front() == '\n') {
    return 0;
  }
  return 1;
}

// The entry at index must already be right, and through closingCrBreak it depends on the first
// byte of the piece at index. A caller that changed which piece follows another therefore starts
// at the earlier of the two.
void TextBuffer::recountBreaksFrom(std::size_t index) const {
  m_breaksBefore.resize(m_pieces.size() + 1);
  m_breaksBefore[0] = 0;
  for (std::size_t i = index; i < m_pieces.size(); ++i) {
    m_breaksBefore[i + 1] = m_breaksBefore[i] + m_pieces[i].breaks + closingCrBreak(i);
  }
}

void TextBuffer::recountFrom(std::size_t index) {
  m_pieceStarts.resize(m_pieces.size() + 1);
  m_pieceStarts[0] = 0;
  for (std::size_t i = index; i < m_pieces.size(); ++i) {
    m_pieceStarts[i + 1] = m_pieceStarts[i] + m_pieces[i].length;
  }
  recountBreaksFrom(index);
}

std::size_t TextBuffer::spanAt(std::size_t position) const {
  if (m_pieces.empty()) {
    return 0;
  }
  const auto starts = m_pieceStarts.begin();
  // The search leaves out the final entry, the text's size, so the end of the text falls to the
  // last piece. With starts {0, 5, 9}, position 4 gives 0 and both 5 and 9 give 1.
  const auto after = std::upper_bound(starts, starts + static_cast<std::ptrdiff_t>(m_pieces.size()), position);
  return static_cast<std::size_t>(after - starts) - 1;
}

std::string_view TextBuffer::span(std::size_t index) const {
  return pieceBytes(m_pieces[index]);
}

std::size_t TextBuffer::lineCount() const {
  completeIndex();
  return m_breaksBefore.back() + 1;
}

std::size_t TextBuffer::lineOf(std::size_t position) const {
  if (!isIndexed() && position < m_indexedTo) {
    return m_originalBreaks.countBelow(position);
  }
  completeIndex();
  if (position >= size()) {
    return m_breaksBefore.back();
  }
  // The breaks that end before position: those of the pieces before its own, and
  // those inside its own before it, none of which is the piece's last byte.
  const std::size_t index = spanAt(position);
  const Piece& piece = m_pieces[index];
  const std::size_t offset = position - m_pieceStarts[index];
  return m_breaksBefore[index] + sourceBreaksIn(piece.source, piece.start, piece.start + offset);
}

// Turns a break's offset in the source into one in the text. For a piece from source byte 10
// placed at 100, a break at 14 gives 100 + 4 + 1 = 105. k must lie between 1 and the breaks the
// totals count for the piece.
std::size_t TextBuffer::positionAfterBreak(std::size_t index, std::size_t k) const {
  const Piece& piece = m_pieces[index];
  const BreakPositions& breaks = sourceBreaks(piece.source);
  const std::size_t first = breaks.countBelow(piece.start);
  const std::size_t inner = breaks.countBelow(piece.start + piece.length - 1) - first;
  if (k <= inner) {
    return m_pieceStarts[index] + (breaks.at(first + k - 1) - piece.start) + 1;
  }
  // The break at the piece's last byte: an LF, or a CR that no LF follows.
  return m_pieceStarts[index + 1];
}

std::size_t TextBuffer::lineStart(std::size_t line) const {
  if (!isIndexed() && line <= m_originalBreaks.size()) {
    // Within the part indexed so far of a text not yet edited.
    return line == 0 ? 0 : m_originalBreaks.at(line - 1) + 1;
  }
  completeIndex();
  if (line == 0) {
    return 0;
  }
  if (line > m_breaksBefore.back()) {
    return size();
  }
  const auto totals = m_breaksBefore.begin() + 1;
  const auto reaching = std::lower_bound(totals, m_breaksBefore.end(), line);
  const auto index = static_cast<std::size_t>(reaching - totals);
  return positionAfterBreak(index, line - m_breaksBefore[index]);
}

std::size_t TextBuffer::lineEnd(std::size_t line) const {
  if (!isIndexed() && line < m_originalBreaks.size()) {
    const std::size_t lastByte = m_originalBreaks.at(line);
    const bool crLf = m_original[lastByte] == '\n' && lastByte > lineStart(line) && m_original[lastByte - 1] == '\r';
    return crLf ? lastByte - 1 : lastByte;
  }
  if (line + 1 >= lineCount()) {
    return size();
  }
  const std::size_t start = lineStart(line);
  const std::size_t next = lineStart(line + 1);
  if (next - start >= 2 && byteAt(next - 1) == '\n' && byteAt(next - 2) == '\r') {
    return next - 2;
  }
  return next - 1;
}

char TextBuffer::byteAt(std::size_t position) const {
  const std::size_t index = spanAt(position);
  return span(index)[position - m_pieceStarts[index]];
}

QString TextBuffer::lineText(std::size_t line) const {
  return text(lineStart(line), lineEnd(line));
}

QString TextBuffer::text(std::size_t from, std::size_t to) const {
  to = std::min(to, size());
  if (from >= to) {
    return {};
  }
  if (const SingleByteCodePage* const codePage = singleByteCodePage(m_format.encoding)) {
    return decodeSingleByte(from, to, *codePage);
  }
  // The bytes are joined first, so that bytes that are not UTF-8 decode as they do in
  // one piece. A large text is better written into large pages, which fault in far
  // fewer times; a byte of UTF-8 gives at most one UTF-16 unit.
  std::string bytes;
  // Reserving the whole length keeps the appends below from moving the bytes to a new store, so
  // the wiping on exit covers the one place they were.
  bytes.reserve(to - from);
  preferLargePages(bytes.data(), bytes.capacity());
  // The text may be a secret: this working copy is overwritten once decoded.
  const WipeOnExit wipeBytesRead(bytes);
  for (std::size_t index = spanAt(from); index < m_pieces.size() && m_pieceStarts[index] < to; ++index) {
    const std::size_t start = std::max(from, m_pieceStarts[index]);
    const std::size_t end = std::min(to, m_pieceStarts[index + 1]);
    bytes += span(index).substr(start - m_pieceStarts[index], end - start);
  }
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  preferLargePages(reinterpret_cast<char*>(text.data()), bytes.size() * sizeof(QChar));
  // ConvertInitialBom keeps a U+FEFF at the start of the range as a character, which Qt would
  // otherwise drop. Stateless makes a sequence cut off at the end come out now instead of being
  // held for a later call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  const QChar* const end = decoder.appendToBuffer(text.data(), QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  text.truncate(end - text.constData());
  foldLineEnds(text);
  return text;
}

QString TextBuffer::decodeSingleByte(std::size_t from, std::size_t to, const SingleByteCodePage& codePage) const {
  // Straight from the runs into the characters, each line end folded to '\n' on the
  // way: one pass, and no working copy of the bytes (a copy of a large selection
  // costs about what reading it does).
  QString text(static_cast<qsizetype>(to - from), Qt::Uninitialized);
  char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
  // Fresh pages cost a fault each: a large text is better written into large ones.
  preferLargePages(reinterpret_cast<char*>(begin), (to - from) * sizeof(char16_t));
  char16_t* out = begin;
  bool crBefore = false;
  for (std::size_t index = spanAt(from); index < m_pieces.size() && m_pieceStarts[index] < to; ++index) {
    const std::size_t start = std::max(from, m_pieceStarts[index]);
    const std::size_t end = std::min(to, m_pieceStarts[index + 1]);
    std::string_view bytes = span(index).substr(start - m_pieceStarts[index], end - start);
    // The LF belongs to the CR that ended the run before, already written as '\n'. Runs "a\r" and
    // "\nb" give "a", '\n', "b".
    if (crBefore && !bytes.empty() && bytes.front() == '\n') {
      bytes.remove_prefix(1);
    }
    crBefore = false;
    // The characters between two CRs in a tight loop; each CR (with an LF after it)
    // becomes one '\n'.
    while (!bytes.empty()) {
      const std::size_t cr = std::min(bytes.find('\r'), bytes.size());
      for (const char byte : bytes.substr(0, cr)) {
        *out++ = codePage.characterOf(static_cast<unsigned char>(byte));
      }
      if (cr == bytes.size()) {
        break;
      }
      *out++ = u'\n';
      const bool lfAfter = cr + 1 < bytes.size() && bytes[cr + 1] == '\n';
      crBefore = cr + 1 == bytes.size();
      bytes.remove_prefix(cr + (lfAfter ? 2 : 1));
    }
  }
  text.truncate(out - begin);
  return text;
}

std::size_t TextBuffer::positionOf(TextPosition position) const {
  if (position.line >= lineCount()) {
    return size();
  }
  const std::size_t start = lineStart(position.line);
  const std::size_t end = lineEnd(position.line);
  if (m_format.encoding != TextEncoding::Utf8) {
    return start + std::min(position.column, end - start);
  }
  std::size_t units = 0;
  for (std::size_t index = spanAt(start); index < m_pieces.size() && m_pieceStarts[index] < end; ++index) {
    const std::string_view bytes = span(index);
    const std::size_t last = std::min(end, m_pieceStarts[index + 1]);
    for (std::size_t at = std::max(start, m_pieceStarts[index]); at < last; ++at) {
      // Counting units at the byte that starts a character makes the returned position a character
      // boundary. In "aéb", é takes two bytes, so column 2 is reached at byte 3.
      const std::size_t started = utf16UnitsStartedBy(static_cast<unsigned char>(bytes[at - m_pieceStarts[index]]));
      // A column inside a surrogate pair means the character that holds it.
      if (started > 0 && position.column < units + started) {
        return at;
      }
      units += started;
    }
  }
  return end;
}

TextPosition TextBuffer::textPositionOf(std::size_t position) const {
  position = std::min(position, size());
  const std::size_t line = lineOf(position);
  const std::size_t start = lineStart(line);
  if (m_format.encoding != TextEncoding::Utf8) {
    return {line, position - start};
  }
  std::size_t units = 0;
  for (std::size_t index = spanAt(start); index < m_pieces.size() && m_pieceStarts[index] < position; ++index) {
    const std::string_view bytes = span(index);
    const std::size_t last = std::min(position, m_pieceStarts[index + 1]);
    for (std::size_t at = std::max(start, m_pieceStarts[index]); at < last; ++at) {
      units += utf16UnitsStartedBy(static_cast<unsigned char>(bytes[at - m_pieceStarts[index]]));
    }
  }
  return {line, units};
}

// The bytes must not be empty, as back() is read below; insert and replace return before this when
// they are. Pieces hold offsets, not pointers, and so survive the move to a larger store.
std::size_t TextBuffer::appendAdded(std::string_view bytes) {
  const std::size_t start = m_added.size();
  if (m_added.capacity() - m_added.size() < bytes.size()) {
    // What was typed may be a secret: the store it outgrows is overwritten before it
    // is released, so that wipe() finds every typed byte in the one store left.
    std::string grown;
    grown.reserve(std::max(2 * m_added.capacity(), m_added.size() + bytes.size()));
    grown.append(m_added);
    wipeBytes(m_added.data(), m_added.capacity());
    m_added.swap(grown);
  }
  m_added += bytes;
  // A CR at the very end is judged when the byte after it comes.
  const std::size_t to = m_added.back() == '\r' ? m_added.size() - 1 : m_added.size();
  // Goes on from where the last call stopped, so a CR held back then is looked at again now that
  // its next byte is known.
  appendLineBreaks(m_added, m_addedIndexedTo, to, m_addedBreaks);
  m_addedIndexedTo = to;
  return start;
}

std::size_t TextBuffer::splitAt(std::size_t position) {
  if (position >= size()) {
    return m_pieces.size();
  }
  const std::size_t index = spanAt(position);
  const std::size_t offset = position - m_pieceStarts[index];
  if (offset == 0) {
    return index;
  }
  const Piece piece = m_pieces[index];
  m_pieces[index] = makePiece(piece.source, piece.start, offset);
  m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                  makePiece(piece.source, piece.start + offset, piece.length - offset));
  recountFrom(index);
  return index + 1;
}

// Keeps the list short: typed characters land one after another in m_added, so typing on extends
// one piece instead of adding more. Added runs 10 to 11 and 11 to 12 become 10 to 12.
void TextBuffer::joinWithPrevious(std::size_t index) {
  if (index == 0 || index >= m_pieces.size()) {
    return;
  }
  const Piece& before = m_pieces[index - 1];
  const Piece& after = m_pieces[index];
  if (before.source != after.source || before.start + before.length != after.start) {
    return;
  }
  // Counting anew rather than adding the two counts brings in a CR at the seam that no LF follows,
  // which was outside either piece's own count.
  m_pieces[index - 1] = makePiece(before.source, before.start, before.length + after.length);
  m_pieces.erase(m_pieces.begin() + static_cast<std::ptrdiff_t>(index));
  recountFrom(index - 1);
}

std::vector<TextBuffer::Piece> TextBuffer::takePieces(std::size_t from, std::size_t to) {
  const std::size_t first = splitAt(from);
  // The split at from comes first: splitting at to afterwards adds a piece behind first and leaves
  // that index right. In the other order, end would be stale.
  const std::size_t end = splitAt(to);
  const auto begin = m_pieces.begin();
  std::vector<Piece> taken(begin + static_cast<std::ptrdiff_t>(first), begin + static_cast<std::ptrdiff_t>(end));
  m_pieces.erase(begin + static_cast<std::ptrdiff_t>(first), begin + static_cast<std::ptrdiff_t>(end));
  // Starts one piece early, since the piece before the gap may end in a CR whose following byte is
  // now a different one.
  recountFrom(first > 0 ? first - 1 : 0);
  joinWithPrevious(first);
  return taken;
}

void TextBuffer::putPieces(std::size_t position, const std::vector<Piece>& pieces) {
  if (pieces.empty()) {
    return;
  }
  const std::size_t index = splitAt(position);
  m_pieces.insert(m_pieces.begin() + static_cast<std::ptrdiff_t>(index), pieces.begin(), pieces.end());
  recountFrom(index > 0 ? index - 1 : 0);
  // The far seam is joined first; joining the near one shortens the list and would shift the index
  // of the far one.
  joinWithPrevious(index + pieces.size());
  joinWithPrevious(index);
}

void TextBuffer::apply(const Change& change) {
  if (!change.removed.empty()) {
    takePieces(change.position, change.position + totalLength(change.removed));
  }
  putPieces(change.position, change.inserted);
}

void TextBuffer::revert(const Change& change) {
  if (!change.inserted.empty()) {
    takePieces(change.position, change.position + totalLength(change.inserted));
  }
  putPieces(change.position, change.removed);
}

void TextBuffer::record(Change change, bool joinsLastStep) {
  m_redoSteps.clear();
  if (joinsLastStep && !m_undoSteps.empty()) {
    m_undoSteps.back().changes.push_back(std::move(change));
    // A joined change takes a new id too. If the step was saved as 3 and typing joins it, the id
    // becomes 4, say, and the text counts as modified.
    m_undoSteps.back().stateId = m_nextStateId++;
    return;
  }
  UndoStep step;
  step.changes.push_back(std::move(change));
  step.stateId = m_nextStateId++;
  m_undoSteps.push_back(std::move(step));
}

std::size_t TextBuffer::insert(std::size_t position, QStringView text, EditOrigin origin) {
  completeIndex();
  position = std::min(position, size());
  const std::string bytes = encodeText(text, m_format);
  if (bytes.empty()) {
    return 0;
  }
  const bool joins = continuesTyping(m_typingEnd, origin, position, text);
  const std::size_t start = appendAdded(bytes);
  Change change{position, {}, {makePiece(Source::Added, start, bytes.size())}};
  apply(change);
  record(std::move(change), joins);
  // Text of more than one character, or from a command, ends the run, so what is typed next gets
  // an undo step of its own.
  if (origin == EditOrigin::Typing && isOneCharacter(text)) {
    m_typingEnd = position + bytes.size();
  } else {
    m_typingEnd.reset();
  }
  return bytes.size();
}

void TextBuffer::remove(std::size_t from, std::size_t to) {
  completeIndex();
  to = std::min(to, size());
  if (from >= to) {
    return;
  }
  m_typingEnd.reset();
  record({from, takePieces(from, to), {}}, false);
}

std::size_t TextBuffer::replace(std::size_t from, std::size_t to, QStringView text, EditOrigin origin) {
  completeIndex();
  to = std::min(to, size());
  if (from >= to) {
    return insert(from, text, origin);
  }
  const std::string bytes = encodeText(text, m_format);
  m_typingEnd.reset();
  record({from, takePieces(from, to), {}}, false);
  if (bytes.empty()) {
    return 0;
  }
  const std::size_t start = appendAdded(bytes);
  Change change{from, {}, {makePiece(Source::Added, start, bytes.size())}};
  apply(change);
  // Joining the removal just recorded makes both one step; undo first takes the new bytes out,
  // then puts the old runs back.
  record(std::move(change), true);
  if (origin == EditOrigin::Typing && isOneCharacter(text)) {
    m_typingEnd = from + bytes.size();
  }
  return bytes.size();
}

std::size_t TextBuffer::move(std::size_t from, std::size_t to, std::size_t destination) {
  completeIndex();
  to = std::min(to, size());
  destination = std::min(destination, size());
  if (from >= to || (destination >= from && destination <= to)) {
    return from;
  }
  m_typingEnd.reset();
  std::vector<Piece> moved = takePieces(from, to);
  record({from, moved, {}}, false);
  // The destination counts in the text before the removal. Moving 1 to 3 of "abcdef" to 5 leaves
  // "adef", so the target is 5 - 2 = 3 and the result "adebcf".
  const std::size_t target = destination > to ? destination - (to - from) : destination;
  Change change{target, {}, std::move(moved)};
  apply(change);
  record(std::move(change), true);
  return target;
}

std::optional<std::size_t> TextBuffer::undo() {
  m_typingEnd.reset();
  if (m_undoSteps.empty()) {
    return std::nullopt;
  }
  UndoStep step = std::move(m_undoSteps.back());
  m_undoSteps.pop_back();
  // Each change's position refers to the text left by the changes before it, so they are reverted
  // last to first.
  for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change) {
    revert(*change);
  }
  const Change& first = step.changes.front();
  // For a replace of 3 bytes at 10, the first change is the removal, and the caret goes to 13.
  const std::size_t caret = first.position + totalLength(first.removed);
  m_redoSteps.push_back(std::move(step));
  return caret;
}

std::optional<std::size_t> TextBuffer::redo() {
  m_typingEnd.reset();
  if (m_redoSteps.empty()) {
    return std::nullopt;
  }
  UndoStep step = std::move(m_redoSteps.back());
  m_redoSteps.pop_back();
  for (const Change& change : step.changes) {
    apply(change);
  }
  const Change& last = step.changes.back();
  const std::size_t caret = last.position + totalLength(last.inserted);
  // The step keeps its stateId while it passes between the two lists, so redoing up to the saved
  // text makes isModified false again.
  m_undoSteps.push_back(std::move(step));
  return caret;
}

std::vector<EditSpan> TextBuffer::undoChanges() const {
  std::vector<EditSpan> changes;
  if (m_undoSteps.empty()) {
    return changes;
  }
  // An undo reverts the step's changes from the last to the first.
  const std::vector<Change>& step = m_undoSteps.back().changes;
  for (auto change = step.rbegin(); change != step.rend(); ++change) {
    changes.push_back({change->position, totalLength(change->inserted), totalLength(change->removed)});
  }
  return changes;
}

std::vector<EditSpan> TextBuffer::redoChanges() const {
  std::vector<EditSpan> changes;
  if (m_redoSteps.empty()) {
    return changes;
  }
  for (const Change& change : m_redoSteps.back().changes) {
    changes.push_back({change.position, totalLength(change.removed), totalLength(change.inserted)});
  }
  return changes;
}

void TextBuffer::wipe() {
  // This has to come before the assignment, after which the old store is out of reach.
  wipeBytes(m_added.data(), m_added.capacity());
  // The undo steps name runs of the sources, never their bytes; they go with the rest.
  *this = TextBuffer(storedOriginalBytes({}), m_format);
}

void TextBuffer::write(const std::function<void(std::string_view)>& sink) const {
  if (m_format.byteOrderMark) {
    sink(kUtf8ByteOrderMark);
  }
  for (const Piece& piece : m_pieces) {
    sink(pieceBytes(piece));
  }
}

TextBuffer::Snapshot TextBuffer::snapshot() const {
  Snapshot snapshot;
  snapshot.m_original = m_originalOwner;
  // One copy of all that was typed, made first so that the runs can be views of it. Views of
  // m_added would dangle once appendAdded moves to a larger store.
  snapshot.m_added = std::make_shared<const std::string>(m_added);
  snapshot.m_runs.reserve(m_pieces.size() + 1);
  if (m_format.byteOrderMark) {
    snapshot.m_runs.push_back(kUtf8ByteOrderMark);
  }
  for (const Piece& piece : m_pieces) {
    const std::string_view source = piece.source == Source::Original ? m_original : std::string_view(*snapshot.m_added);
    snapshot.m_runs.push_back(source.substr(piece.start, piece.length));
  }
  for (const std::string_view run : snapshot.m_runs) {
    snapshot.m_size += run.size();
  }
  return snapshot;
}

} // namespace scrivlet
