#include "bufferview/buffer_view.h"

#include "bufferview/buffer_view_accessible.h"
#include "encryption/secret_bytes.h"
#include "textbuffer/text_codec.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace scrivlet {

namespace {

/// Lines longer than this (in UTF-16 units) are laid out only around what the
/// horizontal scroll shows while wrap is off: laying out megabytes for one screen
/// would freeze the program.
constexpr int kLongLine = 4096;
/// With wrap on, lines longer than this are shown unwrapped and clipped as with wrap
/// off: wrapping a line means laying all of it out, which for megabytes would freeze
/// the program for seconds.
constexpr int kLongWrappedLine = 32768;
/// A clipped layout starts at a multiple of this many columns, so that scrolling
/// within one stretch keeps the same layout.
constexpr int kClipStep = 1024;
/// The cache keeps the layouts of the lines on screen and a few more; beyond this
/// many it drops those off screen.
constexpr std::size_t kCachedLayouts = 400;
/// The margin between the text and the left edge of the text area, in pixels.
/// The bytes of the line index built between two turns of the event loop: a few
/// milliseconds of work, so the program answers while a large document is indexed.
constexpr std::size_t kIndexSlice = std::size_t{16} << 20;
/// The bytes the first screen is shown from while the index is being built.
constexpr std::size_t kPreviewBytes = std::size_t{64} << 10;
/// A pause in typing this long (in milliseconds) starts a new undo step.
constexpr int kTypingPause = 1500;
/// A screen reader is told at most this many bytes of the text an edit took away or
/// put in: it speaks a few words of it, and a huge paste must not build a huge string.
constexpr std::size_t kAccessibleTextBytes = std::size_t{64} << 10;
/// While the mouse selects beyond the edge of the text area, the text scrolls a step
/// this often (in milliseconds)...
constexpr int kSelectingScrollInterval = 50;
/// ... by one row or a few columns, one more for every this many pixels the mouse is
/// beyond the edge, up to kSelectingScrollMostRows: the further out, the faster.
constexpr int kSelectingScrollRamp = 20;
constexpr int kSelectingScrollMostRows = 20;

enum class CharacterClass { Space, Word, Other };

CharacterClass classOf(QChar character) {
  if (character.isSpace()) {
    return CharacterClass::Space;
  }
  if (character.isLetterOrNumber() || character == u'_' || character.isMark() || character.isSurrogate()) {
    return CharacterClass::Word;
  }
  return CharacterClass::Other;
}

/// How many rows (or column steps) one tick of scrolling while selecting goes, for a
/// mouse this many pixels beyond the edge.
int selectingScrollSteps(int pixelsBeyond) {
  return std::min(kSelectingScrollMostRows, 1 + pixelsBeyond / kSelectingScrollRamp);
}

int clampedOffset(std::uint64_t offset) {
  return static_cast<int>(std::min<std::uint64_t>(offset, INT_MAX));
}

/// A column moved back so that it does not split a surrogate pair.
int characterStart(const QString& text, int column) {
  if (column > 0 && column < text.size() && text[column].isLowSurrogate() && text[column - 1].isHighSurrogate()) {
    return column - 1;
  }
  return column;
}

} // namespace

BufferView::BufferView(QWidget* parent) : QAbstractScrollArea(parent) {
  installBufferViewAccessibility();
  setObjectName(QStringLiteral("bufferView"));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setAcceptDrops(true);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  const QPalette colours = palette();
  m_textColour = colours.color(QPalette::Text);
  m_backgroundColour = colours.color(QPalette::Base);
  m_selectionBackground = colours.color(QPalette::Highlight);
  m_selectionText = colours.color(QPalette::HighlightedText);
  m_findColour = QColor(255, 230, 0);

  const int flashTime = QApplication::cursorFlashTime();
  m_caretBlink.setInterval(flashTime > 0 ? flashTime / 2 : 500);
  connect(&m_caretBlink, &QTimer::timeout, this, [this] {
    m_caretShown = !m_caretShown;
    updateCaretLine();
  });
  m_tripleClickWindow.setSingleShot(true);
  m_typingPause.setSingleShot(true);
  m_typingPause.setInterval(kTypingPause);
  connect(&m_typingPause, &QTimer::timeout, this, [this] {
    if (m_buffer != nullptr) {
      m_buffer->endTypingRun();
    }
  });
  m_indexing.setInterval(0);
  connect(&m_indexing, &QTimer::timeout, this, [this] { indexNextSlice(); });
  m_selectingScroll.setInterval(kSelectingScrollInterval);
  connect(&m_selectingScroll, &QTimer::timeout, this, [this] { scrollTowardsSelectingMouse(); });
}

BufferView::~BufferView() = default;

void BufferView::setBuffer(TextBuffer* buffer) {
  m_buffer = buffer;
  m_caret = 0;
  m_anchor = 0;
  m_desiredX.reset();
  m_topLine = 0;
  m_topOffset = 0;
  m_widestLine = 0;
  m_findHighlight.reset();
  m_preedit.clear();
  m_characterOffsets = {};
  // A selection the mouse was making belonged to the text that went.
  m_mouseSelecting = false;
  m_selectingScroll.stop();
  invalidateLayouts();
  if (isIndexing()) {
    m_indexing.start();
  } else {
    m_indexing.stop();
  }
  syncScrollBars();
  viewport()->update();
}

void BufferView::indexNextSlice() {
  if (m_buffer == nullptr || m_buffer->indexSome(kIndexSlice)) {
    noteIndexed();
  }
}

void BufferView::noteIndexed() {
  if (m_buffer != nullptr && m_buffer->isIndexed()) {
    m_indexing.stop();
    invalidateLayouts();
  }
  syncScrollBars();
  viewport()->update();
}

void BufferView::setWordWrap(WordWrap wrap) {
  if (m_wordWrap == wrap) {
    return;
  }
  // The top line stays where it is; only the pixels into it, which meant something
  // else in the other layout, are forgotten.
  m_wordWrap = wrap;
  m_topOffset = 0;
  m_widestLine = 0;
  horizontalScrollBar()->setValue(0);
  invalidateLayouts();
  clampAnchor();
  syncScrollBars();
  viewport()->update();
}

// -- Caret and selection

ByteRange BufferView::selection() const {
  return {std::min(m_caret, m_anchor), std::max(m_caret, m_anchor)};
}

QString BufferView::selectedText() const {
  if (m_buffer == nullptr || !hasSelection()) {
    return {};
  }
  const ByteRange range = selection();
  return m_buffer->text(range.start, range.end);
}

void BufferView::setSelection(std::size_t anchor, std::size_t caret) {
  if (m_buffer == nullptr) {
    return;
  }
  m_anchor = std::min(anchor, m_buffer->size());
  moveCaret(caret, Selecting::Extend);
}

void BufferView::selectAll() {
  if (m_buffer == nullptr) {
    return;
  }
  m_anchor = 0;
  moveCaret(m_buffer->size(), Selecting::Extend);
}

void BufferView::moveCaret(std::size_t position, Selecting selecting, bool keepDesiredX) {
  if (m_buffer == nullptr) {
    return;
  }
  position = std::min(position, m_buffer->size());
  const bool selectionWas = hasSelection();
  if (!m_preedit.isEmpty()) {
    invalidateFrom(m_buffer->lineOf(m_caret));
  }
  m_caret = position;
  if (selecting == Selecting::Move) {
    m_anchor = position;
  }
  if (!keepDesiredX) {
    m_desiredX.reset();
  }
  // A caret the user moves ends the run of typing: what comes next undoes apart.
  m_buffer->endTypingRun();
  if (hasSelection()) {
    offerSelectionToX();
  }
  ensureCaretVisible();
  restartCaretBlink();
  if (selectionWas || hasSelection()) {
    viewport()->update();
  }
  notifyAccessibleCaret();
  emit caretMoved();
}

