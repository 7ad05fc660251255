#pragma once

// The bookmarked-files window: every document that has a section in the bookmark
// store, by full path. The user opens one in the main window or forgets one (erases
// its section). Modeless, at most one at a time, owned by the main window and closed
// with it; it frees itself when closed.

#include <QWidget>

#include <optional>
#include <string>

class QListWidget;

namespace scrivlet {

class PanelButton;
class MainWindow;

class BookmarkedFilesWindow : public QWidget {
  Q_OBJECT
public:
  /// Made by the main window's Файлы с закладками (showBookmarkedFiles); runs markOpen.
  explicit BookmarkedFilesWindow(MainWindow& owner);

  QListWidget* m_fileList = nullptr; ///< the document paths, in store order
  PanelButton* m_openFileButton = nullptr;   ///< "Открыть" (Enter)
  PanelButton* m_forgetFileButton = nullptr;   ///< "Удалить"
  PanelButton* m_closeButton = nullptr;   ///< "Закрыть" (End)

  void markOpen();
  void fillList();
  void markClosed();
  /// Sees every key press before the list; true when the key was taken.
  bool handleShortcut(int key);

  void openSelectedFile(); // Открыть
  void forgetSelectedFile(); // Удалить
  void closeWindow(); // Закрыть

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void placeControls();
  /// The selected entry's path (1251), or nothing when no entry is selected.
  std::optional<std::string> selectedPath() const;

  MainWindow& m_owner;
};

} // namespace scrivlet
