#pragma once

// The text area of the main window as the rest of the program sees it: what the
// commands ask of the document on screen (lines, the caret, the selection, the
// modified and read-only switches, word wrap, search, font and colours) and the two
// long transfers, a document going in a slice at a time and its file's bytes coming
// out a slice at a time. Nothing here hands out the whole text as one string, so a
// view that holds a very large document need never make one. BufferTextView
// implements it.

#include "platform/arriving_file_bytes.h"
#include "platform/text_encoding.h"
#include "platform/text_search.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace scrivlet {

/// Both scroll bars mean word wrap is off; the vertical one alone means it is on.
enum class ScrollBars { Both, Vertical };

/// Where the reader is in the text: the caret, the other end of the selection, and
/// how far the view is scrolled each way. Two places differ once the reader has moved.
struct ReaderPlace {
  qsizetype caret = 0;
  qsizetype anchor = 0;
  int verticalScroll = 0;
  int horizontalScroll = 0;

  friend bool operator==(const ReaderPlace&, const ReaderPlace&) = default;
};

/// Puts a document's text into a text view a slice at a time, so that the window can
/// paint and the reader can read what is already in while the rest goes in. While it
/// lives the view takes no edits; after every slice the text counts as not modified.
class TextLoader {
public:
  virtual ~TextLoader() = default;

  /// Appends the next part of the text: pieces of it until the time is spent, at
  /// least one piece. After the first slice the caret is at the start of the text.
  virtual void loadNextSlice(std::chrono::steady_clock::duration time) = 0;
  virtual bool isComplete() const = 0;
  virtual std::size_t loadedBytes() const = 0;
  virtual std::size_t totalBytes() const = 0;
};

/// The text of a view as the bytes of its file (in its format, each line with its
/// own line end), taken a slice at a time so that a long save can let the window
/// paint between slices. The text is the one in the view when the reader is made:
/// edits made later do not reach it.
class FileBytesReader {
public:
  virtual ~FileBytesReader() = default;

  /// Converts the next part of the text: pieces of it until the time is spent, at
  /// least one piece.
  virtual void readNextSlice(std::chrono::steady_clock::duration time) = 0;
  virtual bool isComplete() const = 0;
  virtual std::size_t readCharacters() const = 0;
  virtual std::size_t totalCharacters() const = 0;
  /// The bytes converted so far; the whole file once complete.
  virtual std::string takeBytes() = 0;
};

/// What a text view tells about changes of its text. A view is a widget of its own
/// kind, so it owns one of these rather than being the QObject that signals.
class TextViewSignals : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

signals:
  /// A load has begun: the text before is gone, and fileFormat already tells about
  /// the text that comes.
  void loadStarted();
  /// The text changed: a slice of a load went in, or the user (or a command) edited it.
  void textChanged();
  /// The view scrolled up or down, its height changed, or the caret moved: another
  /// line may be at its top, or the caret in another part of the text.
  void viewMoved();
};

class TextView {
public:
  virtual ~TextView() = default;

  /// The widget to lay out, focus and show.
  virtual QWidget& widget() = 0;
  /// The widget the text is painted on, which takes the mouse and what is dropped.
  virtual QWidget& textSurface() = 0;
  /// Tells about loads and changes of the text.
  virtual TextViewSignals& changes() = 0;

  // The text.

  /// True when the view holds no character at all (a line break counts).
  virtual bool isEmpty() const = 0;
  /// The number of lines, not counting a last line that is empty.
  virtual int lineCount() const = 0;
  /// True when line n is in the text: a line of lineCount(), or while a text is being
  /// loaded, a line whose line break has arrived, so that it is sure to be a line of
  /// the whole text.
  virtual bool holdsLine(int line) const = 0;
  /// The characters of line n without its line end; empty for a line not in the text.
  virtual QString lineText(int line) const = 0;
  /// The characters of [start, end) by text position, a line break as '\n'; the
  /// range is cut to the text.
  virtual QString textBetween(qsizetype start, qsizetype end) const = 0;
  /// The format of the text's file: the one given with the text last put in.
  virtual const TextFileFormat& fileFormat() const = 0;

  // Putting the text in and taking it out.

  /// Replaces the whole text with a document's text (its file's bytes without their
  /// byte-order mark) in the format given, at once. Leaves it not modified.
  virtual void setText(std::string_view fileBytes, const TextFileFormat& format) = 0;
  /// Empties the view and starts loading a document's text in the format given, a
  /// slice at a time: the file's bytes, a byte-order mark first when the format has
  /// one, handed over so that a view that keeps them need not copy them. The loader
  /// must not outlive the view.
  virtual std::unique_ptr<TextLoader> beginLoad(std::string fileBytes, const TextFileFormat& format) = 0;
  /// Empties the view and starts loading a document whose file is still being read:
  /// the loader reads the rest as it goes, and is complete once the file is whole
  /// and its text in. What the file's reading throws comes out of loadNextSlice.
  virtual std::unique_ptr<TextLoader> beginLoad(std::shared_ptr<ArrivingFileBytes> file,
                                                const TextFileFormat& format) = 0;
  /// True while a loader is putting a text in.
  virtual bool isLoading() const = 0;
  /// Starts taking the text as the bytes of its file; the reader must not outlive
  /// the view.
  virtual std::unique_ptr<FileBytesReader> beginFileBytesRead() const = 0;

