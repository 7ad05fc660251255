#pragma once

// The bookmarked-files window: every document that has a section in the bookmark
// store, by full path. The user opens one in the main window or forgets one (erases
// its section). Modeless, at most one at a time, owned by the main window and closed
// with it; it frees itself when closed. It opens nothing itself: it hands the
// document chosen to its owner.

#include <QWidget>

#include <optional>
#include <string>

class QListWidget;

namespace scrivlet {

class BookmarkStore;
class Document;
class PanelButton;

class BookmarkedFilesWindow : public QWidget {
  Q_OBJECT
public:
  /// A window of owner (the main window, which it comes back to after an open) over
  /// the store; nothing opens while document is busy.
  BookmarkedFilesWindow(BookmarkStore& store, const Document& document, QWidget& owner);

  QListWidget* m_fileList = nullptr;         ///< the document paths, in store order
  PanelButton* m_openFileButton = nullptr;   ///< "Открыть" (Enter)
  PanelButton* m_forgetFileButton = nullptr; ///< "Удалить"
  PanelButton* m_closeButton = nullptr;      ///< "Закрыть" (End)

  void fillList();
  void markClosed();
  /// Sees every key press before the list; true when the key was taken.
  bool handleShortcut(int key);

  void openSelectedFile();   // Открыть
  void forgetSelectedFile(); // Удалить
  void closeWindow();        // Закрыть

signals:
  /// A document was chosen to be opened, whether or not its file still exists:
  /// Последний файл may fall back to it.
  void documentHandedOver(const std::string& path);
  /// A document chosen whose file exists, to be opened in the main window.
  void openRequested(const std::string& path);
  /// The window is closing (it frees itself afterwards).
  void closed();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void placeControls();
  /// The selected entry's path (1251), or nothing when no entry is selected.
  std::optional<std::string> selectedPath() const;

  BookmarkStore& m_store;
  const Document& m_document;
  QWidget& m_owner;
};

} // namespace scrivlet
