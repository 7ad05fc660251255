#pragma once

// A fixed text shown in a box of its own, such as the help window's: wrapped at the
// box's width, with the vertical scroll bar always shown and no horizontal one. The
// reader may select and copy; what they type stays in this box alone.

#include <QPlainTextEdit>
#include <QString>

namespace scrivlet {

class TextBox : public QPlainTextEdit {
public:
  TextBox(const QString& text, QWidget* parent) : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setPlainText(text);
  }
};

} // namespace scrivlet
