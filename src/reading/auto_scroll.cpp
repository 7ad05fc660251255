#include "shell/tform1.h"

#include "platform/shape.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

namespace scrivlet {

namespace {

constexpr int kMillisecondsPerSecond = 1000;

/// One press and release of the Down key, as if the user had pressed it in the
/// text area: the caret goes one line down (a display line with word wrap on) and
/// the view follows once the caret reaches the bottom edge.
void pressDown(QWidget& textArea) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(&textArea, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(&textArea, &release);
}

} // namespace

// Авт. прокрутка > Прокрутка (F4)
void TForm1::mm18Click() {
  // 1. An empty text neither starts nor stops the scroll.
  if (Memo1->isEmpty()) {
    return;
  }
  // 2.
  Memo1->setFocus();
  // 3.
  if (!Timer1->isActive()) {
    Timer1->start();
    Shape1->show();
    return;
  }
  Timer1->stop();
  Shape1->hide();
}

// Авт. прокрутка > Интервал > N сек.
void TForm1::intervalItemClick(int seconds) {
  // 1. The radio group takes the mark from the other items.
  intervalItems[static_cast<std::size_t>(seconds - 1)]->setChecked(true);
  // 2.
  state.ScrollSeconds = seconds;
  // 3. Setting the interval restarts a running timer, so the interval already in
  //    force is left alone; a stopped timer stays stopped either way.
  const int interval = seconds * kMillisecondsPerSecond;
  if (Timer1->interval() != interval) {
    Timer1->setInterval(interval);
  }
}

// Auto-scroll tick.
void TForm1::Timer1Timer() {
  // 1. Only the text area with the keyboard focus scrolls; elsewhere the tick
  //    would act on whatever has the focus.
  if (!Memo1->hasFocus()) {
    return;
  }
  // 2.
  pressDown(*Memo1);
}

} // namespace scrivlet
