#include "platform/memo.h"

#include "platform/code_page.h"
#include "platform/document_text.h"
#include "platform/file_io.h"
#include "platform/qt_text.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <QtMath>

#include <algorithm>

namespace scrivlet {
namespace {

/// Text as the document can keep it: characters its encoding lacks become '?', as
/// in an 8-bit edit control.
QString keepableText(const QString& text, TextEncoding encoding) {
  QString result = text;
  for (QChar& character : result) {
    if (character != u'\n' && character != u'\r' && !canHold(encoding, character)) {
      character = QChar(u'?');
    }
  }
  return result;
}

/// A block's user state when its line takes the file's usual line end; any other
/// state is a LineEnd.
constexpr int kUsualLineEnd = -1;

} // namespace

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
  setScrollBars(ScrollBars::Both);
  // The search keeps its copy of the text in step: a load hands its characters over
  // as they go in (MemoLoader), and every other change is noted as it happens.
  connect(document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
    keepLineEndAfterSplit(position, added);
    if (!m_loading) {
      m_search.noteChange(*document(), position, removed, added);
    }
  });
  connect(document(), &QTextDocument::contentsChanged, &m_changes, &TextViewSignals::textChanged);
  // The view scrolls by the scroll bar, or by the caret without a word from the scroll
  // bar (the text area sets its value quietly); either way it asks to be repainted
  // moved up or down. A new height or length stretches the scroll bar, and a caret
  // moved within the view may have gone into another chapter.
  connect(this, &QPlainTextEdit::updateRequest, &m_changes, [this](const QRect& /*rect*/, int movedBy) {
    if (movedBy != 0) {
      emit m_changes.viewMoved();
    }
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, &m_changes, &TextViewSignals::viewMoved);
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, &m_changes, &TextViewSignals::viewMoved);
  connect(this, &QPlainTextEdit::cursorPositionChanged, &m_changes, &TextViewSignals::viewMoved);
}

std::string Memo::text() const {
  return encodeTextAreaText(document()->toRawText(), TextFileFormat{});
}

bool Memo::holdsCharacterBeyond1251() const {
  const QString raw = document()->toRawText();
  return std::ranges::any_of(raw, [](QChar character) {
    // Line and paragraph separators stand for line breaks; a surrogate is half of a
    // character beyond the 16-bit plane, which 1251 lacks as a whole.
    return character != QChar::ParagraphSeparator && character != QChar::LineSeparator &&
           !cp1251FromUnicode(character.unicode());
  });
}

void Memo::setText(std::string_view text) {
  setText(text, TextFileFormat{});
}

void Memo::setText(std::string_view text, const TextFileFormat& format) {
  MemoLoader loader(*this, text, format);
  loader.loadNextSlice(std::chrono::steady_clock::duration::max());
}

std::string Memo::fileBytes() const {
  MemoTextReader reader(*this);
  reader.readNextSlice(std::chrono::steady_clock::duration::max());
  return reader.takeBytes();
}

namespace {

/// A MemoLoader that keeps the file's bytes it loads.
class KeepingMemoLoader : public TextLoader {
public:
  KeepingMemoLoader(Memo& memo, std::string fileBytes, const TextFileFormat& format)
      : m_bytes(std::move(fileBytes)), m_loader(memo, textAfterByteOrderMark(m_bytes, format), format) {}

  void loadNextSlice(std::chrono::steady_clock::duration time) override { m_loader.loadNextSlice(time); }
  bool isComplete() const override { return m_loader.isComplete(); }
  std::size_t loadedBytes() const override { return m_loader.loadedBytes(); }
  std::size_t totalBytes() const override { return m_loader.totalBytes(); }

private:
  static std::string_view textAfterByteOrderMark(std::string_view bytes, const TextFileFormat& format) {
    return format.byteOrderMark && bytes.starts_with(kUtf8ByteOrderMark) ? bytes.substr(kUtf8ByteOrderMark.size())
                                                                         : bytes;
  }

  const std::string m_bytes;
  MemoLoader m_loader;
};

} // namespace

std::unique_ptr<TextLoader> Memo::beginLoad(std::string fileBytes, const TextFileFormat& format) {
  return std::make_unique<KeepingMemoLoader>(*this, std::move(fileBytes), format);
}

