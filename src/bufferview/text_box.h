#pragma once

// A fixed text shown in a box of its own, such as the help window's: wrapped at the
// box's width, with the vertical scroll bar always shown and no horizontal one. The
// reader may select and copy; what they type stays in this box alone.

#include "bufferview/buffer_view.h"
#include "textbuffer/text_buffer.h"

#include <QString>

#include <memory>

namespace scrivlet {

class TextBox : public BufferView {
  Q_OBJECT
public:
  /// Shows text, each '\n' ending a line.
  TextBox(const QString& text, QWidget* parent);
  ~TextBox() override;

  /// The text as it is now, typing included, each line end as '\n'.
  QString plainText() const;

protected:
  /// The text and background take their colours from the palette the box is given.
  void changeEvent(QEvent* event) override;

private:
  std::unique_ptr<TextBuffer> m_text;
};

} // namespace scrivlet
