// The main window's side of the bookmarks: the panel shown and hidden (F2), the
// bookmarked-files window opened beside it, and the start-up purge of the stores.

#include "bookmarks/files_window.h"
#include "shell/main_window.h"

#include <QListWidget>

namespace scrivlet {

// Закладка
void MainWindow::toggleBookmarkPanel() {
  // The splitter's handle goes and comes with the panel.
  if (!m_bookmarkPanel->isHidden()) {
    m_bookmarkPanel->hide();
    m_textArea->widget().setFocus();
    return;
  }
  m_bookmarkPanel->show();
  m_bookmarkPanel->list()->setFocus();
}

// Файлы с закладками
void MainWindow::showBookmarkedFiles() {
  if (m_bookmarkedFilesWindow != nullptr) {
    // Brought forward; its list is not read again.
    if (m_bookmarkedFilesWindow->isMinimized()) {
      m_bookmarkedFilesWindow->showNormal();
    }
    m_bookmarkedFilesWindow->raise();
    m_bookmarkedFilesWindow->activateWindow();
    return;
  }
  auto* window = new BookmarkedFilesWindow(m_bookmarkStore, m_document, *this);
  // The window's signals come from its own guarded handlers.
  connect(window, &BookmarkedFilesWindow::documentHandedOver, this,
          [this](const std::string& path) { rememberPathHandedOver(path); });
  connect(window, &BookmarkedFilesWindow::openRequested, this,
          [this](const std::string& path) { openByExtension(path); });
  connect(window, &BookmarkedFilesWindow::closed, this, [this, window] {
    if (m_bookmarkedFilesWindow == window) {
      m_bookmarkedFilesWindow = nullptr;
    }
  });
  m_bookmarkedFilesWindow = window;
  m_bookmarkedFilesWindow->show();
  m_bookmarkedFilesWindow->activateWindow();
}

void MainWindow::purgeBookmarkStore() {
  if (countStartAndPurgeStores(m_state) == StartPurge::Done) {
    m_bookmarkPanel->clearList();
  }
}

} // namespace scrivlet