std::unique_ptr<FileBytesReader> Memo::beginFileBytesRead() const {
  return std::make_unique<MemoTextReader>(*this);
}

std::optional<LineEnd> Memo::ownLineEnd(int line) const {
  const QTextBlock block = document()->findBlockByNumber(line);
  if (!m_hasOwnLineEnds || !block.isValid() || block.userState() == kUsualLineEnd) {
    return std::nullopt;
  }
  return static_cast<LineEnd>(block.userState());
}

std::vector<OwnLineEnd> Memo::ownLineEnds() const {
  std::vector<OwnLineEnd> ends;
  if (!m_hasOwnLineEnds) {
    return ends;
  }
  std::size_t line = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next(), ++line) {
    if (block.userState() != kUsualLineEnd) {
      ends.push_back({line, static_cast<LineEnd>(block.userState())});
    }
  }
  return ends;
}

void Memo::keepLineEndAfterSplit(int position, int added) {
  if (m_loading || !m_hasOwnLineEnds) {
    return;
  }
  // Qt keeps a block's user state with the first part of a split block, and gives a
  // joined block the state of the last of the blocks joined. Every edit the text area
  // makes is one stretch of text. When the stretch ends inside a line or at its start,
  // that line's end still stands after it and goes to the block the stretch ends in;
  // the line breaks the edit put in before it are new ones and take the usual end.
  // When it ends at the end of a line (Enter there, lines pasted after it), the lines
  // it put in are the new ones, and the first block keeps its end.
  QTextBlock first = document()->findBlock(position);
  QTextBlock last = document()->findBlock(position + added);
  if (!first.isValid() || !last.isValid() || first == last ||
      position + added == last.position() + last.length() - 1) {
    return;
  }
  last.setUserState(first.userState());
  first.setUserState(kUsualLineEnd);
}

bool Memo::isEmpty() const {
  return document()->characterCount() <= 1;
}

int Memo::lineCount() const {
  const int blocks = document()->blockCount();
  return document()->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

QString Memo::lineText(int line) const {
  return document()->findBlockByNumber(line).text();
}

QString Memo::textBetween(qsizetype start, qsizetype end) const {
  const qsizetype length = document()->characterCount() - 1;
  start = std::clamp<qsizetype>(start, 0, length);
  end = std::clamp<qsizetype>(end, start, length);
  QTextCursor range(document());
  range.setPosition(static_cast<int>(start));
  range.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
  return range.selectedText().replace(QChar(QChar::ParagraphSeparator), u'\n');
}

int Memo::caretLine() const {
  return document()->findBlock(textCursor().selectionStart()).blockNumber();
}

void Memo::putCaretOnLine(int line) {
  const QTextBlock block = document()->findBlockByNumber(line);
  if (!block.isValid()) {
    return;
  }
  QTextCursor cursor(block);
  setTextCursor(cursor);
  ensureCursorVisible();
}

void Memo::stepDown() {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(this, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(this, &release);
}

qsizetype Memo::selectionStart() const {
  return textCursor().selectionStart();
}

qsizetype Memo::selectionEnd() const {
  return textCursor().selectionEnd();
}

void Memo::collapseSelectionToStart() {
  QTextCursor cursor = textCursor();
  cursor.setPosition(cursor.selectionStart());
  setTextCursor(cursor);
}

ReaderPlace Memo::readerPlace() const {
  const QTextCursor caret = textCursor();
  return {caret.position(), caret.anchor(), verticalScrollBar()->value(), horizontalScrollBar()->value()};
}

int Memo::topVisibleLine() const {
  return firstVisibleBlock().blockNumber();
}

bool Memo::isScrolledToEnd() const {
  const QScrollBar* bar = verticalScrollBar();
  return bar->maximum() > 0 && bar->value() == bar->maximum();
}

void Memo::showLineAtTop(int line) {
  if (!holdsLine(line)) {
    return;
  }
  const QTextBlock block = document()->findBlockByNumber(line);
  setTextCursor(QTextCursor(block));
  // The vertical scroll bar counts screen lines; the block's first one comes to the top.
  verticalScrollBar()->setValue(block.firstLineNumber());
}

std::optional<DocumentMatch> Memo::find(const CaseBlindNeedle& needle, SearchDirection direction, qsizetype from) {
  return m_search.find(*document(), needle, direction, from);
}

void Memo::showMatch(const DocumentMatch& match) {
  // The start first, then the end: a long line scrolled sideways shows the match
  // from its beginning.
  QTextCursor cursor(document());
  cursor.setPosition(static_cast<int>(match.position));
  setTextCursor(cursor);
  ensureCursorVisible();
  cursor.setPosition(static_cast<int>(match.position + match.length), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  ensureCursorVisible();
}

QColor Memo::textColour() const {
  return palette().color(QPalette::Text);
}

void Memo::setTextColour(const QColor& colour) {
  setPaletteColour(QPalette::Text, colour);
}

QColor Memo::backgroundColour() const {
  return palette().color(QPalette::Base);
}

void Memo::setBackgroundColour(const QColor& colour) {
  setPaletteColour(QPalette::Base, colour);
}

void Memo::setReadingColumn(int characters) {
  m_readingColumnCharacters = std::max(characters, 0);
  // The sides of the column are the text area's own, filled with the text's background.
  const bool column = m_readingColumnCharacters > 0;
  setBackgroundRole(column ? QPalette::Base : QPalette::Window);
  setAutoFillBackground(column);
  placeReadingColumn();
}

void Memo::placeReadingColumn() {
  if (m_readingColumnCharacters == 0) {
    setViewportMargins(0, 0, 0, 0);
    return;
  }
  const int margin = qCeil(document()->documentMargin());
  const int column = fontMetrics().averageCharWidth() * m_readingColumnCharacters + 2 * margin;
  const int room = contentsRect().width() - verticalScrollBar()->sizeHint().width();
  const int side = std::max(0, (room - column) / 2);
  setViewportMargins(side, 0, side, 0);
}

void Memo::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  placeReadingColumn();
}

void Memo::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    placeReadingColumn();
  }
}

