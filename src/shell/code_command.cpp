// Шифрование > Код: the code window of the main window, over the window's key store.
#include "encryption/code_window.h"
#include "platform/dialogs.h"
#include "shell/main_window.h"

namespace scrivlet {

// Шифрование > Код: shows a fresh code window; it is destroyed, code text and all,
// when it closes.
void MainWindow::showCodeWindow() {
  if (isDocumentBusy()) {
    return;
  }
  CodeWindow window(m_keys, m_state.programDir, this);
  runModal(window);
}

} // namespace scrivlet
