#pragma once

// The main window: it owns the components (the document, the text view, the bookmark
// panel, the find bar, the bottom strip, auto-scroll, appearance, the stores and the
// formats), lays them out, builds the menu and wires each action once through the
// guard. Its commands are defined in the files of src/shell/, one subject each.

#include "bookmarks/bookmark_panel.h"
#include "bookmarks/bookmark_store.h"
#include "documents/document.h"
#include "documents/document_formats.h"
#include "encryption/key_store.h"
#include "platform/dialogs.h"
#include "platform/text_view.h"
#include "platform/text_encoding.h"
#include "platform/window_look.h"
#include "stores/program_state.h"
#include "stores/settings_store.h"

#include <QMainWindow>
#include <QRect>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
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
class QProgressBar;
class QSplitter;
class QTimer;

namespace scrivlet {

class Appearance;
class AutoScroll;
class BottomStrip;
class ContentsPanel;
class FindBar;
class BusyCursor;
class KeepAwake;
class PanelButton;
class Shape;
class ArrivingTextFile;
class BookmarkedFilesWindow;
class MenuBarReveal;
class TransformPause;
class WorkProgress;

/// Whether a close request may go ahead.
enum class CloseVerdict { Refuse, Proceed };

/// Whether a save command wrote the document: nothing is written when the command
/// is cancelled, refused or cannot run now.
enum class SaveResult { Written, NothingWritten };

class MainWindow : public QMainWindow {
  Q_OBJECT
public:
  /// Builds the window and runs setUp. The window is not shown yet.
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  /// Shows the window as the start-up leaves it: centred, or maximized when the
  /// settings say so.
  void showAtStart();

  /// The program's folder and the paths of its files, fixed at start-up.
  const ProgramState& programState() const { return m_state; }
  /// The text area, through the one interface the program reaches it by.
  TextView& textView() { return *m_textArea; }
  /// The open and save dialogs the document commands ask.
  OpenDialog& openDialog() { return m_openDialog; }
  SaveDialog& saveDialog() { return m_saveDialog; }

  /// The document on screen, apart from its text.
  Document& document() { return m_document; }
  const Document& document() const { return m_document; }
  /// Every format the program reads and writes.
  const DocumentFormats& formats() const { return m_formats; }
  /// The key the encrypted commands use, derived in the code window.
  KeyStore& keys() { return m_keys; }
  /// The bookmark panel beside the text area, hidden at start.
  BookmarkPanel& bookmarkPanel() { return *m_bookmarkPanel; }
  const BookmarkPanel& bookmarkPanel() const { return *m_bookmarkPanel; }
  /// The bookmarked-files window while it is open; nullptr otherwise.
  BookmarkedFilesWindow* bookmarkedFilesWindow() const { return m_bookmarkedFilesWindow; }
  /// The settings file, Scrivlet.ini.
  SettingsStore& settings() { return m_settings; }
  /// The text area's font, colours, word wrap and read-only mode.
  Appearance& appearance() { return *m_appearance; }
  const Appearance& appearance() const { return *m_appearance; }
  /// The auto-scroll timer and its interval.
  AutoScroll& autoScroll() { return *m_autoScroll; }
  const AutoScroll& autoScroll() const { return *m_autoScroll; }

  // Window events.
  void setUp();
  CloseVerdict confirmClose();
  void stopAcceptingDrops();
  /// Sees every key press of the window before the menu shortcuts; true when taken.
  bool handleShortcut(int key, Qt::KeyboardModifiers modifiers);
  /// The dropped files, as native names in the order the platform lists them.
  void openDroppedFiles(const QStringList& droppedFiles);

  // Menu commands.
  void toggleBookmarkPanel();             // Закладка
  void showCodeWindow();                  // Шифрование > Код
  void openEncryptedFile();               // Шифрование > Открыть
  /// Opens the encrypted document at path, as Шифрование > Открыть opens the file
  /// chosen in its dialog.
  void openEncryptedFile(const std::string& path);
  SaveResult saveEncryptedFile();         // Шифрование > Сохранить
  SaveResult saveEncryptedFileAs();       // Шифрование > Сохранить как
  void reopenInEncoding(TextEncoding encoding); // Формат > Кодировка > an encoding
  void openTextMenu();                    // Текст (header)
  void openLastFile();                    // Последний файл
  void openTextFile();                    // Файл > Открыть
  /// Opens the plain-text document at path, as Файл > Открыть opens the file chosen
  /// in its dialog.
  void openTextFile(const std::string& path);
  SaveResult saveTextFile();              // Файл > Сохранить
  SaveResult saveTextFileAs();            // Файл > Сохранить как
  void showBookmarkedFiles();             // Файлы с закладками
  void showFindBar();                     // Текст > Найти
  void toggleContentsPanel();             // Текст > Оглавление
  void goTo();                            // Текст > Перейти
  void toggleFullScreen();                // Формат > Во весь экран
  void showHelp();                        // Справка

