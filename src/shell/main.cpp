// Scrivlet: builds the application and shows the main window, or says in one sentence
// why it cannot start.

#include "shell/start_up.h"
#include "shell/main_window.h"

#include <QApplication>

int main(int argc, char** argv) {
  if (!scrivlet::canShowWindows()) {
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
  return QApplication::exec();
}
