#include "bufferview/text_box.h"

#include "textbuffer/original_bytes.h"

#include <QByteArray>
#include <QEvent>

#include <limits>
#include <string>

namespace scrivlet {

TextBox::TextBox(const QString& text, QWidget* parent) : BufferView(parent) {
  // UTF-8 holds any text; the line ends are the '\n' it was given.
  const QByteArray utf8 = text.toUtf8();
  m_text = std::make_unique<TextBuffer>(storedOriginalBytes(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()))),
                                        TextFileFormat{TextEncoding::Utf8, false, LineBreak::Lf});
  // A short text: indexed at once, so the box never shows a partial one.
  m_text->indexSome(std::numeric_limits<std::size_t>::max());
  setBuffer(m_text.get());
  setWordWrap(WordWrap::On);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TextBox::~TextBox() {
  setBuffer(nullptr);
}

void TextBox::changeEvent(QEvent* event) {
  BufferView::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) {
    setTextColour(palette().color(QPalette::Text));
    setBackgroundColour(palette().color(QPalette::Base));
  }
}

QString TextBox::plainText() const {
  return m_text->text(0, m_text->size());
}

} // namespace scrivlet