  /// True while the window is full screen (Формат > Во весь экран).
  bool isFullScreenOn() const { return m_beforeFullScreen.has_value(); }

  // Bottom strip.
  void hideSavedIndicator(); // the saved-text indicator
  /// Shows in the bottom strip how far into the document the top of the view is.
  void showReadingPlace();

  // Timers.
  void keepSessionAwake();

  // Operations shared by several commands.
  /// Counts the start in the settings file, with the occasional purge of the stores.
  void purgeBookmarkStore();
  /// Hands an existing file to the open command of the format that claims its
  /// extension byte for byte. True when an open command ran.
  bool openByExtension(const std::string& path);
  /// Remembers path as the one handed over last, which Последний файл opens when the
  /// settings file names no last file. Every hand-over to an open command does this.
  void rememberPathHandedOver(const std::string& path);
  /// Opens a file named on the command line (a native name, maybe relative) once
  /// the window is set up, as an entry of the event loop: a name an encrypted format
  /// claims in any case by that format's open, after the code window when no code is
  /// in force yet; any other file by the plain open. A file that cannot be read is reported
  /// once and nothing changes.
  void openFileNamedAtStart(const QString& fileName);
  /// Shows the encoding of the document on screen: in the bottom strip unless it is
  /// Windows-1251, and as the checked item of Формат > Кодировка, whose items work
  /// only for a document with a file.
  void showDocumentEncoding();
  /// How an open command reads the bytes of the document at path: in the encoding
  /// chosen under Формат > Кодировка when the open re-reads the document for it;
  /// else in the encoding chosen for the document earlier, while its bytes can be
  /// read in it; else in the one its file states (stated), likewise; else in the
  /// encoding they are found to be in. Nothing, after a message, when the bytes
  /// cannot be read in the encoding being chosen.
  std::optional<DocumentBytes> readableDocument(const std::string& path, std::string_view fileBytes,
                                                std::optional<TextEncoding> stated);
  /// After the document was saved to path as fileBytes: it opens there again in its
  /// encoding. The encoding is kept as chosen for path when the bytes would tell
  /// another, and any choice kept for path is forgotten when they tell this one.
  void keepEncodingForReopening(const std::string& path, std::string_view fileBytes);
  /// Loads the settings file at start-up (only when it exists).
  void loadSettings();
  /// Writes the settings at close.
  void writeSettingsAtClose();

  /// True while an open or save lets pending messages run: the document commands
  /// then do nothing, and a close request waits.
  bool isDocumentBusy() const { return m_document.isBusy(); }
  /// Called when a document transform has finished: a close asked for while it ran
  /// is asked again now (closing.cpp).
  void runDeferredClose() noexcept;
  /// Called when a document transform has finished: files dropped while it ran are
  /// opened now, unless the window is closing (drops.cpp).
  void runDeferredDrop() noexcept;
  /// Says in the bottom strip that the document is still opening or saving, for a
  /// command that cannot run until it is done; the note goes when the work ends.
  void showDocumentStillBusy();

protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  ProgramState m_state;

  // Controls.
  QWidget* m_contentPanel = nullptr; ///< everything above the bottom strip
  QSplitter* m_splitter = nullptr;
  QWidget* m_textPanel = nullptr; ///< holds the text area
  TextView* m_textArea = nullptr; ///< the document's text
  BottomStrip* m_bottomStrip = nullptr; ///< the file name, the notes and indicators below the text
  FindBar* m_findBar = nullptr;        ///< above the bottom strip, hidden until Текст > Найти
  ContentsPanel* m_contentsPanel = nullptr; ///< right of the text, hidden until Текст > Оглавление
  QTimer* m_keepAwakeTimer = nullptr;  ///< keep-awake
  OpenDialog m_openDialog{this};
  SaveDialog m_saveDialog{this};

