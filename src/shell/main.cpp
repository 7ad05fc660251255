// Scrivlet: builds the application and shows the main window. Command-line
// arguments are not read.

#include "shell/main_window.h"

#include <QApplication>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

/// True when Qt will find somewhere to show a window. Without this check Qt aborts
/// with a core dump when there is no display, which tells a user nothing.
bool canShowWindows() {
  if (isSet("QT_QPA_PLATFORM")) {
    return true;
  }
  if (isSet("WAYLAND_DISPLAY")) {
    return true;
  }
  if (!isSet("DISPLAY")) {
    return false;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return false;
  }
  XCloseDisplay(display);
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (!canShowWindows()) {
    std::fputs("scrivlet: нет графического дисплея, окно показать негде "
               "(запустите программу в графическом сеансе или задайте DISPLAY).\n",
               stderr);
    return 2;
  }
  QApplication application(argc, argv);
  scrivlet::MainWindow form;
  form.showAtStart();
  return QApplication::exec();
}
