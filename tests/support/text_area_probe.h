#pragma once

// The main window's text area as the tests reach it: through the TextView the window
// uses, and as the scroll area widget it is, for keys, focus, font and colours. The
// few questions TextView does not answer (what is selected, whether Undo has a step)
// are asked of the widget itself.

#include "bufferview/buffer_text_view.h"
#include "platform/memo.h"
#include "platform/text_view.h"

#include <QAbstractScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QtMath>

#include <limits>
#include <string>
#include <string_view>

namespace scrivlet::testing {

class TextAreaProbe {
public:
  explicit TextAreaProbe(TextView& view) : m_view(&view) {}

  /// Hands the widget to QTest and the helpers that take one.
  operator QWidget*() const { return &m_view->widget(); } // NOLINT(google-explicit-constructor)
  const TextAreaProbe* operator->() const { return this; }
  TextView& view() const { return *m_view; }
  QAbstractScrollArea& area() const { return static_cast<QAbstractScrollArea&>(m_view->widget()); }

  /// True for the view over the file's bytes, false for the text area over Qt's
  /// text document.
  bool isOverTheFileBytes() const { return dynamic_cast<const BufferTextView*>(m_view) != nullptr; }

  // The text.
  /// Replaces the text with Windows-1251 bytes, not modified.
  void setText(std::string_view text) const { m_view->setText(text, TextFileFormat{}); }
  /// The whole text as Windows-1251 bytes with CR LF between lines, '?' for what
  /// 1251 lacks.
  std::string text() const {
    if (const auto* memo = dynamic_cast<const Memo*>(m_view)) {
      return memo->text();
    }
    return static_cast<const BufferTextView*>(m_view)->text();
  }
  /// The whole text, each line end as '\n'.
  QString toPlainText() const { return m_view->textBetween(0, std::numeric_limits<qsizetype>::max()); }
  bool isEmpty() const { return m_view->isEmpty(); }
  int lineCount() const { return m_view->lineCount(); }
  bool isLoading() const { return m_view->isLoading(); }

  // State.
  bool isModified() const { return m_view->isModified(); }
  void setModified(bool modified) const { m_view->setModified(modified); }
  bool isReadOnlyMode() const { return m_view->isReadOnlyMode(); }
  /// True while the text area takes no edits: read-only mode, or a text coming in.
  bool isReadOnly() const {
    if (const auto* memo = dynamic_cast<const Memo*>(m_view)) {
      return memo->isReadOnly();
    }
    return static_cast<const BufferTextView*>(m_view)->isReadOnly();
  }
  ScrollBars scrollBars() const { return m_view->scrollBars(); }
  void setScrollBars(ScrollBars bars) const { m_view->setScrollBars(bars); }
  bool isWordWrapOn() const { return m_view->isWordWrapOn(); }
  /// True when Undo has a step to take back.
  bool canUndo() const {
    if (const auto* memo = dynamic_cast<const Memo*>(m_view)) {
      return memo->document()->isUndoAvailable();
    }
    return static_cast<const BufferTextView*>(m_view)->buffer()->canUndo();
  }

  /// Makes the open of a document of a few megabytes take many slices, as that of a
  /// very large one does; the old text area takes many already.
  void limitLoadSlices(std::size_t bytes) const {
    if (auto* area = dynamic_cast<BufferTextView*>(m_view)) {
      area->limitLoadSlices(bytes);
    }
  }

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
    if (const auto* memo = dynamic_cast<const Memo*>(m_view)) {
      return caret - memo->document()->findBlock(static_cast<int>(caret)).position();
    }
    const auto* area = static_cast<const BufferTextView*>(m_view);
    const TextBuffer& buffer = *area->buffer();
    return caret - area->characterOffsetOf(buffer.lineStart(buffer.lineOf(area->positionOfCharacter(caret))));
  }
  bool hasSelection() const { return m_view->selectionStart() != m_view->selectionEnd(); }
  /// The selected characters, each line end as '\n'.
  QString selectedText() const { return m_view->textBetween(m_view->selectionStart(), m_view->selectionEnd()); }
  /// Selects the characters [anchor, caret) or (caret, anchor], the caret at caret.
  void select(qsizetype anchor, qsizetype caret) const {
    if (auto* memo = dynamic_cast<Memo*>(m_view)) {
      QTextCursor cursor(memo->document());
      cursor.setPosition(static_cast<int>(anchor));
      cursor.setPosition(static_cast<int>(caret), QTextCursor::KeepAnchor);
      memo->setTextCursor(cursor);
      return;
    }
    auto* area = static_cast<BufferTextView*>(m_view);
    area->setSelection(area->positionOfCharacter(anchor), area->positionOfCharacter(caret));
  }
  /// Puts the caret at the end of the text, nothing selected.
  void moveCaretToEnd() const {
    if (auto* memo = dynamic_cast<Memo*>(m_view)) {
      memo->moveCursor(QTextCursor::End);
      return;
    }
    auto* area = static_cast<BufferTextView*>(m_view);
    area->setCaretPosition(area->buffer()->size());
  }
  /// Puts text at the caret in place of the selection, as a paste does.
  void insertAtCaret(const QString& text) const {
    if (auto* memo = dynamic_cast<Memo*>(m_view)) {
      memo->insertPlainText(text);
      return;
    }
    static_cast<BufferTextView*>(m_view)->insertText(text);
  }
  /// Where the caret is drawn, in the text surface's coordinates.
  QRect caretRect() const {
    if (auto* memo = dynamic_cast<Memo*>(m_view)) {
      return memo->cursorRect();
    }
    return static_cast<BufferTextView*>(m_view)->caretRect();
  }

  // The widget.
  /// The room between the text and the sides of its surface, in pixels.
  int textMargin() const {
    if (const auto* memo = dynamic_cast<const Memo*>(m_view)) {
      return qCeil(memo->document()->documentMargin());
    }
    return BufferView::kLeftMargin;
  }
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
  TextView* m_view;
};

} // namespace scrivlet::testing
