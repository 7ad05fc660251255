#include "bufferview/buffer_text_view.h"

#include "encryption/secret_bytes.h"
#include "platform/code_page.h"
#include "platform/dialogs.h"
#include "platform/document_text.h"
#include "textbuffer/buffer_search.h"
#include "textbuffer/text_codec.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>

#include <QtMath>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace scrivlet {
namespace {

/// How much of the original a slice of a load indexes between looks at the clock:
/// a few milliseconds' work.
constexpr std::size_t kIndexPiece = std::size_t{4} << 20;

/// Appends bytes to out with every line end (CR LF, a lone LF, a lone CR) written as
/// CR LF; crBefore tells whether the bytes before ended with a CR, whose LF, if it
/// comes first here, is already written.
void appendWithCrLf(std::string_view bytes, bool& crBefore, std::string& out) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const char* start = bytes.data() + done;
    const std::size_t rest = bytes.size() - done;
    const auto* cr = static_cast<const char*>(std::memchr(start, '\r', rest));
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', cr != nullptr ? static_cast<std::size_t>(cr - start) : rest));
    const char* lineEnd = lf != nullptr ? lf : cr;
    if (lineEnd == nullptr) {
      out.append(start, rest);
      crBefore = false;
      return;
    }
    out.append(start, static_cast<std::size_t>(lineEnd - start));
    if (*lineEnd == '\n' && crBefore && lineEnd == start) {
      // The LF of a CR LF whose CR ended the bytes before.
    } else {
      out.append("\r\n");
    }
    crBefore = *lineEnd == '\r';
    done = static_cast<std::size_t>(lineEnd - bytes.data()) + 1;
    if (crBefore && done < bytes.size() && bytes[done] == '\n') {
      ++done;
      crBefore = false;
    }
  }
}

} // namespace

/// Indexes a buffer's text a slice at a time: what is on screen shows from the
/// start, and the rest of the lines arrive while the window stays responsive. Of a
/// file still being read, it reads the next part whenever the index has caught up
/// with what is in, so that each part is indexed while it is fresh in the cache.
class BufferTextLoader : public TextLoader {
public:
  BufferTextLoader(BufferTextView& view, std::shared_ptr<ArrivingFileBytes> file)
      : m_view(&view), m_file(std::move(file)) {}
  ~BufferTextLoader() override {
    if (!m_view.isNull()) {
      m_view->setLoading(false);
    }
  }
  BufferTextLoader(const BufferTextLoader&) = delete;
  BufferTextLoader& operator=(const BufferTextLoader&) = delete;

  void loadNextSlice(std::chrono::steady_clock::duration time) override {
    if (m_view.isNull() || (m_started && isComplete())) {
      return;
    }
    m_started = true;
    TextBuffer& buffer = *m_view->m_text;
    const auto start = std::chrono::steady_clock::now();
    std::size_t left = m_view->m_loadSliceLimit;
    for (;;) {
      takeArrivingBytes(buffer);
      const std::size_t before = buffer.indexedBytes();
      const bool done = buffer.indexSome(std::min(kIndexPiece, left));
      left -= buffer.indexedBytes() - before;
      if (done || left == 0 || std::chrono::steady_clock::now() - start >= time) {
        break;
      }
    }
    m_view->noteIndexed();
    m_view->setModified(false);
    emit m_view->m_changes.textChanged();
  }
  bool isComplete() const override { return m_view.isNull() || m_view->m_text->isIndexed(); }
  std::size_t loadedBytes() const override { return m_view.isNull() ? 0 : m_view->m_text->indexedBytes(); }
  std::size_t totalBytes() const override {
    if (m_view.isNull()) {
      return 0;
    }
    const std::size_t arrived = m_view->m_text->size();
    return m_file && !m_file->isComplete() ? std::max<std::size_t>(arrived, m_file->expectedSize()) : arrived;
  }

private:
  /// Reads on until a piece's worth waits to be indexed, or the file is whole.
  void takeArrivingBytes(TextBuffer& buffer) {
    if (!m_file) {
      return;
    }
    const std::size_t waiting = buffer.size() - buffer.indexedBytes();
    if (waiting >= kIndexPiece || m_file->isComplete()) {
      return;
    }
    // A read that brings nothing (the file is read, and what it holds still being
    // looked at) lets the slice go on, so that it keeps its time.
    std::size_t arrived = m_file->arrived().size();
    for (;;) {
      m_file->readMore(std::chrono::steady_clock::duration::zero());
      const std::size_t before = std::exchange(arrived, m_file->arrived().size());
      if (m_file->isComplete() || arrived == before || arrived - buffer.indexedBytes() >= kIndexPiece) {
        break;
      }
    }
    buffer.takeArrivedBytes();
  }

