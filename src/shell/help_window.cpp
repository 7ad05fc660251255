/*
 * Puts a fixed list of help lines into one text box inside a dialog of fixed size. The constructor
 * joins the lines with newlines and gives the box its own font and colours. After that the two
 * event handlers take over: one keeps Enter and Esc from closing the dialog, the other places it
 * as it is shown.
 */
#include "shell/help_window.h"

#include "bufferview/text_box.h"
#include "platform/window_look.h"

#include <QKeyEvent>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

// The text box starts at (8, 8) and measures 525 by 350, so it ends at x 533 and y 358. This
// client area leaves 9 pixels to its right and 8 below it; change these numbers together with the
// box's geometry.
constexpr int kClientWidth = 542;
constexpr int kClientHeight = 366;
const QColor kWindowColour(69, 231, 202);
const QColor kTextBackground(27, 205, 174);

} // namespace

QStringList helpLines() {
  // Lines 15 to 20 separate name and key with an en dash, lines 21 to 23 with a
  // hyphen; the blanks at the ends of some lines belong to the text.
  return {
      QString(),
      u"Поместите \"Scrivlet\" в папку и выведите ярлык."_s,
      u"Программа предназначена для чтения и редактирования текстовых"_s,
      u"файлов. Перетащите файл в окно программы или откройте его."_s,
      u"Открытые файлы можно сохранить в зашифрованном или "_s,
      u" в обычном виде. Для зашифрованных файлов необходимо ввести "_s,
      u"код."_s,
      u"Во время чтения текста есть функция автоматической "_s,
      u"прокрутки текста, с выбранной  скоростью. В тексте можно делать "_s,
      u"закладки (Необходимо только выключить перенос по словам), "_s,
      u"открыв любую закладку, курсор окажется в нужном месте "_s,
      u"текста.  В программе имеется список файлов с закладками."_s,
      QString(),
      u"Клавиши быстрого вызова:"_s,
      u"Справка \u2013 F1"_s,
      u"Закладка \u2013 F2"_s,
      u"Последний файл \u2013 F3"_s,
      u"Прокрутка \u2013 F4"_s,
      u"Файлы с закладками \u2013 F5"_s,
      u"Открыть закладку \u2013 F6"_s,
      u"Перенос по словам - F7"_s,
      u"Страница вперёд - Page Up"_s,
      u"Страница назад - Page Down"_s,
      QString(),
      u"Scrivlet "_s + QStringLiteral(SCRIVLET_VERSION),
      QString(),
      QString(),
      QString(),
      QString(),
      QString(),
      QString(),
  };
}

HelpWindow::HelpWindow(QWidget* owner) : QDialog(owner) {
  setObjectName(u"HelpWindow"_s);
  setUpFixedDialog(*this, u"Справка"_s, QSize(kClientWidth, kClientHeight), kWindowColour);

  m_helpText = new TextBox(helpLines().join(u'\n'), this);
  m_helpText->setObjectName(u"helpText"_s);
  m_helpText->setGeometry(8, 8, 525, 350);
  QFont font(u"Times New Roman"_s);
  // A size in pixels does not follow the screen's DPI, which matches a box whose geometry is also
  // given in pixels.
  font.setPixelSize(16);
  m_helpText->setFont(font);
  QPalette textPalette = m_helpText->palette();
  textPalette.setColor(QPalette::Base, kTextBackground);
  textPalette.setColor(QPalette::Text, Qt::black);
  m_helpText->setPalette(textPalette);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
  case Qt::Key_Escape:
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // QDialog would reject itself on Esc and click a default button on Enter. Returning without
    // calling the base class prevents both.
    event->accept();
    return;
  default:
    QDialog::keyPressEvent(event);
  }
}

void HelpWindow::showEvent(QShowEvent* event) {
  // Centred on the screen, not on the main window.
  centreOnScreen(*this);
  // The base handler positions a dialog that has not been moved yet by its parent, so the centring
  // has to come before it.
  QDialog::showEvent(event);
}

} // namespace scrivlet
