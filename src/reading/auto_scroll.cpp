#include "shell/main_window.h"

#include "platform/shape.h"

#include <QAction>
#include <QTimer>

namespace scrivlet {

namespace {

constexpr int kMillisecondsPerSecond = 1000;

} // namespace

// Авт. прокрутка > Прокрутка (F4)
void MainWindow::toggleAutoScroll() {
  // An empty text neither starts nor stops the scroll.
  if (m_textArea->isEmpty()) {
    return;
  }
  m_textArea->widget().setFocus();
  if (!m_autoScrollTimer->isActive()) {
    m_autoScrollTimer->start();
    m_autoScrollDot->show();
    return;
  }
  m_autoScrollTimer->stop();
  m_autoScrollDot->hide();
}

// Авт. прокрутка > Интервал > N сек.
void MainWindow::chooseScrollInterval(int seconds) {
  // The radio group takes the mark from the other items.
  m_scrollIntervalActions[static_cast<std::size_t>(seconds - 1)]->setChecked(true);
  state.scrollSeconds = seconds;
  // Setting the interval restarts a running timer, so the interval already in
  // force is left alone; a stopped timer stays stopped either way.
  const int interval = seconds * kMillisecondsPerSecond;
  if (m_autoScrollTimer->interval() != interval) {
    m_autoScrollTimer->setInterval(interval);
  }
}

// Auto-scroll tick.
void MainWindow::scrollOneLine() {
  // Only the text area with the keyboard focus scrolls; elsewhere the tick
  // would act on whatever has the focus.
  if (!m_textArea->widget().hasFocus()) {
    return;
  }
  // While an opening document's reading position waits for its line, the scroll
  // waits too, and goes on from there.
  if (m_bookmarkPanel->isReadingPositionToCome()) {
    return;
  }
  // As if the reader pressed Down: the caret goes one line down (a display line with
  // word wrap on) and the view follows once the caret reaches the bottom edge.
  m_textArea->stepDown();
}

} // namespace scrivlet