  // Main menu.
  QAction* m_toggleBookmarkPanelAction = nullptr;     ///< Закладка (F2)
  QMenu* m_encryptionMenu = nullptr;                  ///< Шифрование
  QAction* m_showCodeWindowAction = nullptr;          ///< Код
  QAction* m_openEncryptedFileAction = nullptr;       ///< Открыть (encrypted)
  QAction* m_saveEncryptedFileAction = nullptr;       ///< Сохранить (encrypted)
  QAction* m_saveEncryptedFileAsAction = nullptr;     ///< Сохранить как (encrypted)
  QMenu* m_formatMenu = nullptr;                      ///< Формат
  QAction* m_chooseFontAction = nullptr;              ///< Шрифт
  QAction* m_chooseBackgroundColourAction = nullptr;  ///< Цвет
  QAction* m_toggleWordWrapAction = nullptr;          ///< Перенос по словам (F7)
  QAction* m_toggleNightModeAction = nullptr;         ///< Ночной режим (F8)
  QAction* m_toggleFullScreenAction = nullptr;        ///< Во весь экран (F11)
  QMenu* m_encodingMenu = nullptr;                    ///< Кодировка: one radio item for each encoding
  QActionGroup* m_encodingGroup = nullptr;
  QMenu* m_textMenu = nullptr;                        ///< Текст
  QAction* m_selectAllTextAction = nullptr;           ///< Выделить текст (Ctrl+A)
  QAction* m_toggleEditingAction = nullptr;           ///< Редактировать текст (Ctrl+R)
  QAction* m_findAction = nullptr;                    ///< Найти (Ctrl+F)
  QAction* m_toggleContentsAction = nullptr;          ///< Оглавление (F9)
  QAction* m_goToAction = nullptr;                    ///< Перейти (Ctrl+G)
  QAction* m_openLastFileAction = nullptr;            ///< Последний файл (F3)
  QMenu* m_fileMenu = nullptr;                        ///< Файл
  QAction* m_openTextFileAction = nullptr;            ///< Открыть (text)
  QAction* m_saveTextFileAction = nullptr;            ///< Сохранить (text)
  QAction* m_saveTextFileAsAction = nullptr;          ///< Сохранить как (text)
  QMenu* m_autoScrollMenu = nullptr;                  ///< Авт. прокрутка
  QAction* m_toggleAutoScrollAction = nullptr;        ///< Прокрутка (F4)
  QMenu* m_scrollIntervalMenu = nullptr;              ///< Интервал
  std::array<QAction*, 15> m_scrollIntervalActions{}; ///< item i is i + 1 seconds
  QActionGroup* m_scrollIntervalGroup = nullptr;
  QAction* m_showBookmarkedFilesAction = nullptr; ///< Файлы с закладками (F5)
  QAction* m_showHelpAction = nullptr;            ///< Справка (F1)

  void buildLayout();
  void buildMenu();
  void connectCommands();
  /// Runs handler through the guard whenever action is triggered.
  void connectGuarded(QAction* action, const std::function<void()>& handler);
  template <typename Result>
  void connectCommand(QAction* action, Result (MainWindow::*handler)());
  /// Puts handleShortcut and the menu shortcuts in front of every key the window's
  /// controls would otherwise take (shortcuts.cpp).
  void installShortcutFilter();
  /// Night mode on or off for everything around the text: the panels and the strips.
  void showLighting(Lighting lighting);
  /// Full screen (full_screen.cpp): the text in a centred column, the menu bar hidden
  /// until the pointer reaches the top edge or F10 or Alt is pressed, the bookmark
  /// panel hidden; leaving puts the window back as it was.
  void enterFullScreen();
  void leaveFullScreen();
  /// Esc while full screen: closes the find bar first, then the menu bar shown by a
  /// key, and only then leaves full screen.
  void stepBackFromFullScreen();

  /// Puts an opened document's text into the text area a slice at a time, letting
  /// pending messages run between slices, so that the window paints, the progress
  /// shows and the reader can read the start while the rest comes in
  /// (shell/text_slices.cpp). recordDocument runs once the first slice is on
  /// screen: the open commands record the document there and restore its bookmarks.
  /// A reading position whose line has not arrived yet is restored when it arrives,
  /// unless the reader has moved meanwhile.
  void loadTextInSlices(std::unique_ptr<TextLoader> loader, TransformPause& pause, BusyCursor& busyCursor,
                        WorkProgress& progress, const std::function<void()>& recordDocument);
  /// Opens a text file while it is read (documents/arriving_text_file.h): its start
  /// shows at once in the format its head tells.
  void openWhileReading(std::shared_ptr<ArrivingTextFile> file, TransformPause& pause, BusyCursor& busy,
                        WorkProgress& progress, const std::function<void()>& recordDocument);
  /// After a read that failed once the start of the file was on screen: no text and
  /// no document, so that the part read can never be saved over the file.
  void forgetPartlyReadDocument();
  /// The text on screen as the bytes of its file, taken a slice at a time with
  /// pending messages running between slices; edits made meanwhile do not reach it.
  std::string takeFileBytesInSlices(TransformPause& pause, WorkProgress& progress);
  /// Both saves' work once the target is settled: the text on screen, as the bytes of
  /// its file, written to path by transfer while the window paints and answers. The
  /// saved-text indicator shows, and the text counts as saved unless it was edited
  /// meanwhile. Returns the bytes written (shell/text_slices.cpp).
  std::string writeTextOnScreen(const std::string& path, DocumentTransfer& transfer);

