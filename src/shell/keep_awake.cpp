#include "shell/keep_awake.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <cstdlib>

#ifdef SCRIVLET_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

/// Asks the desktop's screen-saver service to treat this moment as user activity.
/// The call is sent without waiting for a reply: a desktop that does not implement
/// it answers with an error nobody needs to read.
void simulateActivityOnSessionBus() {
  const QString service = u"org.freedesktop.ScreenSaver"_s;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return;
  }
  const QDBusConnectionInterface* busInterface = bus.interface();
  if (busInterface == nullptr || !busInterface->isServiceRegistered(service).value()) {
    return;
  }
  bus.send(QDBusMessage::createMethodCall(service, u"/ScreenSaver"_s, service, u"SimulateUserActivity"_s));
}

/// Resets the X server's screen saver, which restarts the server's idle time. The
/// connection is opened for this one request and closed at once, so an X server
/// that goes away between ticks costs nothing. Does nothing without an X server
/// (the offscreen or a Wayland-only session).
void resetXScreenSaver() {
#ifdef SCRIVLET_HAVE_X11
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    return;
  }
  Display* connection = XOpenDisplay(nullptr);
  if (connection == nullptr) {
    return;
  }
  XResetScreenSaver(connection);
  XFlush(connection);
  XCloseDisplay(connection);
#endif
}

} // namespace

KeepAwake::KeepAwake(QObject* parent) : QObject(parent) {
}

void KeepAwake::registerUserActivity() {
  simulateActivityOnSessionBus();
  resetXScreenSaver();
}

} // namespace scrivlet
