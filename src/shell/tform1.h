#pragma once

// The main window: the document's text area, the bookmark panel, the bottom strip
// with its indicators, the main menu and the two timers. Declared once here; each
// subsystem defines the handlers it owns in its own folder (the text open in
// documents/, the encrypted open in encryption/, and so on).

#include "platform/dialogs.h"
#include "platform/memo.h"
#include "platform/text_encoding.h"
#include "shell/program_state.h"

#include <QMainWindow>

#include <array>
#include <optional>
#include <string>
#include <string_view>

class QAction;
class QActionGroup;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSplitter;
class QTimer;

namespace scrivlet {

class KeepAwake;
class PanelButton;
class Shape;
class TForm3;

/// Whether LoadFileBookmarks fills the bookmark list while word wrap is on.
enum class FillWhenWrapped { No, Yes };

/// Whether a close request may go ahead.
enum class CloseVerdict { Refuse, Proceed };

class TForm1 : public QMainWindow {
  Q_OBJECT
public:
  /// Builds the window and runs FormCreate. The window is not shown yet.
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  /// Shows the window as the start-up leaves it: centred, or maximized when the
  /// settings say so.
  void showAtStart();

  ProgramState state;

  // Controls, by their designer names.
  QWidget* Panel1 = nullptr;   ///< content panel above the bottom strip
  QSplitter* Splitter1 = nullptr;
  QWidget* Panel3 = nullptr;   ///< bookmark panel, hidden at start
  QWidget* Panel2 = nullptr;   ///< bar of the bookmark panel holding Panel5 and Panel6
  PanelButton* Panel5 = nullptr; ///< "Открыть" (bookmark)
  PanelButton* Panel6 = nullptr; ///< "Удалить" (bookmark)
  PanelButton* Panel7 = nullptr; ///< "Добавить закладку"
  QListWidget* ListBox1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QWidget* Panel4 = nullptr;   ///< holds the text area
  Memo* Memo1 = nullptr;
  QLabel* Label3 = nullptr;    ///< file name of the document last opened
  QLabel* m_encodingLabel = nullptr; ///< the document's encoding, beside the name, unless 1251
  QLabel* Label4 = nullptr;    ///< "ТЕКСТ СОХРАНЁН"
  Shape* Shape1 = nullptr;     ///< red dot while auto-scroll runs
  QTimer* Timer1 = nullptr;    ///< auto-scroll
  QTimer* Timer2 = nullptr;    ///< keep-awake
  OpenDialog OpenDialog1{this};
  SaveDialog SaveDialog1{this};

  // Main menu, by designer names.
  QAction* mm1 = nullptr;  ///< Закладка (F2)
  QMenu* mm2 = nullptr;    ///< Шифрование
  QAction* mm3 = nullptr;  ///< Код
  QAction* mm4 = nullptr;  ///< Открыть (encrypted)
  QAction* mm5 = nullptr;  ///< Сохранить (encrypted)
  QAction* mm6 = nullptr;  ///< Сохранить как (encrypted)
  QMenu* mm7 = nullptr;    ///< Формат
  QAction* mm8 = nullptr;  ///< Шрифт
  QAction* mm9 = nullptr;  ///< Цвет
  QAction* mm10 = nullptr; ///< Перенос по словам (F7)
  QMenu* m_encodingMenu = nullptr; ///< Кодировка: one radio item for each encoding
  QActionGroup* m_encodingGroup = nullptr;
  QMenu* mm11 = nullptr;   ///< Текст
  QAction* mm21 = nullptr; ///< Выделить текст (Ctrl+A)
  QAction* mm22 = nullptr; ///< Редактировать текст (Ctrl+R)
  QAction* mm12 = nullptr; ///< Последний файл (F3)
  QMenu* mm13 = nullptr;   ///< Файл
  QAction* mm14 = nullptr; ///< Открыть (text)
  QAction* mm15 = nullptr; ///< Сохранить (text)
  QAction* mm16 = nullptr; ///< Сохранить как (text)
  QMenu* mm17 = nullptr;   ///< Авт. прокрутка
  QAction* mm18 = nullptr; ///< Прокрутка (F4)
  QMenu* mm19 = nullptr;   ///< Интервал
  std::array<QAction*, 15> intervalItems{}; ///< mm1c .. mm15c; item i is i + 1 seconds
  QActionGroup* intervalGroup = nullptr;
  QAction* mm20 = nullptr; ///< Файлы с закладками (F5)
  QAction* mm23 = nullptr; ///< Справка (F1)

  TForm3* Form3 = nullptr; ///< the bookmarked-files window while FilesWindowOpen

  // Window events.
  void FormCreate();
  CloseVerdict FormClose();
  void FormDestroy();
  /// Sees every key press of the window before the menu shortcuts; true when taken.
  bool FormShortCut(int key, Qt::KeyboardModifiers modifiers);
  /// The dropped files, as native names in the order the platform lists them.
  void WMDropFiles(const QStringList& droppedFiles);