void Memo::setPaletteColour(QPalette::ColorRole role, const QColor& colour) {
  QPalette changed = palette();
  changed.setColor(role, colour);
  setPalette(changed);
}

bool Memo::isModified() const {
  return document()->isModified();
}

void Memo::setModified(bool modified) {
  document()->setModified(modified);
}

bool Memo::holdsLine(int line) const {
  if (line < 0) {
    return false;
  }
  if (m_loading) {
    return line < document()->blockCount() - 1;
  }
  return line <= lineCount() - 1;
}

void Memo::setReadOnlyMode(bool readOnly) {
  m_readOnlyMode = readOnly;
  if (m_loading) {
    return;
  }
  setReadOnly(readOnly);
  if (readOnly) {
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  }
}

void Memo::setLoading(bool loading) {
  m_loading = loading;
  if (loading) {
    // The reader may move and select, never edit a text that is still coming in.
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return;
  }
  setReadOnlyMode(m_readOnlyMode);
}

void Memo::setScrollBars(ScrollBars scrollBars) {
  m_scrollBars = scrollBars;
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  if (scrollBars == ScrollBars::Both) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return;
  }
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void Memo::keyPressEvent(QKeyEvent* event) {
  // Shift+Enter would insert a line separator inside a line; a plain document knows
  // only line breaks.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & Qt::ShiftModifier)) {
    QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text());
    QPlainTextEdit::keyPressEvent(&plain);
    return;
  }
  const QString typed = event->text();
  const QString keepable = keepableText(typed, m_fileFormat.encoding);
  if (keepable == typed) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  QKeyEvent replaced(event->type(), event->key(), event->modifiers(), keepable, event->isAutoRepeat(),
                     static_cast<ushort>(event->count()));
  QPlainTextEdit::keyPressEvent(&replaced);
}

void Memo::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText()) {
    return;
  }
  insertPlainText(keepableText(source->text(), m_fileFormat.encoding));
}

