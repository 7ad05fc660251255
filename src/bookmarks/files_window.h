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
class TForm1;

class TForm3 : public QWidget {
  Q_OBJECT
public:
  /// Made by the main window's Файлы с закладками (mm20Click); runs FormCreate.
  explicit TForm3(TForm1& owner);

  QListWidget* ListBox1 = nullptr; ///< the document paths, in store order
  PanelButton* Panel3 = nullptr;   ///< "Открыть" (Enter)
  PanelButton* Panel2 = nullptr;   ///< "Удалить"
  PanelButton* Panel1 = nullptr;   ///< "Закрыть" (End)

  void FormCreate();
  void FormShow();
  void FormClose();
  /// Sees every key press before the list; true when the key was taken.
  bool FormShortCut(int key);

  void Panel3Click(); // Открыть
  void Panel2Click(); // Удалить
  void Panel1Click(); // Закрыть

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void placeControls();
  /// The selected entry's path (1251), or nothing when no entry is selected.
  std::optional<std::string> selectedPath() const;

  TForm1& m_owner;
};

} // namespace scrivlet
