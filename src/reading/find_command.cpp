// Текст > Найти: the find bar of the main window.
#include "reading/find_bar.h"
#include "shell/tform1.h"

namespace scrivlet {

// Текст > Найти (Ctrl+F)
void TForm1::showFindBar() {
  m_findBar->showAndFocus();
}

} // namespace scrivlet
