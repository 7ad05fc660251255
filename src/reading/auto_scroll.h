#pragma once

// Auto-scroll: while it runs, the caret steps one line down at every tick of its
// timer, as if the reader pressed Down, and the view follows. It owns the timer and
// the interval chosen under Авт. прокрутка > Интервал; the window shows its state
// (the red dot, the checked interval item) by following its signals.

#include <QObject>

#include <functional>

class QTimer;

namespace scrivlet {

class TextView;

class AutoScroll : public QObject {
  Q_OBJECT
public:
  /// The interval at start, before the settings are loaded.
  static constexpr int kDefaultSeconds = 3;
  static constexpr int kShortestSeconds = 1;
  static constexpr int kLongestSeconds = 15;

  AutoScroll(TextView& textArea, QObject* parent = nullptr);

  /// What holds the scroll back for a tick while it is true (a reading position
  /// that waits for its line, say): the scroll goes on from there afterwards.
  void holdBackWhile(std::function<bool()> holdsBack);

  /// Авт. прокрутка > Прокрутка: starts or stops the scroll. An empty text neither
  /// starts nor stops it.
  void toggle();
  /// Авт. прокрутка > Интервал > N сек., seconds from 1 to 15.
  void chooseInterval(int seconds);
  /// The interval as the settings file holds it: kept as it is (and written back at
  /// close), but only a value from 1 to 15 changes the timer and the menu.
  void restoreInterval(int storedSeconds);
  /// One tick: the caret steps one line down, only while the text area has the
  /// keyboard focus (elsewhere the step would act on whatever has it).
  void scrollOneLine();

  bool isRunning() const;
  /// The interval in seconds, as chosen or as loaded from the settings file.
  int intervalSeconds() const { return m_seconds; }
  /// The timer's interval in milliseconds.
  int timerInterval() const;
  /// Milliseconds until the next tick, or -1 while stopped.
  int remainingTime() const;

signals:
  /// The scroll started (true) or stopped (false).
  void runningChanged(bool running);
  /// The interval shown as chosen under Интервал changed to seconds (1 to 15).
  void intervalShown(int seconds);

private:
  void setTimerInterval(int seconds);

  TextView& m_textArea;
  QTimer* m_timer = nullptr;
  std::function<bool()> m_holdsBack;
  int m_seconds = kDefaultSeconds;
};

} // namespace scrivlet