std::size_t BufferView::previousCharacter(std::size_t position) const {
  if (position == 0) {
    return 0;
  }
  const TextPosition at = m_buffer->textPositionOf(position);
  if (at.column == 0) {
    return m_buffer->lineEnd(at.line - 1);
  }
  const QString text = m_buffer->lineText(at.line);
  const int column = characterStart(text, static_cast<int>(at.column) - 1);
  return m_buffer->positionOf({at.line, static_cast<std::size_t>(column)});
}

std::size_t BufferView::nextCharacter(std::size_t position) const {
  const TextPosition at = m_buffer->textPositionOf(position);
  if (position >= m_buffer->lineEnd(at.line)) {
    return m_buffer->lineStart(at.line + 1);
  }
  const QString text = m_buffer->lineText(at.line);
  int column = static_cast<int>(at.column) + 1;
  if (column < text.size() && text[column].isLowSurrogate()) {
    ++column;
  }
  return m_buffer->positionOf({at.line, static_cast<std::size_t>(column)});
}

std::size_t BufferView::previousWord(std::size_t position) const {
  const TextPosition at = m_buffer->textPositionOf(position);
  if (at.column == 0) {
    return previousCharacter(position);
  }
  const QString text = m_buffer->lineText(at.line);
  int column = static_cast<int>(at.column);
  while (column > 0 && classOf(text[column - 1]) == CharacterClass::Space) {
    --column;
  }
  if (column > 0) {
    const CharacterClass kind = classOf(text[column - 1]);
    while (column > 0 && classOf(text[column - 1]) == kind) {
      --column;
    }
  }
  return m_buffer->positionOf({at.line, static_cast<std::size_t>(column)});
}

std::size_t BufferView::nextWord(std::size_t position) const {
  const TextPosition at = m_buffer->textPositionOf(position);
  const QString text = m_buffer->lineText(at.line);
  int column = static_cast<int>(at.column);
  if (column >= text.size()) {
    return nextCharacter(position);
  }
  const CharacterClass kind = classOf(text[column]);
  if (kind != CharacterClass::Space) {
    while (column < text.size() && classOf(text[column]) == kind) {
      ++column;
    }
  }
  while (column < text.size() && classOf(text[column]) == CharacterClass::Space) {
    ++column;
  }
  return m_buffer->positionOf({at.line, static_cast<std::size_t>(column)});
}

ByteRange BufferView::wordAt(std::size_t position) const {
  const TextPosition at = m_buffer->textPositionOf(position);
  const QString text = m_buffer->lineText(at.line);
  if (text.isEmpty()) {
    return {position, position};
  }
  int column = std::min(static_cast<int>(at.column), static_cast<int>(text.size()) - 1);
  const CharacterClass kind = classOf(text[column]);
  int start = column;
  int end = column;
  while (start > 0 && classOf(text[start - 1]) == kind) {
    --start;
  }
  while (end < text.size() && classOf(text[end]) == kind) {
    ++end;
  }
  return {m_buffer->positionOf({at.line, static_cast<std::size_t>(start)}),
          m_buffer->positionOf({at.line, static_cast<std::size_t>(end)})};
}

ByteRange BufferView::lineAt(std::size_t position) const {
  const std::size_t line = m_buffer->lineOf(position);
  // The line end belongs to the line: a line selected and typed over goes whole.
  return {m_buffer->lineStart(line), m_buffer->lineStart(line + 1)};
}

// -- Commands

void BufferView::undo() {
  if (m_buffer != nullptr && !m_readOnly) {
    replayStep(m_buffer->undoChanges(), &TextBuffer::undo);
  }
}

void BufferView::redo() {
  if (m_buffer != nullptr && !m_readOnly) {
    replayStep(m_buffer->redoChanges(), &TextBuffer::redo);
  }
}

void BufferView::replayStep(const std::vector<EditSpan>& changes, std::optional<std::size_t> (TextBuffer::*step)()) {
  const ChangedStretch stretch = changedStretch(changes, m_buffer->size());
  const TextBefore before = noteTextBefore({stretch.start, stretch.oldEnd});
  const std::optional<std::size_t> caret = (m_buffer->*step)();
  if (caret) {
    // A step may have changed lines anywhere: every layout goes.
    invalidateLayouts();
    afterEdit(before, changes, *caret);
  }
}

bool BufferView::selectionFitsClipboard() const {
  const ByteRange range = selection();
  return range.end - range.start <= m_clipboardLimit;
}

void BufferView::copy() {
  if (!hasSelection()) {
    return;
  }
  if (!selectionFitsClipboard()) {
    emit selectionTooLargeForClipboard();
    return;
  }
  QApplication::clipboard()->setText(selectedText(), QClipboard::Clipboard);
}

void BufferView::cut() {
  if (m_readOnly || !hasSelection()) {
    return;
  }
  if (!selectionFitsClipboard()) {
    // Cut takes nothing away that it could not put on the clipboard.
    emit selectionTooLargeForClipboard();
    return;
  }
  copy();
  deleteSelection();
}

void BufferView::paste() {
  pasteFrom(QClipboard::Clipboard);
}

void BufferView::pasteFrom(QClipboard::Mode mode) {
  if (m_buffer == nullptr || m_readOnly) {
    return;
  }
  const QString text = QApplication::clipboard()->text(mode);
  if (!text.isEmpty()) {
    insertText(text);
  }
}

void BufferView::moveSelection(std::size_t destination) {
  if (m_buffer == nullptr || m_readOnly || !hasSelection()) {
    return;
  }
  const ByteRange moved = selection();
  const TextBefore before = noteTextBefore({std::min(moved.start, destination), std::max(moved.end, destination)});
  const std::size_t start = m_buffer->move(moved.start, moved.end, destination);
  const std::size_t length = moved.end - moved.start;
  std::vector<EditSpan> changes;
  if (destination < moved.start || destination > moved.end) {
    changes = {{moved.start, length, 0}, {start, 0, length}};
  }
  // Lines changed on both sides of the move.
  invalidateLayouts();
  afterEdit(before, changes, start + length);
  m_anchor = start;
  viewport()->update();
}

void BufferView::deleteSelection() {
  if (m_buffer == nullptr || m_readOnly || !hasSelection()) {
    return;
  }
  replaceSelection({}, EditOrigin::Command);
}

void BufferView::insertText(const QString& text) {
  if (m_buffer == nullptr || m_readOnly) {
    return;
  }
  replaceSelection(text, EditOrigin::Command);
}

void BufferView::typeText(const QString& text) {
  replaceSelection(text, EditOrigin::Typing);
  m_typingPause.start();
}

void BufferView::replaceSelection(const QString& text, EditOrigin origin) {
  const ByteRange range = selection();
  const TextPosition from = m_buffer->textPositionOf(range.start);
  const TextPosition to = m_buffer->textPositionOf(range.end);
  const TextBefore before = noteTextBefore(range);
  const std::size_t inserted = m_buffer->replace(range.start, range.end, text, origin);
  // An edit within one line patches that line's cached text instead of decoding all
  // of it again: a very long line stays cheap to type in.
  std::optional<std::size_t> patchedLine;
  const auto cached = m_layouts.find(from.line);
  if (from.line == to.line && m_buffer->lineCount() == before.lines && cached != m_layouts.end()) {
    LineLayout& entry = cached->second;
    entry.text.replace(static_cast<qsizetype>(from.column), static_cast<qsizetype>(to.column - from.column),
                       m_buffer->text(range.start, range.start + inserted));
    layOut(from.line, entry);
    patchedLine = from.line;
  }
  afterEdit(before, {{range.start, range.end - range.start, inserted}}, range.start + inserted, patchedLine);
}

void BufferView::backspace() {
  if (hasSelection()) {
    deleteSelection();
    return;
  }
  if (m_caret == 0) {
    return;
  }
  m_anchor = previousCharacter(m_caret);
  replaceSelection({}, EditOrigin::Command);
}

