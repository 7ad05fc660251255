#pragma once

// The text area of our own over a TextBuffer: it lays out only the lines on screen,
// each in a cached QTextLayout, so a document of any size opens and scrolls as fast as
// a short one. The vertical position is a line and a pixel offset into it (the anchor);
// the vertical scroll bar counts lines, which wrapping does not need to have measured,
// so measuring the lines above the screen never moves what is shown. With word wrap
// off, a very long line is laid out only around the part the horizontal scroll shows.
//
// It edits through the buffer (typing grouped for undo, Enter as the document's line
// end), keeps a caret and a selection as byte positions of the buffer, talks to input
// methods and screen readers, and shows a find match in a colour of its own.

#include "bufferview/character_offsets.h"
#include "textbuffer/text_buffer.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QColor>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QMenu;
class QPainter;
class QTextLayout;

namespace scrivlet {

class BufferView : public QAbstractScrollArea {
  Q_OBJECT

public:
  explicit BufferView(QWidget* parent = nullptr);
  ~BufferView() override;

  /// The room left of the text, in pixels.
  static constexpr int kLeftMargin = 4;
  /// The most of the document's bytes that Copy, Cut and dragging hand over: the text
  /// of a larger selection would take seconds and gigabytes to build (the cost of a
  /// copy at the limit is measured by bench/buffer_view_bench, BM_CopyAtTheLimit).
  static constexpr std::size_t kClipboardLimit = std::size_t{64} << 20;

  /// Shows a buffer; the caller keeps it alive while the view shows it (nullptr shows
  /// nothing). The caret goes to the start, the view to the top.
  void setBuffer(TextBuffer* buffer);
  TextBuffer* buffer() const { return m_buffer; }

  enum class WordWrap { Off, On };
  void setWordWrap(WordWrap wrap);
  bool isWordWrapOn() const { return m_wordWrap == WordWrap::On; }

  /// A read-only view takes no edits; the caret and the selection still move.
  void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
  bool isReadOnly() const { return m_readOnly; }

  // -- Caret and selection, as byte positions of the buffer

  std::size_t caretPosition() const { return m_caret; }
  /// The end of the selection that does not move with the caret; the caret when
  /// nothing is selected.
  std::size_t anchorPosition() const { return m_anchor; }
  bool hasSelection() const { return m_caret != m_anchor; }
  ByteRange selection() const;
  /// The selected characters, each line end as '\n'.
  QString selectedText() const;
  /// Puts the caret at position and the anchor at anchor (the caret for none), and
  /// scrolls the caret into view.
  void setSelection(std::size_t anchor, std::size_t caret);
  void setCaretPosition(std::size_t position) { setSelection(position, position); }
  void selectAll();

  // -- Commands (the keys and the context menu call these)

  void undo();
  void redo();
  /// Cut and Copy leave the clipboard and the text alone when the selection holds
  /// more than the clipboard limit of the document's bytes, and say so through
  /// selectionTooLargeForClipboard.
  void cut();
  void copy();
  void paste();
  /// Removes the selection.
  void deleteSelection();
  /// Moves the selected text to destination (a position outside the selection, as
  /// the text is before the move) as one undo step; it stays selected there.
  void moveSelection(std::size_t destination);
  /// Puts text at the caret in place of the selection, as one undo step.
  void insertText(const QString& text);

  // -- Scrolling

  /// The anchor: the line at the top of the text area and how many pixels of it are
  /// scrolled out of sight above.
  std::size_t topLine() const { return m_topLine; }
  qreal topLineOffset() const { return m_topOffset; }
  /// Scrolls so that line is at the top (as far as the end of the text allows).
  void scrollToLine(std::size_t line);
  /// Scrolls by pixels, down when positive.
  void scrollByPixels(qreal pixels);
  /// True when the view is scrolled as far down as it goes and could scroll up.
  bool isScrolledToEnd();

  // -- Appearance

