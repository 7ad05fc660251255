#pragma once

// Keeps the desktop from counting the session as idle while the program runs, so
// the screen neither blanks nor locks under a reader who is only reading.

#include <QObject>

namespace scrivlet {

class KeepAwake : public QObject {
  Q_OBJECT
public:
  explicit KeepAwake(QObject* parent = nullptr);

  /// Tells the desktop that the user is active: SimulateUserActivity of
  /// org.freedesktop.ScreenSaver on the session bus where that service runs, and
  /// the X server's screen-saver reset (which also restarts its idle counter)
  /// where there is an X server. With neither it does nothing, silently.
  void registerUserActivity();
};

} // namespace scrivlet
