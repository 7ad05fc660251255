#include "shell/start_up.h"

#include "platform/dialogs.h"
#include "platform/qt_text.h"

#include <QDir>
#include <QtGlobal>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace scrivlet {
namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

/// True when Qt will pick its X11 platform: it is named, or nothing else is.
bool usesX11() {
  if (isSet("QT_QPA_PLATFORM")) {
    return QByteArray(std::getenv("QT_QPA_PLATFORM")).startsWith("xcb");
  }
  return !isSet("WAYLAND_DISPLAY");
}

bool x11DisplayAnswers() {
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

QtMessageHandler previousHandler = nullptr;

void refuseOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    previousHandler(type, context, message);
    return;
  }
  printRefusal(noDisplaySentence());
  std::_Exit(kExitNoDisplay);
}

} // namespace

bool canShowWindows() {
  return !usesX11() || x11DisplayAnswers();
}

QString noDisplaySentence() {
  return QStringLiteral("нет графического дисплея, окно показать негде "
                        "(запустите программу в графическом сеансе или задайте DISPLAY).");
}

void printRefusal(const QString& sentence) {
  std::fprintf(stderr, "scrivlet: %s\n", sentence.toLocal8Bit().constData());
}

void guardPlatformStart() {
  previousHandler = qInstallMessageHandler(refuseOnFatalMessage);
}

void stopGuardingPlatformStart() {
  qInstallMessageHandler(previousHandler);
}

std::optional<QString> unusableFolderSentence() {
  const QString folder = QDir::currentPath();
  if (pathFromQString(folder)) {
    return std::nullopt;
  }
  return QStringLiteral("Scrivlet хранит настройки и закладки в папке, из которой его запустили, "
                        "а имя папки \"%1\" нельзя записать в кодировке Windows-1251. "
                        "Запустите программу из другой папки.")
      .arg(folder);
}

void reportRefusedStart(const QString& sentence) {
  printRefusal(sentence);
  ShowMessage(sentence);
}

} // namespace scrivlet