  void setTextColour(const QColor& colour);
  void setBackgroundColour(const QColor& colour);
  /// The band behind the caret's line; an invalid colour draws none.
  void setCaretLineColour(const QColor& colour);
  void setSelectionColours(const QColor& background, const QColor& text);
  /// A find match, drawn in its own colour; nothing for none.
  void setFindHighlight(std::optional<ByteRange> range);
  void setFindHighlightColour(const QColor& colour);
  std::optional<ByteRange> findHighlight() const { return m_findHighlight; }

  /// The text being composed by an input method, shown at the caret and not yet in
  /// the buffer.
  const QString& preeditText() const { return m_preedit; }

  /// The length of the text handed to the layout of a line on screen, or nothing
  /// when the line is not laid out; what keeps a very long line cheap to show.
  std::optional<int> laidOutLength(std::size_t line) const;

  /// The byte position under a point of the viewport.
  std::size_t positionAt(QPoint point);
  /// Where the caret is drawn, in viewport coordinates.
  QRect caretRect();
  /// Where the character at position is drawn, or an empty rectangle when its line is
  /// not on screen.
  QRect characterRect(std::size_t position);

  /// Character offsets of the whole text, for screen readers; kept up to date with
  /// the edits made through the view.
  CharacterOffsets& characterOffsets() const { return m_characterOffsets; }

  /// The context menu's actions, built afresh for the current state.
  QMenu* createContextMenu(QWidget* parent);

  /// What an input method asks: the caret's rectangle, its line as the surrounding
  /// text, the caret and anchor within it, the selection.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  /// Lowers the clipboard limit, so that a test can show a selection beyond it with a
  /// small document.
  void limitClipboardBytes(std::size_t bytes) { m_clipboardLimit = bytes; }

signals:
  void caretMoved();
  void textChanged();
  /// Copy or Cut refused a selection beyond the clipboard limit; the owner tells the
  /// user.
  void selectionTooLargeForClipboard();

protected:
  /// Tells the view that its buffer's line index grew, built by another hand than its
  /// own slices: the scroll bars and the lines shown follow the lines found so far,
  /// and the whole text once the index is complete.
  void noteIndexed();
  /// Leaves building the line index to the caller (a load that indexes in its own
  /// slices) until noteIndexed.
  void stopIndexing() { m_indexing.stop(); }
  /// For a text that is a secret: overwrites the characters of the lines laid out
  /// for the screen and of the text being composed, and forgets them.
  void wipeLayouts();