void BufferView::deleteForward() {
  if (hasSelection()) {
    deleteSelection();
    return;
  }
  if (m_caret >= m_buffer->size()) {
    return;
  }
  m_anchor = nextCharacter(m_caret);
  replaceSelection({}, EditOrigin::Command);
}

BufferView::TextBefore BufferView::noteTextBefore(ByteRange replaced) const {
  TextBefore before{m_buffer->lineCount(), m_buffer->size(), m_buffer->lineStart(m_topLine), {}};
  if (isScreenReaderListening()) {
    before.replacedText = m_buffer->text(replaced.start, std::min(replaced.end, replaced.start + kAccessibleTextBytes));
  }
  return before;
}

void BufferView::afterEdit(const TextBefore& before, const std::vector<EditSpan>& changes, std::size_t caret,
                           std::optional<std::size_t> patchedLine) {
  const ChangedStretch stretch = changedStretch(changes, before.size);
  const std::size_t firstLine = m_buffer->lineOf(stretch.start);
  m_characterOffsets.forgetFrom(firstLine);
  // Lines before the edit keep their layouts; a change in the number of lines moves
  // every line after it, so those go too.
  if (m_buffer->lineCount() != before.lines) {
    invalidateFrom(firstLine);
  } else {
    const std::size_t lastLine = m_buffer->lineOf(stretch.newEnd);
    std::erase_if(m_layouts, [&](const auto& item) {
      return item.first >= firstLine && item.first <= lastLine && item.first != patchedLine;
    });
  }
  if (stretch.start < before.topLineStart) {
    keepTextAtTop(positionAfter(changes, before.topLineStart));
  }
  if (m_findHighlight && m_findHighlight->end > m_buffer->size()) {
    m_findHighlight.reset();
  }
  m_caret = std::min(caret, m_buffer->size());
  m_anchor = m_caret;
  m_desiredX.reset();
  clampAnchor();
  ensureCaretVisible();
  restartCaretBlink();
  viewport()->update();
  notifyAccessibleEdit(stretch, before.replacedText);
  notifyAccessibleCaret();
  emit textChanged();
  emit caretMoved();
}

void BufferView::keepTextAtTop(std::size_t textStart) {
  // Lines added or removed above the top line move its text up or down; the top
  // follows the text, so that what is on screen stays where it was.
  m_topLine = m_buffer->lineOf(textStart);
  if (m_buffer->lineStart(m_topLine) != textStart) {
    // The top line was joined to the line above: the joined line is the top now.
    m_topOffset = 0;
  }
}

// -- Scrolling

void BufferView::scrollToLine(std::size_t line) {
  if (m_buffer == nullptr) {
    return;
  }
  m_topLine = std::min(line, m_buffer->lineCount() - 1);
  m_topOffset = 0;
  clampAnchor();
  syncScrollBars();
  viewport()->update();
}

void BufferView::scrollByPixels(qreal pixels) {
  if (m_buffer == nullptr) {
    return;
  }
  m_topOffset += pixels;
  normalizeAnchor();
  clampAnchor();
  syncScrollBars();
  viewport()->update();
}

bool BufferView::isScrolledToEnd() {
  if (m_buffer == nullptr || isIndexing()) {
    return false;
  }
  const std::size_t top = m_topLine;
  const qreal offset = m_topOffset;
  m_topLine = m_buffer->lineCount() - 1;
  m_topOffset = 1e9;
  clampAnchor();
  const bool atEnd = m_topLine == top && std::abs(m_topOffset - offset) < 0.5;
  const bool scrolls = m_topLine > 0 || m_topOffset > 0;
  m_topLine = top;
  m_topOffset = offset;
  return atEnd && scrolls;
}

void BufferView::normalizeAnchor() {
  while (m_topOffset < 0 && m_topLine > 0) {
    --m_topLine;
    m_topOffset += heightOf(m_topLine);
  }
  m_topOffset = std::max<qreal>(m_topOffset, 0);
  const std::size_t lastLine = m_buffer->lineCount() - 1;
  while (m_topLine < lastLine && m_topOffset >= heightOf(m_topLine)) {
    m_topOffset -= heightOf(m_topLine);
    ++m_topLine;
  }
}

void BufferView::clampAnchor() {
  if (m_buffer == nullptr || isIndexing()) {
    return;
  }
  // The furthest anchor shows the last line at the bottom; finding it measures one
  // screen of lines from the end, never the whole text.
  const qreal screen = viewport()->height();
  std::size_t line = m_buffer->lineCount() - 1;
  qreal below = heightOf(line);
  while (below < screen && line > 0) {
    --line;
    below += heightOf(line);
  }
  const qreal lastOffset = std::max<qreal>(below - screen, 0);
  if (m_topLine > line || (m_topLine == line && m_topOffset > lastOffset)) {
    m_topLine = line;
    m_topOffset = lastOffset;
  }
}

void BufferView::syncScrollBars() {
  m_syncingScrollBars = true;
  QScrollBar* vertical = verticalScrollBar();
  if (m_buffer == nullptr) {
    vertical->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
    m_syncingScrollBars = false;
    return;
  }
  if (isIndexing()) {
    // The lines found so far scroll; the bar settles once the index is complete.
    vertical->setRange(0, static_cast<int>(std::min<std::size_t>(m_buffer->indexedLineBreaks(), INT_MAX)));
    vertical->setValue(static_cast<int>(std::min<std::size_t>(m_topLine, INT_MAX)));
    horizontalScrollBar()->setRange(0, 0);
    m_syncingScrollBars = false;
    return;
  }
  // The vertical bar counts lines: its range needs no line measured, and the anchor
  // within the top line is kept apart from it.
  const std::size_t lines = m_buffer->lineCount();
  const int screenLines = std::max(1, static_cast<int>(viewport()->height() / lineHeight()));
  const int maximum = static_cast<int>(std::min<std::size_t>(lines > 0 ? lines - 1 : 0, INT_MAX));
  const std::size_t savedTop = m_topLine;
  const qreal savedOffset = m_topOffset;
  std::size_t lastTop = m_topLine;
  {
    m_topLine = lines - 1;
    m_topOffset = 1e9;
    clampAnchor();
    lastTop = m_topLine + (m_topOffset > 0 ? 1 : 0);
    m_topLine = savedTop;
    m_topOffset = savedOffset;
  }
  vertical->setRange(0, std::min(maximum, static_cast<int>(std::min<std::size_t>(lastTop, INT_MAX))));
  vertical->setPageStep(screenLines);
  vertical->setSingleStep(1);
  vertical->setValue(static_cast<int>(std::min<std::size_t>(m_topLine, INT_MAX)));

  // With wrap on, only lines too long to wrap are wider than the text area.
  QScrollBar* horizontal = horizontalScrollBar();
  if (m_widestLine <= 0) {
    horizontal->setRange(0, 0);
  } else {
    const qreal width = m_widestLine + 2 * kLeftMargin;
    horizontal->setRange(0, std::max(0, static_cast<int>(std::ceil(width - viewport()->width()))));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
  }
  m_syncingScrollBars = false;
}

void BufferView::scrollContentsBy(int /*dx*/, int /*dy*/) {
  if (m_syncingScrollBars || m_buffer == nullptr) {
    viewport()->update();
    return;
  }
  // The user moved the vertical bar: its value is the top line.
  const auto barLine = static_cast<std::size_t>(verticalScrollBar()->value());
  if (barLine != m_topLine && isIndexing()) {
    m_topLine = barLine;
    m_topOffset = 0;
  } else if (barLine != m_topLine) {
    m_topLine = barLine;
    m_topOffset = 0;
    clampAnchor();
  }
  viewport()->update();
}

