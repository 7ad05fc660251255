#include "platform/memo.h"

#include "platform/code_page.h"
#include "platform/qt_text.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <array>

namespace scrivlet {
namespace {

bool isLineBreak(QChar character) {
  return character == QChar::ParagraphSeparator || character == QChar::LineSeparator;
}

/// The character of every 1251 byte, from the one code-page table, built once: a
/// large document converts with one lookup a byte instead of a call.
const std::array<char16_t, 256>& charactersOfBytes() {
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> characters{};
    for (unsigned byte = 0; byte < characters.size(); ++byte) {
      characters[byte] = unicodeFromCp1251(static_cast<unsigned char>(byte));
    }
    return characters;
  }();
  return table;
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
  // setPlainText would want the whole text as one QString: twice the document's size
  // in fresh memory on top of what the document keeps, and its page faults cost more
  // than the conversion. Converting and inserting a slice at a time, in one edit
  // block without undo, gives the same document through one small buffer.
  setPlainText(QString());
  QTextDocument* const doc = document();
  const bool undoRedo = doc->isUndoRedoEnabled();
  doc->setUndoRedoEnabled(false);
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  const std::array<char16_t, 256>& characters = charactersOfBytes();
  constexpr qsizetype kSliceLength = qsizetype{1} << 20;
  QString slice;
  const char* in = text.data();
  const char* const end = in + text.size();
  while (in != end) {
    slice.resize(kSliceLength);
    QChar* out = slice.data();
    const QChar* const full = out + kSliceLength;
    while (in != end && out != full) {
      const auto byte = static_cast<unsigned char>(*in++);
      if (byte == '\r') {
        // CR LF is one line end, also when a slice ends between the two.
        if (in != end && *in == '\n') {
          ++in;
        }
        *out++ = QChar(u'\n');
        continue;
      }
      *out++ = QChar(characters[byte]);
    }
    slice.truncate(out - slice.constData());
    cursor.insertText(slice);
  }
  cursor.endEditBlock();
  doc->setUndoRedoEnabled(undoRedo);
  setTextCursor(QTextCursor(doc));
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