  QPointer<BufferTextView> m_view;
  std::shared_ptr<ArrivingFileBytes> m_file; ///< none when the whole file came at once
  bool m_started = false;
};

/// The bytes of a file still being read, as the original of a text.
class ArrivingOriginalBytes final : public OriginalBytes {
public:
  explicit ArrivingOriginalBytes(std::shared_ptr<ArrivingFileBytes> file) : m_file(std::move(file)) {}
  std::string_view bytes() const override { return m_file->arrived(); }
  bool isComplete() const override { return m_file->isComplete(); }

private:
  std::shared_ptr<ArrivingFileBytes> m_file;
};

namespace {

/// The bytes of the text as it was when the reader was made, a slice of runs at a
/// time; a Windows-1251 text with CR LF after every line.
class BufferBytesReader : public FileBytesReader {
public:
  BufferBytesReader(TextBuffer::Snapshot snapshot, bool everyLineEndCrLf)
      : m_snapshot(std::move(snapshot)), m_everyLineEndCrLf(everyLineEndCrLf) {
    m_bytes.reserve(m_snapshot.size());
  }

  void readNextSlice(std::chrono::steady_clock::duration time) override {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string_view>& runs = m_snapshot.runs();
    if (isComplete()) {
      return;
    }
    do {
      // A long run goes a piece at a time, so that the clock is looked at often.
      const std::string_view run = runs[m_run].substr(m_inRun, kPiece);
      if (m_everyLineEndCrLf) {
        appendWithCrLf(run, m_crBefore, m_bytes);
      } else {
        m_bytes.append(run);
      }
      m_inRun += run.size();
      m_read += run.size();
      if (m_inRun == runs[m_run].size()) {
        ++m_run;
        m_inRun = 0;
      }
    } while (!isComplete() && std::chrono::steady_clock::now() - start < time);
  }
  bool isComplete() const override { return m_run == m_snapshot.runs().size(); }
  std::size_t readCharacters() const override { return m_read; }
  std::size_t totalCharacters() const override { return m_snapshot.size(); }
  std::string takeBytes() override { return std::move(m_bytes); }

private:
  TextBuffer::Snapshot m_snapshot;
  bool m_everyLineEndCrLf;
  std::size_t m_run = 0;
  std::size_t m_inRun = 0;
  std::size_t m_read = 0;
  bool m_crBefore = false;
  std::string m_bytes;
};

/// Why Copy or Cut did nothing, with the limit it names.
QString selectionTooLargeForClipboardMessage() {
  return QStringLiteral("Выделен слишком большой фрагмент текста для буфера обмена (больше %1 МБ). Выделите меньше.")
      .arg(BufferView::kClipboardLimit >> 20);
}

} // namespace

BufferTextView::BufferTextView(QWidget* parent) : BufferView(parent) {
  m_text = std::make_unique<TextBuffer>(storedOriginalBytes({}), TextFileFormat{});
  setBuffer(m_text.get());
  setScrollBars(ScrollBars::Both);
  connect(this, &BufferView::textChanged, &m_changes, &TextViewSignals::textChanged);
  connect(this, &BufferView::caretMoved, &m_changes, &TextViewSignals::viewMoved);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, &m_changes, &TextViewSignals::viewMoved);
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, &m_changes, &TextViewSignals::viewMoved);
  connect(this, &BufferView::selectionTooLargeForClipboard, this,
          [] { ShowMessage(selectionTooLargeForClipboardMessage()); });
}