void BufferView::ensureCaretVisible() {
  if (m_buffer == nullptr) {
    return;
  }
  if (isIndexing() && m_caret < m_buffer->indexedBytes()) {
    // Nothing below the indexed part can be measured yet: the caret's line goes to the
    // top, and the view settles once the index is complete.
    const std::size_t line = m_buffer->lineOf(m_caret);
    if (line != m_topLine) {
      m_topLine = line;
      m_topOffset = 0;
    }
    viewport()->update();
    return;
  }
  const TextPosition caret = m_buffer->textPositionOf(m_caret);
  LineLayout& entry = layoutOf(caret.line);
  const int row = rowOfColumn(entry, static_cast<int>(caret.column));
  const qreal rowTop = row * lineHeight();
  const qreal rowBottom = rowTop + lineHeight();
  const qreal screen = viewport()->height();
  if (caret.line < m_topLine || (caret.line == m_topLine && rowTop < m_topOffset)) {
    m_topLine = caret.line;
    m_topOffset = rowTop;
  } else {
    qreal y = -m_topOffset;
    std::size_t line = m_topLine;
    while (line < caret.line && y <= screen) {
      y += heightOf(line);
      ++line;
    }
    if (line != caret.line || y + rowBottom > screen) {
      // Below the screen: the caret's row goes to the bottom.
      m_topLine = caret.line;
      m_topOffset = rowBottom - screen;
      normalizeAnchor();
    }
  }
  clampAnchor();

  if (!wraps(layoutOf(caret.line).text)) {
    // A very long line is laid out anew around the new scroll position, where the
    // caret's x is measured rather than estimated: a second look settles it.
    QScrollBar* horizontal = horizontalScrollBar();
    const qreal width = viewport()->width();
    for (int attempt = 0; attempt < 3; ++attempt) {
      LineLayout& caretEntry = layoutOf(caret.line);
      const qreal x = xOfColumn(caretEntry, static_cast<int>(caret.column)) + kLeftMargin;
      m_widestLine = std::max(m_widestLine, x + kLeftMargin);
      syncScrollBars();
      const bool visible = x >= horizontal->value() && x + 2 <= horizontal->value() + width;
      if (visible) {
        break;
      }
      m_syncingScrollBars = true;
      const qreal target = x < horizontal->value() ? x - width / 4 : x - width * 3 / 4;
      horizontal->setValue(static_cast<int>(std::max<qreal>(0, target)));
      m_syncingScrollBars = false;
    }
  }
  syncScrollBars();
  viewport()->update();
}

// -- Layout

qreal BufferView::lineHeight() const {
  return fontMetrics().lineSpacing();
}

qreal BufferView::textWidth() const {
  return std::max<qreal>(viewport()->width() - 2 * kLeftMargin, 20);
}

bool BufferView::wraps(const QString& text) const {
  return m_wordWrap == WordWrap::On && text.size() <= kLongWrappedLine;
}

qreal BufferView::scrollXOf(const LineLayout& entry) const {
  return wraps(entry.text) ? 0 : horizontalScrollBar()->value();
}

bool BufferView::clipCovers(const LineLayout& entry) const {
  if (wraps(entry.text) || entry.text.size() <= kLongLine) {
    return true;
  }
  const qreal average = std::max(1, fontMetrics().averageCharWidth());
  const int first = static_cast<int>(horizontalScrollBar()->value() / average);
  const int last = first + static_cast<int>(viewport()->width() / average) + 1;
  const int layoutEnd = entry.clipStart + static_cast<int>(entry.layout->text().size());
  return entry.clipStart <= first && (last <= layoutEnd || layoutEnd >= entry.text.size());
}

BufferView::LineLayout& BufferView::layoutOf(std::size_t line) {
  auto found = m_layouts.find(line);
  if (found == m_layouts.end()) {
    LineLayout& entry = m_layouts[line];
    entry.text = m_buffer->lineText(line);
    layOut(line, entry);
    return entry;
  }
  LineLayout& entry = found->second;
  const bool wantsPreedit = !m_preedit.isEmpty() && m_buffer->lineOf(m_caret) == line;
  if (!clipCovers(entry) || wantsPreedit != (entry.preeditColumn >= 0)) {
    layOut(line, entry);
  }
  return entry;
}

void BufferView::layOut(std::size_t line, LineLayout& entry) {
  entry.clipStart = 0;
  QString shown = entry.text;
  const bool wrapped = wraps(entry.text);
  if (!wrapped && entry.text.size() > kLongLine) {
    // Only the stretch around the horizontal scroll position: a few screens' worth.
    const qreal average = std::max(1, fontMetrics().averageCharWidth());
    const int first = static_cast<int>(horizontalScrollBar()->value() / average);
    const int screenColumns = static_cast<int>(viewport()->width() / average) + 1;
    entry.clipStart = characterStart(entry.text, std::max(0, (first / kClipStep - 1) * kClipStep));
    const int length = 3 * kClipStep + 4 * screenColumns;
    shown = entry.text.mid(entry.clipStart, length);
    if (!shown.isEmpty() && shown.back().isHighSurrogate()) {
      shown.chop(1);
    }
  }
  entry.layout = std::make_unique<QTextLayout>(shown, font());
  QTextOption option;
  option.setWrapMode(wrapped ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  option.setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 8);
  entry.layout->setTextOption(option);
  entry.layout->setCacheEnabled(true);
  entry.preeditColumn = -1;
  if (!m_preedit.isEmpty()) {
    const TextPosition caret = m_buffer->textPositionOf(m_caret);
    if (caret.line == line) {
      entry.preeditColumn = static_cast<int>(caret.column);
      entry.layout->setPreeditArea(entry.preeditColumn - entry.clipStart, m_preedit);
    }
  }
  const qreal width = textWidth();
  const qreal spacing = lineHeight();
  entry.layout->beginLayout();
  int rows = 0;
  for (QTextLine row = entry.layout->createLine(); row.isValid(); row = entry.layout->createLine()) {
    if (wrapped) {
      row.setLineWidth(width);
    }
    row.setPosition(QPointF(0, rows * spacing));
    ++rows;
  }
  entry.layout->endLayout();
  entry.height = std::max(1, rows) * spacing;
  if (!wrapped) {
    const qreal average = std::max(1, fontMetrics().averageCharWidth());
    // A clipped line's width is estimated from its length: measuring it would mean
    // laying all of it out.
    const qreal lineWidth = entry.clipStart > 0 || shown.size() < entry.text.size()
                                ? static_cast<qreal>(entry.text.size()) * average
                                : entry.layout->maximumWidth();
    m_widestLine = std::max(m_widestLine, lineWidth);
  }
}

namespace {

/// Overwrites a string's characters where they are stored, and so in every string
/// that shares them (a layout shares the text it was given).
void overwriteShared(const QString& text) {
  wipeBytes(const_cast<QChar*>(text.constData()), static_cast<std::size_t>(text.size()) * sizeof(QChar));
}

} // namespace

void BufferView::wipeLayouts() {
  for (auto& [line, entry] : m_layouts) {
    if (entry.layout) {
      // A clipped line's layout holds a string of its own.
      overwriteShared(entry.layout->text());
    }
    overwriteShared(entry.text);
  }
  m_layouts.clear();
  overwriteShared(m_preedit);
  m_preedit.clear();
}

void BufferView::invalidateLayouts() {
  m_layouts.clear();
}

void BufferView::invalidateFrom(std::size_t line) {
  std::erase_if(m_layouts, [line](const auto& item) { return item.first >= line; });
}

void BufferView::trimLayoutCache() {
  if (m_layouts.size() <= kCachedLayouts) {
    return;
  }
  const std::size_t keepFrom = m_topLine > 50 ? m_topLine - 50 : 0;
  const std::size_t keepTo = m_topLine + kCachedLayouts / 2;
  std::erase_if(m_layouts, [&](const auto& item) { return item.first < keepFrom || item.first > keepTo; });
}

qreal BufferView::heightOf(std::size_t line) {
  if (m_wordWrap == WordWrap::Off) {
    return lineHeight();
  }
  return layoutOf(line).height;
}