  // Menu commands.
  void mm1Click();  // Закладка
  void mm3Click();  // Шифрование > Код
  void mm4Click();  // Шифрование > Открыть
  void mm5Click();  // Шифрование > Сохранить
  void mm6Click();  // Шифрование > Сохранить как
  void mm8Click();  // Формат > Шрифт
  void mm9Click();  // Формат > Цвет
  void mm10Click(); // Формат > Перенос по словам
  void reopenInEncoding(TextEncoding encoding); // Формат > Кодировка > an encoding
  void mm11Click(); // Текст (header)
  void mm12Click(); // Последний файл
  void mm14Click(); // Файл > Открыть
  void mm15Click(); // Файл > Сохранить
  void mm16Click(); // Файл > Сохранить как
  void mm18Click(); // Авт. прокрутка > Прокрутка
  void intervalItemClick(int seconds); // Авт. прокрутка > Интервал > N сек.
  void mm20Click(); // Файлы с закладками
  void mm21Click(); // Текст > Выделить текст
  void mm22Click(); // Текст > Редактировать текст
  void mm23Click(); // Справка

  // Bookmark panel and bottom strip.
  void Panel5Click(); // Открыть (bookmark)
  void Panel6Click(); // Удалить (bookmark)
  void Panel7Click(); // Добавить закладку
  void Label4Click(); // the saved-text indicator

  // Timers.
  void Timer1Timer();
  void Timer2Timer();

  // Operations shared by several commands.
  void SaveReadingPosition();
  void LoadFileBookmarks(FillWhenWrapped fillWhenWrapped);
  void PurgeBookmarkStore();
  /// Hands an existing file to the text or the encrypted open by its extension.
  /// True when an open command ran.
  bool OpenByExtension(const std::string& path);
  /// Shows the encoding of the document on screen: in the bottom strip unless it is
  /// Windows-1251, and as the checked item of Формат > Кодировка, whose items work
  /// only for a document with a file.
  void showDocumentEncoding();
  /// How an open command reads a document's bytes: in the encoding they are found
  /// to be in, or in the one chosen under Формат > Кодировка when the open re-reads
  /// the document for it. Nothing, after a message, when the bytes cannot be read
  /// in the chosen encoding.
  std::optional<DocumentBytes> readableDocument(std::string_view fileBytes);
  /// Loads the settings file at start-up (only when it exists).
  void loadSettings();
  /// Writes the settings at close.
  void writeSettingsAtClose();

  /// Gives the text area a font: first the styles, then the size in points (0 means
  /// the platform's default size), the colour, and the name (empty keeps the name).
  void applyTextFont(const FontChoice& font);
  /// Gives the text area its background colour.
  void applyTextBackground(ColourNumber colour);
  /// The text area's font as the font dialog offers it.
  FontChoice currentTextFont() const;
  /// The text area's background colour.
  ColourNumber currentTextBackground() const;

  /// True while an encrypted open or save lets pending messages run: the document
  /// commands then do nothing, and a close request waits.
  bool isDocumentBusy() const { return m_documentBusy; }
  /// Called when a document transform has finished: a close asked for while it ran
  /// is asked again now (closing.cpp).
  void runDeferredClose() noexcept;

protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildLayout();
  void buildBookmarkPanel();
  void buildBottomStrip(QWidget* strip);
  void buildMenu();
  void connectCommands();
  void connectCommand(QAction* action, void (TForm1::*handler)());
  /// Puts FormShortCut and the menu shortcuts in front of every key the window's
  /// controls would otherwise take (shortcuts.cpp).
  void installShortcutFilter();

  friend class DocumentBusyScope;
  friend class EncodingForReopenScope;
  /// Set only while Формат > Кодировка re-reads the document through an open command.
  std::optional<TextEncoding> m_encodingForReopen;
  bool m_documentBusy = false;
  bool m_maximizeAtStart = false;
  bool m_acceptsDrops = false;
  bool m_closeWhenIdle = false; ///< a close was refused while the document was busy
  KeepAwake* m_keepAwake = nullptr; ///< made at the first keep-awake tick
};

/// Marks the main window's document as busy while it lives.
class DocumentBusyScope {
public:
  explicit DocumentBusyScope(TForm1& form) : m_form(form) { m_form.m_documentBusy = true; }
  ~DocumentBusyScope() {
    m_form.m_documentBusy = false;
    m_form.runDeferredClose();
  }
  DocumentBusyScope(const DocumentBusyScope&) = delete;
  DocumentBusyScope& operator=(const DocumentBusyScope&) = delete;

private:
  TForm1& m_form;
};

} // namespace scrivlet