BufferTextView::~BufferTextView() {
  // The view lets go of its text before the text goes. Its owner may be half destroyed
  // by now (a window deletes its children last): nothing is told of it.
  m_changes.blockSignals(true);
  blockSignals(true);
  setBuffer(nullptr);
}

void BufferTextView::replaceDocument(std::string fileBytes, const TextFileFormat& format) {
  auto originalBytes = std::make_shared<StoredOriginalBytes>(std::move(fileBytes));
  replaceDocument(originalBytes, format);
  m_originalBytes = std::move(originalBytes);
}

void BufferTextView::replaceDocument(std::shared_ptr<const OriginalBytes> original, const TextFileFormat& format) {
  auto text = std::make_unique<TextBuffer>(std::move(original), format);
  setBuffer(text.get());
  m_text = std::move(text);
  m_originalBytes.reset();
  m_markedModified = false;
}

void BufferTextView::wipe() {
  wipeLayouts();
  m_text->wipe();
  // Only the last holder may overwrite them; a reader made earlier still reads them.
  if (m_originalBytes.use_count() == 1) {
    m_originalBytes->wipe();
  }
  m_originalBytes.reset();
  setBuffer(m_text.get());
  m_markedModified = false;
  emit m_changes.textChanged();
}

std::string BufferTextView::text() const {
  // The text may be a secret: the decoded copy is overwritten once encoded.
  QString all = m_text->text(0, m_text->size());
  std::string text = encodeText(all, TextFileFormat{});
  wipeBytes(all.data(), static_cast<std::size_t>(all.size()) * sizeof(QChar));
  return text;
}

bool BufferTextView::holdsCharacterBeyond1251() const {
  QString all = m_text->text(0, m_text->size());
  const bool beyond =
      std::ranges::any_of(all, [](QChar character) { return !cp1251FromUnicode(character.unicode()); });
  wipeBytes(all.data(), static_cast<std::size_t>(all.size()) * sizeof(QChar));
  return beyond;
}

std::string BufferTextView::fileBytes() const {
  const std::unique_ptr<FileBytesReader> reader = beginFileBytesRead();
  reader->readNextSlice(std::chrono::steady_clock::duration::max());
  return reader->takeBytes();
}

bool BufferTextView::isEmpty() const {
  return m_text->size() == 0;
}

int BufferTextView::lineCount() const {
  if (!m_text->isIndexed()) {
    // The lines whose line break has been found so far.
    return static_cast<int>(std::min<std::size_t>(m_text->indexedLineBreaks(), std::numeric_limits<int>::max()));
  }
  const std::size_t lines = m_text->lineCount();
  const bool lastEmpty = m_text->lineStart(lines - 1) == m_text->size();
  return static_cast<int>(std::min<std::size_t>(lastEmpty ? lines - 1 : lines, std::numeric_limits<int>::max()));
}

bool BufferTextView::holdsLine(int line) const {
  if (line < 0) {
    return false;
  }
  if (m_loading && !m_text->isIndexed()) {
    return static_cast<std::size_t>(line) < m_text->indexedLineBreaks();
  }
  return line < lineCount();
}

bool BufferTextView::isLineOfText(int line) const {
  if (line < 0) {
    return false;
  }
  // An empty last line counts; while the index is built, the lines found so far.
  const std::size_t lines = m_text->isIndexed() ? m_text->lineCount() : m_text->indexedLineBreaks();
  return static_cast<std::size_t>(line) < lines;
}

QString BufferTextView::lineText(int line) const {
  if (!isLineOfText(line)) {
    return {};
  }
  return m_text->lineText(static_cast<std::size_t>(line));
}