qreal BufferView::originX(const LineLayout& entry) const {
  if (entry.clipStart == 0) {
    return 0;
  }
  return entry.clipStart * static_cast<qreal>(std::max(1, fontMetrics().averageCharWidth()));
}

qreal BufferView::xOfColumn(LineLayout& entry, int column) {
  const int local = column - entry.clipStart;
  if (local < 0 || local > entry.layout->text().size()) {
    return column * static_cast<qreal>(std::max(1, fontMetrics().averageCharWidth()));
  }
  const QTextLine row = entry.layout->lineForTextPosition(local);
  if (!row.isValid()) {
    return originX(entry);
  }
  return originX(entry) + row.cursorToX(local);
}

int BufferView::columnAtX(LineLayout& entry, int row, qreal x) {
  if (entry.layout->lineCount() == 0) {
    return 0;
  }
  row = std::clamp(row, 0, entry.layout->lineCount() - 1);
  const QTextLine line = entry.layout->lineAt(row);
  return entry.clipStart + line.xToCursor(x - originX(entry));
}

int BufferView::rowOfColumn(LineLayout& entry, int column) {
  const int local = std::clamp(column - entry.clipStart, 0, static_cast<int>(entry.layout->text().size()));
  const QTextLine row = entry.layout->lineForTextPosition(local);
  return row.isValid() ? row.lineNumber() : 0;
}

std::optional<int> BufferView::laidOutLength(std::size_t line) const {
  const auto found = m_layouts.find(line);
  if (found == m_layouts.end() || !found->second.layout) {
    return std::nullopt;
  }
  return static_cast<int>(found->second.layout->text().size());
}

// -- Geometry

std::size_t BufferView::positionAt(QPoint point) {
  if (m_buffer == nullptr) {
    return 0;
  }
  qreal y = -m_topOffset;
  std::size_t line = m_topLine;
  const std::size_t lastLine = m_buffer->lineCount() - 1;
  if (point.y() < 0) {
    // Above the text area: the line above the top one.
    const std::size_t above = line > 0 ? line - 1 : 0;
    LineLayout& entry = layoutOf(above);
    const qreal x = point.x() + scrollXOf(entry) - kLeftMargin;
    return m_buffer->positionOf({above, static_cast<std::size_t>(columnAtX(entry, 0, x))});
  }
  while (line < lastLine && y + heightOf(line) <= point.y()) {
    y += heightOf(line);
    ++line;
  }
  LineLayout& entry = layoutOf(line);
  const int row = static_cast<int>((point.y() - y) / lineHeight());
  const qreal x = point.x() + scrollXOf(entry) - kLeftMargin;
  return m_buffer->positionOf({line, static_cast<std::size_t>(columnAtX(entry, row, x))});
}

QRect BufferView::characterRect(std::size_t position) {
  if (m_buffer == nullptr) {
    return {};
  }
  const TextPosition at = m_buffer->textPositionOf(position);
  if (at.line < m_topLine) {
    return {};
  }
  qreal y = -m_topOffset;
  for (std::size_t line = m_topLine; line < at.line; ++line) {
    y += heightOf(line);
    if (y > viewport()->height()) {
      return {};
    }
  }
  LineLayout& entry = layoutOf(at.line);
  const int column = static_cast<int>(at.column);
  const qreal x = xOfColumn(entry, column);
  const qreal next = column < entry.text.size() ? xOfColumn(entry, column + 1) : x + 1;
  const qreal rowTop = rowOfColumn(entry, column) * lineHeight();
  const qreal left = x + kLeftMargin - scrollXOf(entry);
  return QRectF(left, y + rowTop, std::max<qreal>(1, next - x), lineHeight()).toAlignedRect();
}

QRect BufferView::caretRect() {
  QRect rect = characterRect(m_caret);
  rect.setWidth(1);
  return rect;
}

// -- Painting

void BufferView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), m_backgroundColour);
  if (m_buffer == nullptr) {
    return;
  }
  painter.setPen(m_textColour);
  // While the index is built, the lines found so far are shown once there are any
  // and the caret is among them; before that, the first bytes of the text.
  const bool indexing = isIndexing();
  if (indexing && (m_buffer->indexedLineBreaks() <= m_topLine || m_caret >= m_buffer->indexedBytes() ||
                   selection().end >= m_buffer->indexedBytes())) {
    paintPreview(painter);
    return;
  }
  const qreal screen = viewport()->height();
  const TextPosition caret = m_buffer->textPositionOf(m_caret);
  const ByteRange selected = selection();
  const std::size_t lines = indexing ? m_buffer->indexedLineBreaks() : m_buffer->lineCount();
  qreal y = -m_topOffset;
  for (std::size_t line = m_topLine; line < lines && y < screen; ++line) {
    LineLayout& entry = layoutOf(line);
    const qreal left = kLeftMargin - scrollXOf(entry);
    if (line == caret.line && m_caretLineColour.isValid()) {
      painter.fillRect(QRectF(0, y, viewport()->width(), entry.height), m_caretLineColour);
    }
    // The selection and the find match, as ranges of this line's layout.
    QList<QTextLayout::FormatRange> ranges;
    const std::size_t start = m_buffer->lineStart(line);
    const std::size_t end = m_buffer->lineEnd(line);
    const auto addRange = [&](ByteRange range, const QColor& background, const QColor& foreground) {
      if (range.start >= range.end || range.end <= start || range.start > end) {
        return;
      }
      const auto columnOf = [this](std::size_t position) {
        return static_cast<int>(m_buffer->textPositionOf(position).column);
      };
      const int from = range.start <= start ? 0 : columnOf(range.start);
      const int to = range.end >= end ? static_cast<int>(entry.text.size()) : columnOf(range.end);
      const int localFrom = std::max(0, from - entry.clipStart);
      const int localTo = std::min(static_cast<int>(entry.layout->text().size()), to - entry.clipStart);
      if (localFrom >= localTo) {
        return;
      }
      QTextLayout::FormatRange format;
      format.start = localFrom;
      format.length = localTo - localFrom;
      format.format.setBackground(background);
      if (foreground.isValid()) {
        format.format.setForeground(foreground);
      }
      ranges.append(format);
    };
    if (m_findHighlight) {
      addRange(*m_findHighlight, m_findColour, QColor());
    }
    addRange(selected, m_selectionBackground, m_selectionText);
    // A selected line end shows as a little band after the line's text.
    if (selected.start <= end && selected.end > end && line + 1 < lines) {
      const qreal x = left + xOfColumn(entry, static_cast<int>(entry.text.size()));
      painter.fillRect(QRectF(x, y + entry.height - lineHeight(), fontMetrics().averageCharWidth(), lineHeight()),
                       m_selectionBackground);
    }
    entry.layout->draw(&painter, QPointF(left + originX(entry), y), ranges);
    if (line == caret.line && m_caretShown && hasFocus()) {
      const int local = static_cast<int>(caret.column) - entry.clipStart;
      if (local >= 0 && local <= entry.layout->text().size()) {
        const int preeditCursor = m_preedit.isEmpty() ? 0 : static_cast<int>(m_preedit.size());
        entry.layout->drawCursor(&painter, QPointF(left + originX(entry), y), local + preeditCursor, 1);
      }
    }
    y += entry.height;
  }
  trimLayoutCache();
}

