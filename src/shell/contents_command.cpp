// Текст > Оглавление: the contents panel of the main window, shown and hidden.
#include "reading/contents_panel.h"
#include "shell/main_window.h"

#include <QAction>
#include <QListWidget>

namespace scrivlet {

// Текст > Оглавление (F9)
void MainWindow::toggleContentsPanel() {
  // The splitter's handle goes and comes with the panel.
  if (!m_contentsPanel->isHidden()) {
    m_contentsPanel->hide();
    m_toggleContentsAction->setChecked(false);
    m_textArea->widget().setFocus();
    return;
  }
  m_contentsPanel->show();
  m_toggleContentsAction->setChecked(true);
  m_contentsPanel->list()->setFocus();
}

} // namespace scrivlet