QString BufferTextView::textBetween(qsizetype start, qsizetype end) const {
  const std::size_t from = positionOfCharacter(std::max<qsizetype>(start, 0));
  const std::size_t to = positionOfCharacter(std::max(start, end));
  return m_text->text(from, to);
}

qsizetype BufferTextView::characterOffsetOf(std::size_t position) const {
  return static_cast<qsizetype>(characterOffsets().offsetOf(*m_text, position));
}

std::size_t BufferTextView::positionOfCharacter(qsizetype offset) const {
  return characterOffsets().positionOf(*m_text, static_cast<std::uint64_t>(std::max<qsizetype>(offset, 0)));
}

void BufferTextView::setText(std::string_view fileBytes, const TextFileFormat& format) {
  std::string bytes;
  bytes.reserve(fileBytes.size() + kUtf8ByteOrderMark.size());
  if (format.byteOrderMark) {
    bytes.append(kUtf8ByteOrderMark);
  }
  bytes.append(fileBytes);
  replaceDocument(std::move(bytes), format);
  emit m_changes.loadStarted();
  m_text->indexSome(std::numeric_limits<std::size_t>::max());
  noteIndexed();
  emit m_changes.textChanged();
}

std::unique_ptr<TextLoader> BufferTextView::beginLoad(std::string fileBytes, const TextFileFormat& format) {
  setLoading(true);
  replaceDocument(std::move(fileBytes), format);
  stopIndexing();
  emit m_changes.loadStarted();
  return std::make_unique<BufferTextLoader>(*this, nullptr);
}

std::unique_ptr<TextLoader> BufferTextView::beginLoad(std::shared_ptr<ArrivingFileBytes> file,
                                                      const TextFileFormat& format) {
  setLoading(true);
  replaceDocument(std::make_shared<ArrivingOriginalBytes>(file), format);
  stopIndexing();
  emit m_changes.loadStarted();
  return std::make_unique<BufferTextLoader>(*this, std::move(file));
}

std::unique_ptr<FileBytesReader> BufferTextView::beginFileBytesRead() const {
  return std::make_unique<BufferBytesReader>(m_text->snapshot(), !keepsOwnLineEnds(m_text->format()));
}

bool BufferTextView::isModified() const {
  return m_markedModified || m_text->isModified();
}

void BufferTextView::setModified(bool modified) {
  m_markedModified = modified;
  if (!modified) {
    m_text->markSaved();
  }
}

void BufferTextView::setReadOnlyMode(bool readOnly) {
  m_readOnlyMode = readOnly;
  if (!m_loading) {
    setReadOnly(readOnly);
  }
}

void BufferTextView::setLoading(bool loading) {
  m_loading = loading;
  // The reader may move and select, never edit a text that is still coming in.
  setReadOnly(loading || m_readOnlyMode);
}