void BufferView::paintPreview(QPainter& painter) {
  // The first lines of the text, read from its first bytes: an unedited buffer is
  // one run of the original. A character cut at the end of the preview is never on
  // the first screen.
  const std::string_view head = m_buffer->span(0).substr(0, kPreviewBytes);
  const QString text = decodeText(head, m_buffer->format().encoding);
  const qreal screen = viewport()->height();
  qreal y = 0;
  for (qsizetype start = 0; start <= text.size() && y < screen;) {
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0) {
      end = text.size();
    }
    QTextLayout layout(text.mid(start, std::min<qsizetype>(end - start, kLongLine)), font());
    layout.beginLayout();
    qreal rowY = 0;
    for (QTextLine row = layout.createLine(); row.isValid() && y + rowY < screen; row = layout.createLine()) {
      if (m_wordWrap == WordWrap::On) {
        row.setLineWidth(textWidth());
      }
      row.setPosition(QPointF(0, rowY));
      rowY += lineHeight();
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(kLeftMargin, y));
    if (start == 0 && hasFocus() && m_caretShown) {
      layout.drawCursor(&painter, QPointF(kLeftMargin, y), 0, 1);
    }
    y += std::max(rowY, lineHeight());
    start = end + 1;
  }
}

void BufferView::updateCaretLine() {
  viewport()->update();
}

void BufferView::restartCaretBlink() {
  m_caretShown = true;
  if (hasFocus()) {
    m_caretBlink.start();
  }
  updateCaretLine();
}

void BufferView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (m_wordWrap == WordWrap::On) {
    invalidateLayouts();
  }
  if (m_buffer != nullptr) {
    clampAnchor();
  }
  syncScrollBars();
}

void BufferView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    m_widestLine = 0;
    invalidateLayouts();
    if (m_buffer != nullptr) {
      clampAnchor();
    }
    syncScrollBars();
    viewport()->update();
  }
}

void BufferView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  restartCaretBlink();
}

void BufferView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  m_caretBlink.stop();
  updateCaretLine();
}

// -- Appearance

void BufferView::setTextColour(const QColor& colour) {
  m_textColour = colour;
  invalidateLayouts();
  viewport()->update();
}

void BufferView::setBackgroundColour(const QColor& colour) {
  m_backgroundColour = colour;
  viewport()->update();
}

void BufferView::setCaretLineColour(const QColor& colour) {
  m_caretLineColour = colour;
  viewport()->update();
}

void BufferView::setSelectionColours(const QColor& background, const QColor& text) {
  m_selectionBackground = background;
  m_selectionText = text;
  viewport()->update();
}

void BufferView::setFindHighlight(std::optional<ByteRange> range) {
  m_findHighlight = range;
  viewport()->update();
}

void BufferView::setFindHighlightColour(const QColor& colour) {
  m_findColour = colour;
  viewport()->update();
}

// -- Keys

bool BufferView::event(QEvent* event) {
  // Editing keys belong to the text area, not to a window shortcut that shares them.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (isEditingKey(key)) {
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

bool BufferView::focusNextPrevChild(bool next) {
  // Tab types a tab into an editable text; only a read-only one passes the focus on.
  if (!m_readOnly && m_buffer != nullptr) {
    return false;
  }
  return QAbstractScrollArea::focusNextPrevChild(next);
}

bool BufferView::isEditingKey(QKeyEvent* event) const {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (modifiers == Qt::ControlModifier) {
    switch (event->key()) {
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Y:
    case Qt::Key_Z:
    case Qt::Key_Insert:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      return false;
    }
  }
  if (modifiers == Qt::NoModifier) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
      return true;
    default:
      return !event->text().isEmpty() && event->text().at(0).isPrint();
    }
  }
  return false;
}