  /// Hands path to the open command that reads a format's files, and remembers it
  /// as the path handed over last.
  void handOverToOpenCommand(OpenCommand command, const std::string& path);
  /// Asks for a file in the open dialog of a format's open command; nothing when the
  /// dialog is cancelled or names no existing file.
  std::optional<std::string> askForFileToOpen(OpenCommand command);
  /// The open dialog's filter for a command: its format's, or, when it reads
  /// several, one for all of them followed by one for each.
  QString openFilter(OpenCommand command) const;
  /// The encrypted format a save to target writes: the document's own when it came
  /// from an encrypted file or was saved as one, else the one whose extension
  /// target has, else the newest.
  const DocumentFormat& encryptedFormatForSave(const std::string& target) const;
  /// Asks for the name and format of a new encrypted file in the save dialog, which
  /// lists every encrypted format, newest first, with the document's own chosen.
  /// Nothing when the dialog is cancelled.
  std::optional<std::pair<std::string, const DocumentFormat*>> askForEncryptedFile();
  /// Writes the text on screen as plain text to target, or to a name asked for in
  /// the save dialog when there is no target (shell/text_save.cpp).
  SaveResult saveText(const std::optional<std::string>& target);
  /// Writes the text on screen as an encrypted document to target, or to a name
  /// asked for in the save dialog when there is no target (shell/encrypted_save.cpp).
  SaveResult saveEncrypted(const std::optional<std::string>& target);
  /// Opens the file at path, or one asked for in the open dialog when there is no
  /// path, in the format the open command reads (shell/document_open.cpp).
  void openDocument(OpenCommand command, std::optional<std::string> path);

  /// The key derived from the code text; none is in force at start.
  KeyStore m_keys;
  /// Every format the program reads and writes, asked which one a file belongs to.
  DocumentFormats m_formats;
  Document m_document{m_formats.openedBy(OpenCommand::PlainText)};
  SettingsStore m_settings{m_state};
  Appearance* m_appearance = nullptr;
  AutoScroll* m_autoScroll = nullptr;

  /// The document is no longer busy: its note goes, and a close or a drop that
  /// waited for it runs.
  void endDocumentWork() noexcept;
  friend class EncodingForReopenScope;
  /// Set only while Формат > Кодировка re-reads the document through an open command.
  std::optional<TextEncoding> m_encodingForReopen;
  QStringList m_droppedDuringWork;            ///< the last drop that arrived while the document was busy
  /// The path handed over last to an open command (by a drop, the bookmarked-files
  /// window, the command line, the encoding re-read or Последний файл itself), kept
  /// even when nothing opened; Последний файл falls back to it.
  std::string m_pathHandedOverLast;
  /// The window's size and maximized state as the settings file held them at
  /// start-up; the close writes them back only when they changed.
  struct WindowPlacement {
    int width = 0;
    int height = 0;
    int maximized = 0; ///< only 1 means maximized
  };
  WindowPlacement m_placementAtStart;
  /// What full screen changed, to put back when it ends; set only while it lasts.
  struct WindowBeforeFullScreen {
    QRect normalGeometry;       ///< the size and place of the window unmaximized
    Qt::WindowStates states;    ///< maximized or not
    bool bookmarkPanelShown = false;
  };
  std::optional<WindowBeforeFullScreen> m_beforeFullScreen;
  MenuBarReveal* m_menuBarReveal = nullptr; ///< shows the hidden menu bar while full screen
  bool m_maximizeAtStart = false;
  bool m_acceptsDrops = false;
  bool m_closeWhenIdle = false; ///< a close was refused while the document was busy
  KeepAwake* m_keepAwake = nullptr; ///< made at the first keep-awake tick
  /// The bookmark store in the program folder, placed there once the folder is known
  /// (setUp).
  BookmarkStore m_bookmarkStore{std::string()};
  BookmarkPanel* m_bookmarkPanel = nullptr;
  BookmarkedFilesWindow* m_bookmarkedFilesWindow = nullptr; ///< while it is open
};

} // namespace scrivlet