void BufferTextView::setScrollBars(ScrollBars scrollBars) {
  m_scrollBars = scrollBars;
  setWordWrap(scrollBars == ScrollBars::Vertical ? WordWrap::On : WordWrap::Off);
  setHorizontalScrollBarPolicy(scrollBars == ScrollBars::Both ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

int BufferTextView::caretLine() const {
  return static_cast<int>(std::min<std::size_t>(m_text->lineOf(selection().start), std::numeric_limits<int>::max()));
}

void BufferTextView::putCaretOnLine(int line) {
  if (!isLineOfText(line)) {
    return;
  }
  setCaretPosition(m_text->lineStart(static_cast<std::size_t>(line)));
}

void BufferTextView::stepDown() {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(this, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(this, &release);
}

qsizetype BufferTextView::selectionStart() const {
  return characterOffsetOf(selection().start);
}

qsizetype BufferTextView::selectionEnd() const {
  return characterOffsetOf(selection().end);
}

void BufferTextView::collapseSelectionToStart() {
  setCaretPosition(selection().start);
}

ReaderPlace BufferTextView::readerPlace() const {
  return {characterOffsetOf(caretPosition()), characterOffsetOf(anchorPosition()), verticalScrollBar()->value(),
          horizontalScrollBar()->value()};
}

int BufferTextView::topVisibleLine() const {
  return static_cast<int>(std::min<std::size_t>(topLine(), std::numeric_limits<int>::max()));
}

bool BufferTextView::isScrolledToEnd() const {
  // Measuring the last screen of lines fills the layout cache, nothing more.
  return const_cast<BufferTextView*>(this)->BufferView::isScrolledToEnd();
}

void BufferTextView::showLineAtTop(int line) {
  if (!holdsLine(line)) {
    return;
  }
  setCaretPosition(m_text->lineStart(static_cast<std::size_t>(line)));
  scrollToLine(static_cast<std::size_t>(line));
}

std::optional<DocumentMatch> BufferTextView::find(const CaseBlindNeedle& needle, SearchDirection direction,
                                                  qsizetype from) {
  if (needle.isEmpty()) {
    return std::nullopt;
  }
  const BufferNeedle folded(needle.text(), m_text->format().encoding);
  const std::size_t position = positionOfCharacter(from);
  std::optional<ByteRange> match;
  bool wrapped = false;
  if (direction == SearchDirection::Forward) {
    match = findForward(*m_text, folded, position);
    if (!match) {
      wrapped = true;
      match = findForward(*m_text, folded, 0);
    }
  } else {
    match = findBackward(*m_text, folded, position);
    if (!match) {
      wrapped = true;
      match = findBackward(*m_text, folded, m_text->size());
    }
  }
  if (!match) {
    return std::nullopt;
  }
  const qsizetype start = characterOffsetOf(match->start);
  return DocumentMatch{start, characterOffsetOf(match->end) - start, wrapped};
}

void BufferTextView::showMatch(const DocumentMatch& match) {
  // The start first, then the end: a long line scrolled sideways shows the match
  // from its beginning.
  const std::size_t start = positionOfCharacter(match.position);
  setCaretPosition(start);
  setSelection(start, positionOfCharacter(match.position + match.length));
}

QColor BufferTextView::textColour() const {
  return palette().color(QPalette::Text);
}

void BufferTextView::setTextColour(const QColor& colour) {
  setPaletteColour(QPalette::Text, colour);
  BufferView::setTextColour(colour);
}

QColor BufferTextView::backgroundColour() const {
  return palette().color(QPalette::Base);
}

void BufferTextView::setBackgroundColour(const QColor& colour) {
  setPaletteColour(QPalette::Base, colour);
  BufferView::setBackgroundColour(colour);
}

void BufferTextView::setPaletteColour(QPalette::ColorRole role, const QColor& colour) {
  QPalette changed = palette();
  changed.setColor(role, colour);
  setPalette(changed);
}

void BufferTextView::setReadingColumn(int characters) {
  m_readingColumnCharacters = std::max(characters, 0);
  // The sides of the column are the text area's own, filled with the text's background.
  const bool column = m_readingColumnCharacters > 0;
  setBackgroundRole(column ? QPalette::Base : QPalette::Window);
  setAutoFillBackground(column);
  placeReadingColumn();
}

void BufferTextView::placeReadingColumn() {
  if (m_readingColumnCharacters == 0) {
    setViewportMargins(0, 0, 0, 0);
    return;
  }
  const int column = fontMetrics().averageCharWidth() * m_readingColumnCharacters + 2 * kLeftMargin;
  const int room = contentsRect().width() - verticalScrollBar()->sizeHint().width();
  const int side = std::max(0, (room - column) / 2);
  setViewportMargins(side, 0, side, 0);
}

void BufferTextView::resizeEvent(QResizeEvent* event) {
  BufferView::resizeEvent(event);
  placeReadingColumn();
}

void BufferTextView::changeEvent(QEvent* event) {
  BufferView::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    placeReadingColumn();
  }
}

} // namespace scrivlet