void BufferView::keyPressEvent(QKeyEvent* event) {
  if (m_buffer == nullptr) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  if (handleCommandKey(event) || handleMovementKey(event)) {
    event->accept();
    return;
  }
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  const bool plain = modifiers == Qt::NoModifier;
  if (!m_readOnly && plain) {
    switch (event->key()) {
    case Qt::Key_Backspace:
      backspace();
      event->accept();
      return;
    case Qt::Key_Delete:
      deleteForward();
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The buffer writes the document's own line end for it.
      typeText(QStringLiteral("\n"));
      event->accept();
      return;
    case Qt::Key_Tab:
      typeText(QStringLiteral("\t"));
      event->accept();
      return;
    default:
      break;
    }
  }
  // A character: neither Ctrl nor Alt alone, which make commands (AltGr on some
  // keyboards reports both, and types).
  const QString text = event->text();
  const bool control = modifiers.testFlag(Qt::ControlModifier);
  const bool alt = modifiers.testFlag(Qt::AltModifier);
  // The first character may lie beyond the 16-bit plane, as an emoji does.
  const char32_t first = text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()
                             ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                             : (text.isEmpty() ? U'\0' : char32_t{text.at(0).unicode()});
  if (!m_readOnly && control == alt && !text.isEmpty() && QChar::isPrint(first)) {
    typeText(text);
    event->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

bool BufferView::handleCommandKey(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const int key = event->key();
  const bool control = modifiers == Qt::ControlModifier;
  const bool controlShift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
  const bool shift = modifiers == Qt::ShiftModifier;
  if (control && key == Qt::Key_Z) {
    undo();
  } else if ((control && key == Qt::Key_Y) || (controlShift && key == Qt::Key_Z)) {
    redo();
  } else if (control && (key == Qt::Key_C || key == Qt::Key_Insert)) {
    copy();
  } else if ((control && key == Qt::Key_X) || (shift && key == Qt::Key_Delete)) {
    cut();
  } else if ((control && key == Qt::Key_V) || (shift && key == Qt::Key_Insert)) {
    paste();
  } else if (control && key == Qt::Key_A) {
    selectAll();
  } else {
    return false;
  }
  return true;
}

bool BufferView::handleMovementKey(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const Selecting selecting = (modifiers & Qt::ShiftModifier) ? Selecting::Extend : Selecting::Move;
  const Qt::KeyboardModifiers rest = modifiers & ~Qt::ShiftModifier;
  const bool control = rest == Qt::ControlModifier;
  if (rest != Qt::NoModifier && !control) {
    return false;
  }
  const auto screenRows = [this] { return std::max(1L, static_cast<long>(viewport()->height() / lineHeight()) - 1); };
  switch (event->key()) {
  case Qt::Key_Left:
    if (selecting == Selecting::Move && hasSelection() && !control) {
      moveCaret(selection().start, Selecting::Move);
    } else {
      moveCaret(control ? previousWord(m_caret) : previousCharacter(m_caret), selecting);
    }
    return true;
  case Qt::Key_Right:
    if (selecting == Selecting::Move && hasSelection() && !control) {
      moveCaret(selection().end, Selecting::Move);
    } else {
      moveCaret(control ? nextWord(m_caret) : nextCharacter(m_caret), selecting);
    }
    return true;
  case Qt::Key_Up:
    if (control) {
      return false;
    }
    moveVertically(-1, selecting);
    return true;
  case Qt::Key_Down:
    if (control) {
      return false;
    }
    moveVertically(1, selecting);
    return true;
  case Qt::Key_Home:
    moveCaret(control ? 0 : rowEdgeOfCaret(RowEdge::Start), selecting);
    return true;
  case Qt::Key_End:
    moveCaret(control ? m_buffer->size() : rowEdgeOfCaret(RowEdge::End), selecting);
    return true;
  case Qt::Key_PageUp:
    if (control) {
      return false;
    }
    scrollByPixels(-static_cast<qreal>(screenRows()) * lineHeight());
    moveVertically(-screenRows(), selecting);
    return true;
  case Qt::Key_PageDown:
    if (control) {
      return false;
    }
    scrollByPixels(static_cast<qreal>(screenRows()) * lineHeight());
    moveVertically(screenRows(), selecting);
    return true;
  default:
    return false;
  }
}

std::size_t BufferView::rowEdgeOfCaret(RowEdge edge) {
  const TextPosition caret = m_buffer->textPositionOf(m_caret);
  LineLayout& entry = layoutOf(caret.line);
  if (!wraps(entry.text)) {
    return edge == RowEdge::Start ? m_buffer->lineStart(caret.line) : m_buffer->lineEnd(caret.line);
  }
  const QTextLine row = entry.layout->lineAt(rowOfColumn(entry, static_cast<int>(caret.column)));
  int column = row.textStart();
  if (edge == RowEdge::End) {
    // A wrapped row ends where the next one starts, and a caret there is drawn on the
    // next row: End stops before the character the row ends with, the space it was
    // broken at. The last row ends with the line.
    const bool lastRow = row.lineNumber() + 1 >= entry.layout->lineCount();
    column = lastRow ? static_cast<int>(entry.text.size())
                     : characterStart(entry.text, row.textStart() + row.textLength() - 1);
  }
  return m_buffer->positionOf({caret.line, static_cast<std::size_t>(column)});
}

void BufferView::moveVertically(long rows, Selecting selecting) {
  const TextPosition caret = m_buffer->textPositionOf(m_caret);
  std::size_t line = caret.line;
  LineLayout* entry = &layoutOf(line);
  int row = rowOfColumn(*entry, static_cast<int>(caret.column));
  if (!m_desiredX) {
    m_desiredX = xOfColumn(*entry, static_cast<int>(caret.column));
  }
  const std::size_t lastLine = m_buffer->lineCount() - 1;
  // Down and up go by rows on screen: with wrap off every line is one row.
  if (m_wordWrap == WordWrap::Off) {
    // Past the first or the last line the caret goes to the start or the end.
    const long target = static_cast<long>(line) + rows;
    if (target < 0) {
      moveCaret(0, selecting, true);
      return;
    }
    if (target > static_cast<long>(lastLine)) {
      moveCaret(m_buffer->size(), selecting, true);
      return;
    }
    line = static_cast<std::size_t>(target);
    entry = &layoutOf(line);
    row = 0;
  } else {
    for (long step = 0; step < std::abs(rows); ++step) {
      if (rows < 0) {
        if (row > 0) {
          --row;
        } else if (line > 0) {
          --line;
          entry = &layoutOf(line);
          row = entry->layout->lineCount() - 1;
        } else {
          moveCaret(0, selecting, true);
          return;
        }
      } else {
        if (row + 1 < entry->layout->lineCount()) {
          ++row;
        } else if (line < lastLine) {
          ++line;
          entry = &layoutOf(line);
          row = 0;
        } else {
          moveCaret(m_buffer->size(), selecting, true);
          return;
        }
      }
    }
  }
  const int column = columnAtX(*entry, row, *m_desiredX);
  moveCaret(m_buffer->positionOf({line, static_cast<std::size_t>(column)}), selecting, true);
}

// -- Mouse

void BufferView::selectByUnit(std::size_t position, Selecting selecting) {
  ByteRange unit{position, position};
  if (m_clickUnit == ClickUnit::Word) {
    unit = wordAt(position);
  } else if (m_clickUnit == ClickUnit::Line) {
    unit = lineAt(position);
  }
  if (selecting == Selecting::Move) {
    m_clickUnitRange = unit;
    m_anchor = unit.start;
    moveCaret(unit.end, Selecting::Extend);
    return;
  }
  // Dragging after a double or triple click grows the selection by whole units.
  if (unit.start < m_clickUnitRange.start) {
    m_anchor = m_clickUnitRange.end;
    moveCaret(unit.start, Selecting::Extend);
  } else {
    m_anchor = m_clickUnitRange.start;
    moveCaret(std::max(unit.end, m_clickUnitRange.end), Selecting::Extend);
  }
}

void BufferView::mousePressEvent(QMouseEvent* event) {
  if (m_buffer == nullptr) {
    return;
  }
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::MiddleButton) {
    if (QApplication::clipboard()->supportsSelection() && !m_readOnly) {
      moveCaret(positionAt(point), Selecting::Move);
      pasteFrom(QClipboard::Selection);
    }
    return;
  }
  if (event->button() != Qt::LeftButton) {
    return;
  }
  const std::size_t position = positionAt(point);
  if (m_tripleClickWindow.isActive() &&
      (point - m_doubleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
    m_tripleClickWindow.stop();
    m_clickUnit = ClickUnit::Line;
    m_mouseSelecting = true;
    selectByUnit(position, Selecting::Move);
    return;
  }
  const ByteRange selected = selection();
  // A selection too large to hand over is never dragged: a press in it puts the caret
  // there, as anywhere else.
  if (hasSelection() && position >= selected.start && position < selected.end && !m_readOnly &&
      !(event->modifiers() & Qt::ShiftModifier) && selectionFitsClipboard()) {
    // A press on the selection may start dragging it.
    m_maybeDragging = true;
    m_dragStartPoint = point;
    return;
  }
  m_clickUnit = ClickUnit::Character;
  m_mouseSelecting = true;
  moveCaret(position, (event->modifiers() & Qt::ShiftModifier) ? Selecting::Extend : Selecting::Move);
}

void BufferView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (m_buffer == nullptr || event->button() != Qt::LeftButton) {
    return;
  }
  m_maybeDragging = false;
  m_doubleClickPoint = event->position().toPoint();
  m_tripleClickWindow.start(QApplication::doubleClickInterval());
  m_clickUnit = ClickUnit::Word;
  m_mouseSelecting = true;
  selectByUnit(positionAt(m_doubleClickPoint), Selecting::Move);
}

void BufferView::mouseMoveEvent(QMouseEvent* event) {
  if (m_buffer == nullptr || !(event->buttons() & Qt::LeftButton)) {
    return;
  }
  const QPoint point = event->position().toPoint();
  if (m_maybeDragging) {
    if ((point - m_dragStartPoint).manhattanLength() < QApplication::startDragDistance()) {
      return;
    }
    m_maybeDragging = false;
    const ByteRange dragged = selection();
    auto* draggedText = new QMimeData;
    draggedText->setText(selectedText());
    auto* drag = new QDrag(this);
    drag->setMimeData(draggedText);
    // A move within this view is done by the drop itself; a move to another
    // program takes the text away here.
    if (drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction) == Qt::MoveAction && drag->target() != viewport() &&
        drag->target() != this) {
      m_anchor = dragged.start;
      m_caret = dragged.end;
      deleteSelection();
    }
    return;
  }
  if (m_mouseSelecting) {
    followSelectingMouse(point);
  }
}

void BufferView::followSelectingMouse(QPoint point) {
  m_selectingMousePoint = point;
  extendSelectionToward(point);
  // Beyond an edge the text can scroll past (left and right only without wrap), the
  // scrolling goes on while the mouse rests there.
  const QRect area = viewport()->rect();
  const bool beyondRows = point.y() < area.top() || point.y() > area.bottom();
  const bool beyondColumns = !isWordWrapOn() && (point.x() < area.left() || point.x() > area.right());
  if (!beyondRows && !beyondColumns) {
    m_selectingScroll.stop();
    return;
  }
  if (!m_selectingScroll.isActive()) {
    m_selectingScroll.start();
  }
}

void BufferView::scrollTowardsSelectingMouse() {
  if (m_buffer == nullptr || !m_mouseSelecting) {
    m_selectingScroll.stop();
    return;
  }
  const QPoint point = m_selectingMousePoint;
  const QRect area = viewport()->rect();
  if (point.y() < area.top()) {
    scrollByPixels(-selectingScrollSteps(area.top() - point.y()) * lineHeight());
  } else if (point.y() > area.bottom()) {
    scrollByPixels(selectingScrollSteps(point.y() - area.bottom()) * lineHeight());
  }
  if (!isWordWrapOn()) {
    QScrollBar* horizontal = horizontalScrollBar();
    const int step = 2 * std::max(1, fontMetrics().averageCharWidth());
    if (point.x() < area.left()) {
      horizontal->setValue(horizontal->value() - selectingScrollSteps(area.left() - point.x()) * step);
    } else if (point.x() > area.right()) {
      horizontal->setValue(horizontal->value() + selectingScrollSteps(point.x() - area.right()) * step);
    }
  }
  extendSelectionToward(point);
}