  bool event(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  /// A line laid out: the layout holds its characters from clipStart on (all of them
  /// unless the line is very long and wrap is off).
  struct LineLayout {
    QString text;
    std::unique_ptr<QTextLayout> layout;
    int clipStart = 0;
    int preeditColumn = -1;
    qreal height = 0;
  };

  enum class Selecting { Move, Extend };
  enum class RowEdge { Start, End };

  /// What an edit notes of the text before it is made, to follow the edit after it.
  struct TextBefore {
    std::size_t lines = 0;
    std::size_t size = 0;
    std::size_t topLineStart = 0;
    /// The start of the characters the edit replaces, for screen readers (only while
    /// one listens, and only so many of them).
    QString replacedText;
  };
  enum class ClickUnit { Character, Word, Line };

  LineLayout& layoutOf(std::size_t line);
  void layOut(std::size_t line, LineLayout& entry);
  bool clipCovers(const LineLayout& entry) const;
  /// True when a line of this text is wrapped: wrap is on and it is not too long.
  bool wraps(const QString& text) const;
  /// The horizontal scroll that applies to a line: none for a wrapped one.
  qreal scrollXOf(const LineLayout& entry) const;
  void invalidateLayouts();
  void invalidateFrom(std::size_t line);
  void trimLayoutCache();
  qreal lineHeight() const;
  qreal heightOf(std::size_t line);
  qreal originX(const LineLayout& entry) const;
  qreal xOfColumn(LineLayout& entry, int column);
  int columnAtX(LineLayout& entry, int row, qreal x);
  int rowOfColumn(LineLayout& entry, int column);
  qreal textWidth() const;

  void normalizeAnchor();
  void clampAnchor();
  void syncScrollBars();
  void ensureCaretVisible();

  void moveCaret(std::size_t position, Selecting selecting, bool keepDesiredX = false);
  void moveVertically(long rows, Selecting selecting);
  std::size_t previousCharacter(std::size_t position) const;
  std::size_t nextCharacter(std::size_t position) const;
  std::size_t previousWord(std::size_t position) const;
  std::size_t nextWord(std::size_t position) const;
  ByteRange wordAt(std::size_t position) const;
  ByteRange lineAt(std::size_t position) const;
  void selectByUnit(std::size_t position, Selecting selecting);

  bool handleCommandKey(QKeyEvent* event);
  bool handleMovementKey(QKeyEvent* event);
  /// Where Home and End go from the caret: the ends of its row on screen when its line
  /// wraps, else of its line.
  std::size_t rowEdgeOfCaret(RowEdge edge);
  bool isEditingKey(QKeyEvent* event) const;
  void typeText(const QString& text);
  void backspace();
  void deleteForward();
  void replaceSelection(const QString& text, EditOrigin origin);
  bool selectionFitsClipboard() const;
  /// Notes what an edit that replaces the bytes of replaced needs to follow it.
  TextBefore noteTextBefore(ByteRange replaced) const;
  /// Brings the layouts, caret and scroll position up to date after an edit that made
  /// changes; patchedLine names a line whose layout is already current.
  void afterEdit(const TextBefore& before, const std::vector<EditSpan>& changes, std::size_t caret,
                 std::optional<std::size_t> patchedLine = std::nullopt);
  /// Keeps the text that starts at textStart (where the top line's text went) at the
  /// top.
  void keepTextAtTop(std::size_t textStart);
  /// Takes an undo or redo step whose changes are known beforehand.
  void replayStep(const std::vector<EditSpan>& changes, std::optional<std::size_t> (TextBuffer::*step)());
  void pasteFrom(QClipboard::Mode mode);
  void offerSelectionToX();

  /// True while the buffer's line index is being built in slices; meanwhile the
  /// first screen is shown from the text's first bytes and no query that would
  /// complete the index at once is made. Any edit or caret move completes it.
  bool isIndexing() const { return m_buffer != nullptr && !m_buffer->isIndexed(); }
  void indexNextSlice();
  void paintPreview(QPainter& painter);

  /// Selecting with the mouse held beyond the edge of the text area: the text keeps
  /// scrolling towards the mouse and the selection follows, while the button is held.
  void followSelectingMouse(QPoint point);
  void scrollTowardsSelectingMouse();
  void extendSelectionToward(QPoint point);

  void restartCaretBlink();
  void updateCaretLine();
  void notifyAccessibleCaret();
  void notifyAccessibleEdit(const ChangedStretch& stretch, const QString& replacedText);

  TextBuffer* m_buffer = nullptr;
  WordWrap m_wordWrap = WordWrap::Off;
  bool m_readOnly = false;

  std::size_t m_caret = 0;
  std::size_t m_anchor = 0;
  std::optional<qreal> m_desiredX;

  std::size_t m_topLine = 0;
  qreal m_topOffset = 0;
  bool m_syncingScrollBars = false;
  qreal m_widestLine = 0;

  std::unordered_map<std::size_t, LineLayout> m_layouts;
  mutable CharacterOffsets m_characterOffsets;

  QColor m_textColour;
  QColor m_backgroundColour;
  QColor m_caretLineColour;
  QColor m_selectionBackground;
  QColor m_selectionText;
  QColor m_findColour;
  std::optional<ByteRange> m_findHighlight;

  QString m_preedit;

  QTimer m_indexing;
  /// Ends the run of typing after a pause, so that Undo takes back what was typed
  /// since, not the whole sitting.
  QTimer m_typingPause;
  QTimer m_caretBlink;
  bool m_caretShown = true;

  ClickUnit m_clickUnit = ClickUnit::Character;
  QTimer m_tripleClickWindow;
  QPoint m_doubleClickPoint;
  bool m_mouseSelecting = false;
  ByteRange m_clickUnitRange;
  QPoint m_dragStartPoint;
  bool m_maybeDragging = false;
  QTimer m_selectingScroll;
  QPoint m_selectingMousePoint;
  std::size_t m_clipboardLimit = kClipboardLimit;
};

} // namespace scrivlet