MemoLoader::MemoLoader(Memo& memo, std::string_view text, const TextFileFormat& format)
    : m_memo(&memo), m_decoder(text, format.encoding, kPieceBytes),
      m_undoRedo(memo.document()->isUndoRedoEnabled()) {
  // setPlainText would want the whole text as one QString: twice the document's size
  // in fresh memory on top of what the document keeps, and its page faults cost more
  // than the conversion. Converting and inserting a piece at a time, without undo,
  // gives the same document through one small buffer.
  memo.setPlainText(QString());
  memo.m_fileFormat = format;
  memo.m_hasOwnLineEnds = false;
  memo.m_holdsUnicodeBreakCharacters = format.encoding == TextEncoding::Utf8 && holdsUnicodeBreakCharacters(text);
  if (keepsOwnLineEnds(format)) {
    m_decoder.keepLineEnds(format.lineBreak);
  }
  memo.document()->setUndoRedoEnabled(false);
  m_end = QTextCursor(memo.document());
  memo.setLoading(true);
  memo.setModified(false);
  memo.m_search.startLoad(*memo.document());
  emit memo.m_changes.loadStarted();
}

MemoLoader::~MemoLoader() {
  if (m_memo.isNull()) {
    return;
  }
  m_memo->document()->setUndoRedoEnabled(m_undoRedo);
  m_memo->setLoading(false);
}

void MemoLoader::loadNextSlice(std::chrono::steady_clock::duration time) {
  if (m_memo.isNull() || isComplete()) {
    return;
  }
  Memo& memo = *m_memo;
  const bool first = loadedBytes() == 0;
  const auto start = std::chrono::steady_clock::now();
  // One edit block a slice: the text area lays out and repaints once for it.
  m_end.beginEditBlock();
  do {
    m_decoder.decodeNext(m_piece);
    const int firstBlock = m_decoder.ownLineEnds().empty() ? 0 : m_end.blockNumber();
    m_end.insertText(m_piece);
    rememberOwnLineEnds(memo, firstBlock);
    memo.m_search.appendLoaded(m_piece);
  } while (!isComplete() && std::chrono::steady_clock::now() - start < time);
  m_end.endEditBlock();
  if (first) {
    memo.setTextCursor(QTextCursor(memo.document()));
  }
  memo.setModified(false);
}

void MemoLoader::rememberOwnLineEnds(Memo& memo, int firstBlock) {
  const std::vector<OwnLineEnd>& ends = m_decoder.ownLineEnds();
  if (ends.empty()) {
    return;
  }
  memo.m_hasOwnLineEnds = true;
  // Line k of the piece ends the k-th block from the first; the blocks are walked
  // rather than looked up, as a mixed file has many.
  QTextBlock block = memo.document()->findBlockByNumber(firstBlock + static_cast<int>(ends.front().line));
  std::size_t line = ends.front().line;
  for (const OwnLineEnd& end : ends) {
    for (; line < end.line; ++line) {
      block = block.next();
    }
    block.setUserState(static_cast<int>(end.end));
  }
}

MemoTextReader::MemoTextReader(const Memo& memo)
    : m_characters(memo.document()->toRawText()), m_encoder(memo.fileFormat(), memo.ownLineEnds()) {
  // Room for every character as one byte and every line break as two: the whole text
  // in the 8-bit encodings, and most of a Russian text in UTF-8.
  m_text.reserve(static_cast<std::size_t>(m_characters.size()) + static_cast<std::size_t>(memo.document()->blockCount()));
  preferLargePages(m_text.data(), m_text.capacity());
}

void MemoTextReader::readNextSlice(std::chrono::steady_clock::duration time) {
  constexpr qsizetype kPieceCharacters = qsizetype{256} << 10;
  const auto start = std::chrono::steady_clock::now();
  do {
    qsizetype end = m_done + std::min(kPieceCharacters, m_characters.size() - m_done);
    // A piece never ends inside a surrogate pair, which is one character in UTF-8.
    if (end < m_characters.size() && m_characters.at(end - 1).isHighSurrogate()) {
      ++end;
    }
    m_encoder.encodeNext(QStringView(m_characters).sliced(m_done, end - m_done), m_text);
    m_done = end;
  } while (!isComplete() && std::chrono::steady_clock::now() - start < time);
}

} // namespace scrivlet