  // State.

  virtual bool isModified() const = 0;
  virtual void setModified(bool modified) = 0;
  /// Read-only still lets the caret move and the text be selected. While a text is
  /// being loaded the view takes no edits whatever the mode; the mode chosen
  /// meanwhile holds once the whole text is in.
  virtual void setReadOnlyMode(bool readOnly) = 0;
  /// The read-only mode as last chosen, also while a text is being loaded.
  virtual bool isReadOnlyMode() const = 0;
  /// The scroll-bar style, which carries the word-wrap state.
  virtual ScrollBars scrollBars() const = 0;
  virtual void setScrollBars(ScrollBars scrollBars) = 0;
  virtual bool isWordWrapOn() const = 0;

  // The caret, the selection and the view.

  /// The line (from 0) of the caret, or of the start of the selection.
  virtual int caretLine() const = 0;
  /// Puts the caret at the start of line n and scrolls it into view. A line beyond
  /// the last (an empty last line is one) moves nothing. The text and its modified
  /// flag stay as they were.
  virtual void putCaretOnLine(int line) = 0;
  /// Moves the caret one line down as the Down key does (a screen line with word wrap
  /// on); the view follows once the caret reaches its bottom edge.
  virtual void stepDown() = 0;
  virtual void selectAll() = 0;
  /// Where the selection starts and ends, by text position; both are the caret's
  /// position when nothing is selected.
  virtual qsizetype selectionStart() const = 0;
  virtual qsizetype selectionEnd() const = 0;
  /// Leaves the caret where the selection starts, with nothing selected.
  virtual void collapseSelectionToStart() = 0;
  virtual ReaderPlace readerPlace() const = 0;
  /// The line (from 0) at the top of the view; with word wrap on, the line whose
  /// screen line is at the top.
  virtual int topVisibleLine() const = 0;
  /// True when the view is scrolled as far down as it goes and could scroll up: the
  /// end of a text longer than the view is in sight.
  virtual bool isScrolledToEnd() const = 0;
  /// Puts the caret at the start of line n and scrolls so that the line is at the
  /// top of the view, or as near the top as the view scrolls (a line of the last
  /// screenful stays lower). A line beyond the last moves nothing; the text and its
  /// modified flag stay as they were.
  virtual void showLineAtTop(int line) = 0;

  // Search.

  /// Searches forward from a text position (matches starting there or later) or
  /// backward from it (matches starting before it), going round the end or the
  /// start once when nothing is found on the way. Nothing for an empty needle.
  virtual std::optional<DocumentMatch> find(const CaseBlindNeedle& needle, SearchDirection direction,
                                            qsizetype from) = 0;
  /// Selects a match and scrolls it into view, its start first so that a long line
  /// scrolled sideways shows the match from its beginning.
  virtual void showMatch(const DocumentMatch& match) = 0;

  // Font and colours.

  virtual QFont textFont() const = 0;
  virtual void setTextFont(const QFont& font) = 0;
  virtual QColor textColour() const = 0;
  virtual void setTextColour(const QColor& colour) = 0;
  virtual QColor backgroundColour() const = 0;
  virtual void setBackgroundColour(const QColor& colour) = 0;
  /// Lays the text out in a centred column about this many average characters of the
  /// text's font wide, the sides filled with the background colour; 0 gives the text
  /// the whole width again. The column follows the font and the view's width.
  virtual void setReadingColumn(int characters) = 0;
};

/// Tells whether the text of a view changed while the watch lived: an open that put
/// a document in, an edit the user made while a save let pending messages run.
class TextChangeWatch {
public:
  explicit TextChangeWatch(TextView& view)
      : m_loads(QObject::connect(&view.changes(), &TextViewSignals::loadStarted, [this] { m_changed = true; })),
        m_edits(QObject::connect(&view.changes(), &TextViewSignals::textChanged, [this] { m_changed = true; })) {}
  ~TextChangeWatch() {
    QObject::disconnect(m_loads);
    QObject::disconnect(m_edits);
  }
  TextChangeWatch(const TextChangeWatch&) = delete;
  TextChangeWatch& operator=(const TextChangeWatch&) = delete;

  bool textChanged() const { return m_changed; }

private:
  bool m_changed = false;
  QMetaObject::Connection m_loads;
  QMetaObject::Connection m_edits;
};

} // namespace scrivlet
