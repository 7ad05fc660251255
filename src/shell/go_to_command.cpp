// Текст > Перейти and the reader's place in the bottom strip.
#include "documents/bottom_strip.h"
#include "platform/dialogs.h"
#include "reading/go_to_dialog.h"
#include "reading/reading_place.h"
#include "shell/main_window.h"

namespace scrivlet {

// Текст > Перейти (Ctrl+G)
void MainWindow::goTo() {
  GoToDialog dialog(m_textArea->lineCount(), m_textArea->caretLine(), this);
  runModal(dialog);
  const std::optional<int> line = dialog.chosenLine();
  if (!line) {
    return;
  }
  m_textArea->showLineAtTop(*line);
  m_textArea->widget().setFocus(Qt::OtherFocusReason);
}

void MainWindow::showReadingPlace() {
  m_bottomStrip->showPlace(
      placePercent(m_textArea->topVisibleLine(), m_textArea->lineCount(), m_textArea->isScrolledToEnd()));
}

} // namespace scrivlet
