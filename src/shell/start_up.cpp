/*
 * Decides before the main window is built whether the program can start, and words its refusals. A
 * request for text alone is answered with an exit code; otherwise the X11 display is probed when
 * Qt would use it. During platform start a temporary Qt message handler turns a fatal message into
 * a printed sentence and an exit code. The displaced handler sits in a file-level variable, so
 * guarding must come before its matching stop.
 */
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
  // An empty value counts as unset, so DISPLAY="" is treated as no display.
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

/// True when Qt will pick its X11 platform: it is named, or nothing else is.
bool usesX11(const CommandLine& commandLine) {
  if (commandLine.platform) {
    // Only the prefix is compared, so a list such as "xcb;wayland" counts as X11 too.
    return commandLine.platform->starts_with("xcb");
  }
  if (isSet("QT_QPA_PLATFORM")) {
    return QByteArray(std::getenv("QT_QPA_PLATFORM")).startsWith("xcb");
  }
  return !isSet("WAYLAND_DISPLAY");
}

bool x11DisplayAnswers(const CommandLine& commandLine) {
  if (!commandLine.display && !isSet("DISPLAY")) {
    return false;
  }
  // A null name makes Xlib read DISPLAY, which the test above has found set.
  Display* display = XOpenDisplay(commandLine.display ? commandLine.display->c_str() : nullptr);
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
  // Returning would let Qt abort. _Exit also skips destructors and exit handlers, which could
  // touch a half-started QApplication.
  std::_Exit(kExitNoDisplay);
}

/// Writes UTF-8 text to a stream as the terminal takes the program's sentences.
void print(std::FILE* stream, const std::string& text) {
  std::fputs(QString::fromStdString(text).toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

} // namespace

std::optional<int> answerWithoutWindow(const CommandLine& commandLine) {
  switch (commandLine.request) {
  case StartRequest::OpenWindow:
    return std::nullopt;
  case StartRequest::PrintHelp:
    print(stdout, helpText());
    return 0;
  case StartRequest::PrintVersion:
    print(stdout, versionText());
    return 0;
  case StartRequest::RefuseUsage:
    print(stderr, usageText(commandLine.problem));
    return kExitUsage;
  }
  return std::nullopt;
}

bool canShowWindows(const CommandLine& commandLine) {
  // With the platform "offscreen" the first test already succeeds and no connection is tried.
  return !usesX11(commandLine) || x11DisplayAnswers(commandLine);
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