void BufferView::extendSelectionToward(QPoint point) {
  // The selection reaches the text at the edge nearest the mouse; what lies beyond
  // comes in by scrolling.
  const QRect area = viewport()->rect();
  const QPoint inside(std::clamp(point.x(), area.left(), area.right()), std::clamp(point.y(), area.top(), area.bottom()));
  const std::size_t position = positionAt(inside);
  if (m_clickUnit == ClickUnit::Character) {
    moveCaret(position, Selecting::Extend);
  } else {
    selectByUnit(position, Selecting::Extend);
  }
}

void BufferView::mouseReleaseEvent(QMouseEvent* event) {
  if (m_buffer == nullptr) {
    return;
  }
  if (m_maybeDragging && event->button() == Qt::LeftButton) {
    // A click on the selection that never became a drag puts the caret there.
    m_maybeDragging = false;
    moveCaret(positionAt(event->position().toPoint()), Selecting::Move);
  }
  m_mouseSelecting = false;
  m_selectingScroll.stop();
}

void BufferView::wheelEvent(QWheelEvent* event) {
  if (m_buffer == nullptr) {
    return;
  }
  // Pixels where the device gives them (touchpads), else three lines a notch.
  QPoint pixels = event->pixelDelta();
  if (pixels.isNull()) {
    const QPoint degrees = event->angleDelta();
    const qreal lines = QApplication::wheelScrollLines();
    pixels = QPoint(static_cast<int>(degrees.x() / 120.0 * lines * fontMetrics().averageCharWidth() * 2),
                    static_cast<int>(degrees.y() / 120.0 * lines * lineHeight()));
  }
  if ((event->modifiers() & Qt::ShiftModifier) && pixels.x() == 0) {
    pixels = QPoint(pixels.y(), 0);
  } else if (pixels.y() != 0) {
    scrollByPixels(-pixels.y());
  }
  if (pixels.x() != 0) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - pixels.x());
  }
  event->accept();
}

// -- Context menu

QMenu* BufferView::createContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  const bool editable = m_buffer != nullptr && !m_readOnly;
  const auto add = [menu](const QString& caption, const char* name, bool enabled, auto slot) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setEnabled(enabled);
    QObject::connect(action, &QAction::triggered, menu, slot);
    return action;
  };
  add(QStringLiteral("Отменить"), "undoAction", editable && m_buffer->canUndo(), [this] { undo(); });
  add(QStringLiteral("Повторить"), "redoAction", editable && m_buffer->canRedo(), [this] { redo(); });
  menu->addSeparator();
  add(QStringLiteral("Вырезать"), "cutAction", editable && hasSelection(), [this] { cut(); });
  add(QStringLiteral("Копировать"), "copyAction", hasSelection(), [this] { copy(); });
  add(QStringLiteral("Вставить"), "pasteAction", editable && !QApplication::clipboard()->text().isEmpty(),
      [this] { paste(); });
  add(QStringLiteral("Удалить"), "deleteAction", editable && hasSelection(), [this] { deleteSelection(); });
  menu->addSeparator();
  add(QStringLiteral("Выделить всё"), "selectAllAction", m_buffer != nullptr && m_buffer->size() > 0,
      [this] { selectAll(); });
  return menu;
}

void BufferView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createContextMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

// -- Input methods

void BufferView::inputMethodEvent(QInputMethodEvent* event) {
  if (m_buffer == nullptr || m_readOnly) {
    event->ignore();
    return;
  }
  const std::size_t caretLine = m_buffer->lineOf(m_caret);
  if (!event->commitString().isEmpty()) {
    m_preedit.clear();
    typeText(event->commitString());
  }
  m_preedit = event->preeditString();
  m_layouts.erase(m_buffer->lineOf(m_caret));
  m_layouts.erase(caretLine);
  viewport()->update();
  event->accept();
}

QVariant BufferView::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (m_buffer == nullptr) {
    return QAbstractScrollArea::inputMethodQuery(query);
  }
  auto* self = const_cast<BufferView*>(this);
  const TextPosition caret = m_buffer->textPositionOf(m_caret);
  switch (query) {
  case Qt::ImEnabled:
    return !m_readOnly;
  case Qt::ImCursorRectangle:
    return self->caretRect();
  case Qt::ImFont:
    return font();
  case Qt::ImCursorPosition:
    return static_cast<int>(caret.column);
  case Qt::ImAnchorPosition: {
    const TextPosition anchor = m_buffer->textPositionOf(m_anchor);
    if (anchor.line != caret.line) {
      return static_cast<int>(anchor.line < caret.line ? 0 : m_buffer->lineText(caret.line).size());
    }
    return static_cast<int>(anchor.column);
  }
  case Qt::ImSurroundingText:
    return m_buffer->lineText(caret.line);
  case Qt::ImCurrentSelection:
    return selectedText();
  case Qt::ImMaximumTextLength:
    return QVariant();
  default:
    return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// -- Accessibility and the X selection

void BufferView::notifyAccessibleCaret() {
  if (!isScreenReaderListening() || m_buffer == nullptr) {
    return;
  }
  QAccessibleTextCursorEvent moved(this, clampedOffset(m_characterOffsets.offsetOf(*m_buffer, m_caret)));
  tellScreenReader(moved);
}

void BufferView::notifyAccessibleEdit(const ChangedStretch& stretch, const QString& replacedText) {
  if (!isScreenReaderListening()) {
    return;
  }
  const int offset = clampedOffset(m_characterOffsets.offsetOf(*m_buffer, stretch.start));
  const QString insertedText =
      m_buffer->text(stretch.start, std::min(stretch.newEnd, stretch.start + kAccessibleTextBytes));
  if (replacedText.isEmpty() && insertedText.isEmpty()) {
    return;
  }
  if (replacedText.isEmpty()) {
    QAccessibleTextInsertEvent inserted(this, offset, insertedText);
    tellScreenReader(inserted);
    return;
  }
  if (insertedText.isEmpty()) {
    QAccessibleTextRemoveEvent removed(this, offset, replacedText);
    tellScreenReader(removed);
    return;
  }
  QAccessibleTextUpdateEvent replaced(this, offset, replacedText, insertedText);
  tellScreenReader(replaced);
}

void BufferView::offerSelectionToX() {
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard->supportsSelection()) {
    return;
  }
  // A huge selection is offered only up to a bound: the X selection is copied on
  // every caret move while selecting.
  const ByteRange range = selection();
  constexpr std::size_t kSelectionBound = 16U << 20;
  clipboard->setText(m_buffer->text(range.start, std::min(range.end, range.start + kSelectionBound)),
                     QClipboard::Selection);
}

// -- Dropping text

void BufferView::dragEnterEvent(QDragEnterEvent* event) {
  if (m_buffer != nullptr && !m_readOnly && event->mimeData()->hasText() && !event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
    return;
  }
  event->ignore();
}

void BufferView::dragMoveEvent(QDragMoveEvent* event) {
  if (m_buffer == nullptr || m_readOnly || !event->mimeData()->hasText()) {
    event->ignore();
    return;
  }
  const std::size_t position = positionAt(event->position().toPoint());
  const ByteRange selected = selection();
  const bool ownSelection = event->source() == this && position > selected.start && position < selected.end;
  if (ownSelection) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void BufferView::dropEvent(QDropEvent* event) {
  if (m_buffer == nullptr || m_readOnly || !event->mimeData()->hasText()) {
    event->ignore();
    return;
  }
  std::size_t position = positionAt(event->position().toPoint());
  const QString text = event->mimeData()->text();
  if (event->source() == this && event->dropAction() == Qt::MoveAction) {
    const ByteRange moved = selection();
    if (position >= moved.start && position <= moved.end) {
      event->ignore();
      return;
    }
    moveSelection(position);
    event->acceptProposedAction();
    return;
  }
  m_anchor = position;
  m_caret = position;
  insertText(text);
  event->acceptProposedAction();
}

} // namespace scrivlet
