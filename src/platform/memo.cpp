#include "platform/memo.h"

#include "platform/code_page.h"
#include "platform/document_text.h"
#include "platform/qt_text.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace scrivlet {
namespace {

bool isLineBreak(QChar character) {
  return character == QChar::ParagraphSeparator || character == QChar::LineSeparator;
}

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

} // namespace

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
  setScrollBars(ScrollBars::Both);
}

std::string Memo::text() const {
  const QString raw = document()->toRawText();
  std::string result;
  result.reserve(static_cast<std::size_t>(raw.size()) + static_cast<std::size_t>(document()->blockCount()));
  for (const QChar character : raw) {
    if (isLineBreak(character)) {
      result += "\r\n";
      continue;
    }
    const auto byte = cp1251FromUnicode(character.unicode());
    result += byte ? static_cast<char>(*byte) : kReplacementByte;
  }
  return result;
}

void Memo::setText(std::string_view text) {
  setText(text, TextFileFormat{});
}

void Memo::setText(std::string_view text, const TextFileFormat& format) {
  // setPlainText would want the whole text as one QString: twice the document's size
  // in fresh memory on top of what the document keeps, and its page faults cost more
  // than the conversion. Converting and inserting a slice at a time, in one edit
  // block without undo, gives the same document through one small buffer.
  setPlainText(QString());
  m_fileFormat = format;
  QTextDocument* const doc = document();
  const bool undoRedo = doc->isUndoRedoEnabled();
  doc->setUndoRedoEnabled(false);
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  TextAreaDecoder decoder(text, format.encoding);
  QString slice;
  while (!decoder.atEnd()) {
    decoder.decodeNext(slice);
    cursor.insertText(slice);
  }
  cursor.endEditBlock();
  doc->setUndoRedoEnabled(undoRedo);
  setTextCursor(QTextCursor(doc));
  setModified(false);
}

std::string Memo::fileBytes() const {
  return encodeTextAreaText(document()->toRawText(), m_fileFormat);
}

bool Memo::isEmpty() const {
  return document()->characterCount() <= 1;
}

int Memo::lineCount() const {
  const int blocks = document()->blockCount();
  return document()->lastBlock().length() <= 1 ? blocks - 1 : blocks;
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

bool Memo::isModified() const {
  return document()->isModified();
}

void Memo::setModified(bool modified) {
  document()->setModified(modified);
}

void Memo::setReadOnlyMode(bool readOnly) {
  setReadOnly(readOnly);
  if (readOnly) {
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  }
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

} // namespace scrivlet
