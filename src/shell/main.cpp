// Scrivlet: reads its command line, builds the application and shows the main window
// with the file named there, or says in one sentence why it cannot start.

#include "shell/command_line.h"
#include "shell/start_up.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <span>

int main(int argc, char** argv) {
  const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
  const scrivlet::CommandLine commandLine = scrivlet::parseCommandLine(arguments.subspan(argc > 0 ? 1 : 0));
  if (const auto exitCode = scrivlet::answerWithoutWindow(commandLine)) {
    return *exitCode;
  }
  if (!scrivlet::canShowWindows(commandLine)) {
    scrivlet::printRefusal(scrivlet::noDisplaySentence());
    return scrivlet::kExitNoDisplay;
  }
  scrivlet::guardPlatformStart();
  QApplication application(argc, argv);
  scrivlet::stopGuardingPlatformStart();
  if (const auto sentence = scrivlet::unusableFolderSentence()) {
    scrivlet::reportRefusedStart(*sentence);
    return scrivlet::kExitUnusableFolder;
  }
  scrivlet::MainWindow form;
  form.showAtStart();
  if (commandLine.file) {
    // Opened once the window is on screen, so that a code window or a message
    // about the file has the main window behind it.
    const QString file = QFile::decodeName(QByteArray::fromStdString(*commandLine.file));
    QTimer::singleShot(0, &form, [&form, file] { form.openFileNamedAtStart(file); });
  }
  return QApplication::exec();
}
