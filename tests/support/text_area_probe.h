#pragma once

// The main window's text area as the tests reach it: through the TextView the window
// uses, and as the view it is, for keys, focus, font and colours and the few
// questions TextView does not answer (what is selected, whether Undo has a step).

#include "bufferview/buffer_text_view.h"
#include "platform/text_view.h"

#include <QAbstractScrollArea>

#include <limits>
#include <string>
#include <string_view>

namespace scrivlet::testing {

class TextAreaProbe {
public:
  explicit TextAreaProbe(BufferTextView& view) : m_view(&view) {}

  /// Hands the widget to QTest and the helpers that take one.
  operator QWidget*() const { return &m_view->widget(); } // NOLINT(google-explicit-constructor)
  const TextAreaProbe* operator->() const { return this; }
  TextView& view() const { return *m_view; }
  QAbstractScrollArea& area() const { return *m_view; }

  // The text.
  /// Replaces the text with Windows-1251 bytes, not modified.
  void setText(std::string_view text) const { m_view->setText(text, TextFileFormat{}); }
  /// The whole text as Windows-1251 bytes with CR LF between lines, '?' for what
  /// 1251 lacks.
  std::string text() const { return m_view->text(); }
  /// The whole text, each line end as '\n'.
  QString toPlainText() const { return m_view->textBetween(0, std::numeric_limits<qsizetype>::max()); }
  bool isEmpty() const { return m_view->isEmpty(); }
  int lineCount() const { return m_view->lineCount(); }
  bool isLoading() const { return m_view->isLoading(); }
  const TextFileFormat& fileFormat() const { return m_view->fileFormat(); }

  // State.
  bool isModified() const { return m_view->isModified(); }
  void setModified(bool modified) const { m_view->setModified(modified); }
  bool isReadOnlyMode() const { return m_view->isReadOnlyMode(); }
  /// True while the text area takes no edits: read-only mode, or a text coming in.
  bool isReadOnly() const { return m_view->isReadOnly(); }
  ScrollBars scrollBars() const { return m_view->scrollBars(); }
  void setScrollBars(ScrollBars bars) const { m_view->setScrollBars(bars); }
  bool isWordWrapOn() const { return m_view->isWordWrapOn(); }
  /// True when Undo has a step to take back.
  bool canUndo() const { return m_view->buffer()->canUndo(); }

  /// Makes the open of a document of a few megabytes take many slices, as that of a
  /// very large one does.
  void limitLoadSlices(std::size_t bytes) const { m_view->limitLoadSlices(bytes); }

  // The caret and the selection.
  int caretLine() const { return m_view->caretLine(); }
  int topVisibleLine() const { return m_view->topVisibleLine(); }
  bool isScrolledToEnd() const { return m_view->isScrolledToEnd(); }
  void showLineAtTop(int line) const { m_view->showLineAtTop(line); }
  ReaderPlace readerPlace() const { return m_view->readerPlace(); }
  QString lineText(int line) const { return m_view->lineText(line); }
  void putCaretOnLine(int line) const { m_view->putCaretOnLine(line); }
  /// The caret's position in characters (each line end one).
  qsizetype caretPosition() const { return m_view->readerPlace().caret; }
  /// The caret's column: characters before it on its line.
  qsizetype caretColumn() const {
    const qsizetype caret = m_view->selectionStart();
    const TextBuffer& buffer = *m_view->buffer();
    return caret - m_view->characterOffsetOf(buffer.lineStart(buffer.lineOf(m_view->positionOfCharacter(caret))));
  }
  bool hasSelection() const { return m_view->selectionStart() != m_view->selectionEnd(); }
  /// The selected characters, each line end as '\n'.
  QString selectedText() const { return m_view->textBetween(m_view->selectionStart(), m_view->selectionEnd()); }
  /// Selects the characters [anchor, caret) or (caret, anchor], the caret at caret.
  void select(qsizetype anchor, qsizetype caret) const {
    m_view->setSelection(m_view->positionOfCharacter(anchor), m_view->positionOfCharacter(caret));
  }
  /// Puts the caret at the end of the text, nothing selected.
  void moveCaretToEnd() const { m_view->setCaretPosition(m_view->buffer()->size()); }
  /// Puts text at the caret in place of the selection, as a paste does.
  void insertAtCaret(const QString& text) const { m_view->insertText(text); }
  /// Where the caret is drawn, in the text surface's coordinates.
  QRect caretRect() const { return m_view->caretRect(); }

  // The widget.
  /// The room between the text and the sides of its surface, in pixels.
  int textMargin() const { return BufferView::kLeftMargin; }
  QFont font() const { return area().font(); }
  QPalette palette() const { return area().palette(); }
  bool autoFillBackground() const { return area().autoFillBackground(); }
  QWidget* viewport() const { return &m_view->textSurface(); }
  QScrollBar* verticalScrollBar() const { return area().verticalScrollBar(); }
  void setFocus() const { area().setFocus(); }
  void clearFocus() const { area().clearFocus(); }
  bool hasFocus() const { return area().hasFocus(); }
  bool isVisible() const { return area().isVisible(); }
  int width() const { return area().width(); }
  QPoint mapToGlobal(QPoint point) const { return area().mapToGlobal(point); }

private:
  BufferTextView* m_view;
};

} // namespace scrivlet::testing
