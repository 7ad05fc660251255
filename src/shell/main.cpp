// Scrivlet: builds the application and shows the main window. Command-line
// arguments are not read.

#include "shell/tform1.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  scrivlet::TForm1 form;
  form.showAtStart();
  return QApplication::exec();
}
