// Текст > Найти: the find bar of the main window.
#include "reading/find_bar.h"
#include "shell/main_window.h"

namespace scrivlet {

// Текст > Найти (Ctrl+F)
void MainWindow::showFindBar() {
  m_findBar->showAndFocus();
}

} // namespace scrivlet
