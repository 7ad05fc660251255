/*
 * Asks an X server how long its input has been idle, over a connection opened and closed within
 * the call; in a build without SCRIVLET_TEST_HAVE_XSS, stubs report that nothing can be measured.
 */
#include "x_idle_time.h"

#ifdef SCRIVLET_TEST_HAVE_XSS
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace scrivlet::testing {

#ifdef SCRIVLET_TEST_HAVE_XSS

bool canMeasureXIdleTime() {
  return true;
}

std::optional<std::chrono::milliseconds> xIdleTime(const std::string& display) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) {
    return std::nullopt;
  }
  // Stays empty when the extension is missing or the query fails; the connection is closed on
  // those paths too.
  std::optional<std::chrono::milliseconds> idle;
  int eventBase = 0;
  int errorBase = 0;
  if (XScreenSaverQueryExtension(connection, &eventBase, &errorBase) != 0) {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (info != nullptr && XScreenSaverQueryInfo(connection, XDefaultRootWindow(connection), info) != 0) {
      idle = std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(info->idle));
    }
    XFree(info);
  }
  XCloseDisplay(connection);
  return idle;
}

#else

bool canMeasureXIdleTime() {
  return false;
}

std::optional<std::chrono::milliseconds> xIdleTime(const std::string& /*display*/) {
  return std::nullopt;
}

#endif

} // namespace scrivlet::testing
