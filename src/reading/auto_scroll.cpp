#include "reading/auto_scroll.h"

#include "platform/guard.h"
#include "platform/text_view.h"

#include <QTimer>
#include <QWidget>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

constexpr int kMillisecondsPerSecond = 1000;

bool isIntervalSeconds(int seconds) {
  return seconds >= AutoScroll::kShortestSeconds && seconds <= AutoScroll::kLongestSeconds;
}

} // namespace

AutoScroll::AutoScroll(TextView& textArea, QObject* parent) : QObject(parent), m_textArea(textArea) {
  setObjectName(u"autoScroll"_s);
  m_timer = new QTimer(this);
  m_timer->setObjectName(u"autoScrollTimer"_s);
  m_timer->setInterval(kDefaultSeconds * kMillisecondsPerSecond);
  connect(m_timer, &QTimer::timeout, this, [this] { runGuarded([this] { scrollOneLine(); }); });
}

void AutoScroll::holdBackWhile(std::function<bool()> holdsBack) {
  m_holdsBack = std::move(holdsBack);
}

void AutoScroll::toggle() {
  if (m_textArea.isEmpty()) {
    return;
  }
  m_textArea.widget().setFocus();
  if (!m_timer->isActive()) {
    m_timer->start();
    emit runningChanged(true);
    return;
  }
  m_timer->stop();
  emit runningChanged(false);
}

void AutoScroll::chooseInterval(int seconds) {
  // The radio group takes the mark from the other items.
  emit intervalShown(seconds);
  m_seconds = seconds;
  // Setting the interval restarts a running timer, so the interval already in
  // force is left alone; a stopped timer stays stopped either way.
  if (m_timer->interval() != seconds * kMillisecondsPerSecond) {
    setTimerInterval(seconds);
  }
}

void AutoScroll::restoreInterval(int storedSeconds) {
  m_seconds = storedSeconds;
  if (!isIntervalSeconds(storedSeconds)) {
    return;
  }
  emit intervalShown(storedSeconds);
  setTimerInterval(storedSeconds);
}

void AutoScroll::scrollOneLine() {
  // Only the text area with the keyboard focus scrolls; elsewhere the tick
  // would act on whatever has the focus.
  if (!m_textArea.widget().hasFocus()) {
    return;
  }
  // While something holds the scroll back (an opening document's reading position
  // waiting for its line), it waits too, and goes on from there.
  if (m_holdsBack && m_holdsBack()) {
    return;
  }
  // As if the reader pressed Down: the caret goes one line down (a display line with
  // word wrap on) and the view follows once the caret reaches the bottom edge.
  m_textArea.stepDown();
}

bool AutoScroll::isRunning() const {
  return m_timer->isActive();
}

int AutoScroll::timerInterval() const {
  return m_timer->interval();
}

int AutoScroll::remainingTime() const {
  return m_timer->remainingTime();
}

void AutoScroll::setTimerInterval(int seconds) {
  m_timer->setInterval(seconds * kMillisecondsPerSecond);
}

} // namespace scrivlet
