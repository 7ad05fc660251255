#include "platform/memo.h"

#include "platform/code_page.h"
#include "platform/qt_text.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>

namespace scrivlet {
namespace {

bool isLineBreak(QChar character) {
  return character == QChar::ParagraphSeparator || character == QChar::LineSeparator;
}

/// Text as an 8-bit edit control would keep it: characters 1251 lacks become '?'.
QString keepableText(const QString& text) {
  QString result = text;
  for (QChar& character : result) {
    if (character != u'\n' && character != u'\r' && !cp1251FromUnicode(character.unicode())) {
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
  QString converted(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* out = converted.data();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
      *out++ = QChar(u'\n');
      continue;
    }
    *out++ = QChar(byte == '\n' ? u'\n' : unicodeFromCp1251(byte));
  }
  converted.truncate(out - converted.constData());
  setPlainText(converted);
  setModified(false);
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
  const QString keepable = keepableText(typed);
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
  insertPlainText(keepableText(source->text()));
}

} // namespace scrivlet
