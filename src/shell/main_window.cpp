/*
 * Assembles the main window and ties its menu commands to the parts that carry them out.
 * Construction runs in a fixed order: widgets, then menu actions, then connections, then the
 * start-up state, because each stage uses what the one before it created. Menu commands reach
 * their handlers through runGuarded, and signals from the appearance, the auto-scroll, the text
 * view and the document travel back to update menu marks and the bottom strip. Files dropped on
 * the window, the text surface or the bookmark name field meet in one drop handler, which a shared
 * flag switches on and off.
 */
#include "shell/main_window.h"

#include "bufferview/buffer_text_view.h"
#include "documents/bottom_strip.h"
#include "documents/plain_text_format.h"
#include "encryption/encrypted_formats.h"
#include "platform/document_text.h"
#include "platform/file_names.h"
#include "platform/guard.h"
#include "platform/qt_text.h"
#include "platform/shape.h"
#include "platform/window_look.h"
#include "reading/appearance.h"
#include "reading/auto_scroll.h"
#include "reading/contents_panel.h"
#include "reading/find_bar.h"
#include "platform/work_progress.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

/// Plain text, and every encrypted format after it, under the window's keys.
DocumentFormats documentFormats(const KeyStore& keys) {
  // Plain text goes in through the constructor, so the collection has a format before the
  // encrypted ones are added.
  DocumentFormats formats(std::make_unique<PlainTextFormat>());
  addEncryptedFormats(formats, keys);
  return formats;
}

// Both the starting size and the minimum size. The splitter also divides this width: 140 for the
// bookmark panel leaves 715 - 140 = 575 for the text.
constexpr int kDesignedWidth = 715;
constexpr int kDesignedHeight = 400;
constexpr int kBookmarkPanelWidth = 140;
const QColor kPanelColour(0, 232, 232);

/// Local files of a drag, as native names in the order the platform lists them.
QStringList droppedFiles(const QMimeData* mimeData) {
  QStringList files;
  if (mimeData == nullptr) {
    return files;
  }
  for (const QUrl& url : mimeData->urls()) {
    // Web addresses and other non-local URLs are skipped, so a drag can carry URLs and still give
    // an empty list; dropEvent then leaves it alone.
    if (url.isLocalFile()) {
      files << url.toLocalFile();
    }
  }
  return files;
}

/// True for a drag or drop event that carries files (their addresses, and often text).
bool isFileDrag(const QEvent* event) {
  switch (event->type()) {
  case QEvent::DragEnter:
  case QEvent::DragMove:
  case QEvent::Drop:
    // QDragEnterEvent and QDragMoveEvent both derive from QDropEvent, so one cast serves the three
    // event types listed above.
    return static_cast<const QDropEvent*>(event)->mimeData()->hasUrls();
  default:
    return false;
  }
}

/// The working directory as a program path with no trailing "/" (the root gives "").
std::string workingDirectoryPath() {
  // The conversion can throw, so callers need to run under a guard, as setUp does.
  std::string path = pathFromQStringOrThrow(QDir::currentPath());
  if (!path.empty() && path.back() == '/') {
    // Callers append "/name". For "/" the result is "", which gives "/Bookmarks.ini" and not
    // "//Bookmarks.ini"; a path such as "/home/books" passes through unchanged.
    path.pop_back();
  }
  return path;
}

} // namespace

// m_formats is built from m_keys, so m_keys has to be declared first in the class: members are
// constructed in declaration order, whatever the order of this list.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), m_formats(documentFormats(m_keys)) {
  setObjectName(u"MainWindow"_s);
  setWindowTitle(u"Scrivlet"_s);
  setMinimumSize(kDesignedWidth, kDesignedHeight);
  resize(kDesignedWidth, kDesignedHeight);
  buildLayout();
  buildMenu();
  connectCommands();
  installShortcutFilter();
  // Comes after connectCommands, so that signals sent while the settings load already reach the
  // menu marks and the bottom strip.
  runGuarded([this] { setUp(); });
  runGuarded([this] { showDocumentEncoding(); });
}

MainWindow::~MainWindow() {
  runGuarded([this] { stopAcceptingDrops(); });
}

// Creates the widgets from the text view outwards. The text view has to exist first, because the
// bookmark panel, contents panel, find bar, appearance and auto-scroll are all constructed with a
// reference to it.
void MainWindow::buildLayout() {
  auto* client = new QWidget(this);
  auto* clientLayout = new QVBoxLayout(client);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  clientLayout->setSpacing(0);
  setCentralWidget(client);

  m_contentPanel = new QWidget(client);
  m_contentPanel->setObjectName(u"contentPanel"_s);
  paintBackground(m_contentPanel, kPanelColour);
  auto* contentLayout = new QHBoxLayout(m_contentPanel);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  m_splitter = new QSplitter(Qt::Horizontal, m_contentPanel);
  m_splitter->setObjectName(u"splitter"_s);
  // Dragging the splitter handle cannot squeeze a panel to zero width; the side panels disappear
  // through hide() instead.
  m_splitter->setChildrenCollapsible(false);
  contentLayout->addWidget(m_splitter);

  m_textPanel = new QWidget(m_splitter);
  m_textPanel->setObjectName(u"textPanel"_s);
  paintBackground(m_textPanel, kPanelColour);
  auto* textLayout = new QVBoxLayout(m_textPanel);
  textLayout->setContentsMargins(0, 0, 0, 0);
  m_textArea = new BufferTextView(m_textPanel);
  QWidget& textArea = m_textArea->widget();
  textArea.setObjectName(u"textArea"_s);
  textArea.setFont(msSansSerif(13));
  textArea.setAcceptDrops(false);
  // Drag events on the text surface go to this window's eventFilter first, which passes them to
  // the window's own drop handlers.
  m_textArea->textSurface().installEventFilter(this);
  textLayout->addWidget(&textArea);

  m_bookmarkPanel = new BookmarkPanel(m_bookmarkStore, m_document, *m_textArea, m_splitter);
  // A line edit takes the address of a dropped file as text; files go to the window.
  m_bookmarkPanel->nameField()->installEventFilter(this);

  // A widget created with the splitter as its parent has already joined it, the text panel first.
  // Adding both again moves each to the end in turn, so the bookmark panel lands at index 0 and
  // the text panel at index 1. The stretch factor and the sizes below depend on that order.
  m_splitter->addWidget(m_bookmarkPanel);
  m_splitter->addWidget(m_textPanel);
  m_splitter->setStretchFactor(1, 1);
  m_splitter->setSizes({kBookmarkPanelWidth, kDesignedWidth - kBookmarkPanelWidth});
  m_bookmarkPanel->hide();

  m_contentsPanel = new ContentsPanel(*m_textArea, m_splitter);
  m_splitter->addWidget(m_contentsPanel);
  // Index 2 is the contents panel, added last. With stretch 0 here and 1 on the text panel, extra
  // width goes to the text when the window grows.
  m_splitter->setStretchFactor(2, 0);
  m_contentsPanel->hide();

  m_bottomStrip = new BottomStrip(m_document, client);

  m_findBar = new FindBar(*m_textArea, client);

  // Stretch 1 gives the content panel the spare height. The find bar and the bottom strip have
  // stretch 0 and take just the height they ask for.
  clientLayout->addWidget(m_contentPanel, 1);
  clientLayout->addWidget(m_findBar, 0);
  clientLayout->addWidget(m_bottomStrip, 0);

  m_appearance = new Appearance(*m_textArea, m_settings, *this, this);
  m_autoScroll = new AutoScroll(*m_textArea, this);
  // Passed as a function and not as a value, so each call asks the panel for its state at that
  // moment instead of using the state during layout.
  m_autoScroll->holdBackWhile([this] { return m_bookmarkPanel->isReadingPositionToCome(); });
  m_keepAwakeTimer = new QTimer(this);
  m_keepAwakeTimer->setObjectName(u"keepAwakeTimer"_s);
  // 58 seconds in milliseconds, a little under a minute, so while the event loop keeps up a tick
  // falls within each full minute. The timer starts before its timeout is connected, which loses
  // nothing: it cannot fire until the event loop runs, after construction.
  m_keepAwakeTimer->setInterval(58000);
  m_keepAwakeTimer->start();
}

// Creates the actions without connecting them; connectCommands does that afterwards through the
// member pointers filled in here. The two loops at the end treat the finished set of actions as a
// whole, so new commands belong above them.
void MainWindow::buildMenu() {
  QMenuBar* bar = menuBar();
  // Every caption of the bar stays visible at the window's minimum width: Qt would
  // hide what does not fit behind an overflow button.
  bar->setStyleSheet(u"QMenuBar { spacing: 0px; } QMenuBar::item { padding: 2px 3px; }"_s);
  bar->setFont(msSansSerif(12));
  // The window owns the actions, and the menus merely display them. An omitted shortcut is an
  // empty key sequence, which the last loop of this method uses to tell the two kinds of command
  // apart.
  auto command = [this](const QString& name, const QString& caption, const QKeySequence& shortcut = {}) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    return action;
  };
  auto submenu = [bar](const QString& name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    return menu;
  };

  m_toggleBookmarkPanelAction = command(u"toggleBookmarkPanelAction"_s, u"Закладка"_s, Qt::Key_F2);
  bar->addAction(m_toggleBookmarkPanelAction);

  m_encryptionMenu = submenu(u"encryptionMenu"_s, u"Шифрование"_s);
  m_showCodeWindowAction = command(u"showCodeWindowAction"_s, u"Код"_s);
  m_openEncryptedFileAction = command(u"openEncryptedFileAction"_s, u"Открыть"_s);
  m_saveEncryptedFileAction = command(u"saveEncryptedFileAction"_s, u"Сохранить"_s);
  m_saveEncryptedFileAsAction = command(u"saveEncryptedFileAsAction"_s, u"Сохранить как"_s);
  m_encryptionMenu->addActions({m_showCodeWindowAction, m_openEncryptedFileAction, m_saveEncryptedFileAction, m_saveEncryptedFileAsAction});

  m_formatMenu = submenu(u"formatMenu"_s, u"Формат"_s);
  m_chooseFontAction = command(u"chooseFontAction"_s, u"Шрифт"_s);
  m_chooseBackgroundColourAction = command(u"chooseBackgroundColourAction"_s, u"Цвет"_s);
  m_toggleWordWrapAction = command(u"toggleWordWrapAction"_s, u"Перенос по словам"_s, Qt::Key_F7);
  m_toggleWordWrapAction->setCheckable(true);
  m_toggleNightModeAction = command(u"toggleNightModeAction"_s, u"Ночной режим"_s, Qt::Key_F8);
  m_toggleNightModeAction->setCheckable(true);
  m_toggleFullScreenAction = command(u"toggleFullScreenAction"_s, u"Во весь экран"_s, Qt::Key_F11);
  m_toggleFullScreenAction->setCheckable(true);
  m_formatMenu->addActions({m_chooseFontAction, m_chooseBackgroundColourAction, m_toggleWordWrapAction,
                            m_toggleNightModeAction, m_toggleFullScreenAction});
  m_encodingMenu = m_formatMenu->addMenu(u"Кодировка"_s);
  m_encodingMenu->setObjectName(u"encodingMenu"_s);
  m_encodingGroup = new QActionGroup(this);
  m_encodingGroup->setObjectName(u"encodingGroup"_s);
  // Checking one encoding unchecks the others, so code that marks the current encoding need not
  // clear the previous mark.
  m_encodingGroup->setExclusive(true);
  for (const TextEncoding encoding : kTextEncodings) {
    QAction* item = command(u"encoding"_s + encodingCaption(encoding), encodingCaption(encoding));
    item->setCheckable(true);
    // The item carries its encoding as an int; connectCommands casts it back when it builds the
    // handler.
    item->setData(static_cast<int>(encoding));
    m_encodingGroup->addAction(item);
    m_encodingMenu->addAction(item);
  }

  m_textMenu = submenu(u"textMenu"_s, u"Текст"_s);
  m_selectAllTextAction = command(u"selectAllTextAction"_s, u"Выделить текст"_s, QKeySequence(Qt::CTRL | Qt::Key_A));
  m_toggleEditingAction = command(u"toggleEditingAction"_s, u"Редактировать текст"_s, QKeySequence(Qt::CTRL | Qt::Key_R));
  m_toggleEditingAction->setCheckable(true);
  m_toggleEditingAction->setChecked(true);
  m_findAction = command(u"findAction"_s, u"Найти"_s, QKeySequence(Qt::CTRL | Qt::Key_F));
  m_goToAction = command(u"goToAction"_s, u"Перейти"_s, QKeySequence(Qt::CTRL | Qt::Key_G));
  m_textMenu->addActions({m_selectAllTextAction, m_toggleEditingAction, m_findAction, m_goToAction});
  m_toggleContentsAction = command(u"toggleContentsAction"_s, u"Оглавление"_s, Qt::Key_F9);
  m_toggleContentsAction->setCheckable(true);
  m_textMenu->addAction(m_toggleContentsAction);

  m_openLastFileAction = command(u"openLastFileAction"_s, u"Последний файл"_s, Qt::Key_F3);
  bar->addAction(m_openLastFileAction);

  m_fileMenu = submenu(u"fileMenu"_s, u"Файл"_s);
  m_openTextFileAction = command(u"openTextFileAction"_s, u"Открыть"_s);
  m_saveTextFileAction = command(u"saveTextFileAction"_s, u"Сохранить"_s);
  m_saveTextFileAsAction = command(u"saveTextFileAsAction"_s, u"Сохранить как"_s);
  m_fileMenu->addActions({m_openTextFileAction, m_saveTextFileAction, m_saveTextFileAsAction});

  m_autoScrollMenu = submenu(u"autoScrollMenu"_s, u"Авт. прокрутка"_s);
  m_toggleAutoScrollAction = command(u"toggleAutoScrollAction"_s, u"Прокрутка"_s, Qt::Key_F4);
  m_autoScrollMenu->addAction(m_toggleAutoScrollAction);
  m_scrollIntervalMenu = m_autoScrollMenu->addMenu(u"Интервал"_s);
  m_scrollIntervalMenu->setObjectName(u"scrollIntervalMenu"_s);
  m_scrollIntervalGroup = new QActionGroup(this);
  m_scrollIntervalGroup->setObjectName(u"scrollIntervalGroup"_s);
  m_scrollIntervalGroup->setExclusive(true);
  for (int seconds = 1; seconds <= 15; ++seconds) {
    // The 13-second item has no full stop, as it always had.
    const QString caption = seconds == 13 ? u"13 сек"_s : QString::number(seconds) + u" сек."_s;
    QAction* item = command(u"scrollInterval%1Action"_s.arg(seconds), caption);
    item->setCheckable(true);
    // Marks the default interval as its item is created. The group is exclusive, so a later choice
    // moves this mark.
    item->setChecked(seconds == AutoScroll::kDefaultSeconds);
    m_scrollIntervalGroup->addAction(item);
    m_scrollIntervalMenu->addAction(item);
    // The array counts from 0 and the seconds from 1: 1 second is slot 0 and 15 seconds is slot
    // 14. The loop bounds, the array size and the matching loop in connectCommands have to change
    // together.
    m_scrollIntervalActions[static_cast<std::size_t>(seconds - 1)] = item;
  }

  m_showBookmarkedFilesAction = command(u"showBookmarkedFilesAction"_s, u"Файлы с закладками"_s, Qt::Key_F5);
  bar->addAction(m_showBookmarkedFilesAction);
  m_showHelpAction = command(u"showHelpAction"_s, u"Справка"_s, Qt::Key_F1);
  bar->addAction(m_showHelpAction);

  // Shortcuts act in every window of the program (the bookmarked-files window
  // included) but never while a modal window is shown.
  for (QAction* action : findChildren<QAction*>()) {
    // findChildren searches the whole tree under the window, so it finds the commands and the
    // submenus' own title actions alike. An action created after this loop would keep Qt's default
    // context, which is limited to its window.
    action->setShortcutContext(Qt::ApplicationShortcut);
  }
  // A shortcut works only while a widget its action belongs to is shown; full screen
  // hides the menu bar, so every command with a shortcut also belongs to the window.
  for (QAction* action : findChildren<QAction*>()) {
    // Submenu titles and commands without a key are skipped here, as they have no shortcut to keep
    // working.
    if (!action->shortcut().isEmpty()) {
      addAction(action);
    }
  }
}

// Result is deduced from the handler, so methods that return nothing and methods that return a
// value connect the same way. The lambda takes no parameter and thus drops the checked flag that
// triggered sends.
template <typename Result>
void MainWindow::connectCommand(QAction* action, Result (MainWindow::*handler)()) {
  // A menu has no use for what a command returns.
  connect(action, &QAction::triggered, this,
          [this, handler] { runGuarded([this, handler] { static_cast<void>((this->*handler)()); }); });
}

// Serves commands that go to another object or need a step before the call. The handler is copied
// into the connection, so a temporary lambda may be passed; what it captures by reference would
// have to outlive the action.
void MainWindow::connectGuarded(QAction* action, const std::function<void()>& handler) {
  connect(action, &QAction::triggered, this, [handler] { runGuarded(handler); });
}

void MainWindow::connectCommands() {
  connectCommand(m_toggleBookmarkPanelAction, &MainWindow::toggleBookmarkPanel);
  connectCommand(m_showCodeWindowAction, &MainWindow::showCodeWindow);
  connectCommand(m_openEncryptedFileAction, &MainWindow::openEncryptedFile);
  connectCommand(m_saveEncryptedFileAction, &MainWindow::saveEncryptedFile);
  connectCommand(m_saveEncryptedFileAsAction, &MainWindow::saveEncryptedFileAs);
  connectGuarded(m_chooseFontAction, [this] { m_appearance->chooseFont(); });
  connectGuarded(m_chooseBackgroundColourAction, [this] { m_appearance->chooseBackgroundColour(); });
  connectGuarded(m_toggleWordWrapAction, [this] { m_appearance->toggleWordWrap(); });
  // A mode that could not change (its setting could not be written) stays unmarked.
  connectGuarded(m_toggleNightModeAction, [this] {
    // Qt flips a checkable action before it sends triggered. With night mode off, a click makes
    // the mark true, this line returns it to false, and showLighting sets it to true once the
    // change is announced. If no change comes, the mark stays false. setChecked does not send
    // triggered, so the handler is not entered again.
    m_toggleNightModeAction->setChecked(m_appearance->isNightMode());
    m_appearance->toggleNightMode();
  });
  connectGuarded(m_toggleFullScreenAction, [this] {
    // Undoes Qt's own flip in the same way; enterFullScreen and leaveFullScreen set the mark as
    // their last step.
    m_toggleFullScreenAction->setChecked(isFullScreenOn());
    toggleFullScreen();
  });
  connectCommand(m_openLastFileAction, &MainWindow::openLastFile);
  connectCommand(m_openTextFileAction, &MainWindow::openTextFile);
  connectCommand(m_saveTextFileAction, &MainWindow::saveTextFile);
  connectCommand(m_saveTextFileAsAction, &MainWindow::saveTextFileAs);
  connectGuarded(m_toggleAutoScrollAction, [this] { m_autoScroll->toggle(); });
  connectCommand(m_showBookmarkedFilesAction, &MainWindow::showBookmarkedFiles);
  connectGuarded(m_selectAllTextAction, [this] { m_appearance->selectAllText(); });
  connectGuarded(m_toggleEditingAction, [this] { m_appearance->toggleEditing(); });
  connectCommand(m_findAction, &MainWindow::showFindBar);
  connectCommand(m_toggleContentsAction, &MainWindow::toggleContentsPanel);
  connectCommand(m_goToAction, &MainWindow::goTo);
  connectCommand(m_showHelpAction, &MainWindow::showHelp);
  connect(m_textMenu, &QMenu::aboutToShow, this, [this] { runGuarded([this] { openTextMenu(); }); });
  connect(m_encodingMenu, &QMenu::aboutToShow, this, [this] { runGuarded([this] { showDocumentEncoding(); }); });
  for (QAction* item : m_encodingGroup->actions()) {
    // Read once and captured by value, so each connection keeps the encoding of its own item.
    const auto encoding = static_cast<TextEncoding>(item->data().toInt());
    connect(item, &QAction::triggered, this,
            [this, encoding] { runGuarded([this, encoding] { reopenInEncoding(encoding); }); });
  }
  for (int seconds = 1; seconds <= 15; ++seconds) {
    // The seconds are captured by value; a reference to the loop variable would dangle by the time
    // the item is clicked.
    connectGuarded(m_scrollIntervalActions[static_cast<std::size_t>(seconds - 1)],
                   [this, seconds] { m_autoScroll->chooseInterval(seconds); });
  }
  // The menu and the bottom strip show what the appearance and the auto-scroll hold.
  connect(m_appearance, &Appearance::wordWrapChanged, m_toggleWordWrapAction, &QAction::setChecked);
  connect(m_appearance, &Appearance::editingChanged, m_toggleEditingAction, &QAction::setChecked);
  // Lighting has a slot of its own because the change has to reach several panels as well as the
  // menu mark.
  connect(m_appearance, &Appearance::lightingChanged, this, &MainWindow::showLighting);
  connect(m_contentsPanel, &ContentsPanel::currentChapterChanged, m_bottomStrip, &BottomStrip::showChapter);
  // The strip says where the reader is whenever the view or the text moves.
  connect(&m_textArea->changes(), &TextViewSignals::viewMoved, this, &MainWindow::showReadingPlace);
  connect(&m_textArea->changes(), &TextViewSignals::textChanged, this, &MainWindow::showReadingPlace);
  connect(m_autoScroll, &AutoScroll::runningChanged, m_bottomStrip, &BottomStrip::showAutoScrollRunning);
  // The signal must carry 1 to 15, since the value minus one indexes the array directly. Setting
  // the mark from code sends no triggered signal, so it does not call chooseInterval again.
  connect(m_autoScroll, &AutoScroll::intervalShown, this,
          [this](int seconds) { m_scrollIntervalActions[static_cast<std::size_t>(seconds - 1)]->setChecked(true); });
  connect(m_keepAwakeTimer, &QTimer::timeout, this, [this] { runGuarded([this] { keepSessionAwake(); }); });
  // The encoding menu works only for a document with a file; a close or a drop that
  // waited for the document runs once its work ends.
  connect(&m_document, &Document::pathChanged, this, [this] { showDocumentEncoding(); });
  connect(&m_document, &Document::workEnded, this, [this] { endDocumentWork(); });
}

// Creation of the main window.
void MainWindow::setUp() {
  // The bottom strip keeps its 17 pixels by layout.
  // Fixed start-up values.
  // Paths.
  m_state.programDir = workingDirectoryPath();
  // The three paths are fixed here from the working directory at start-up; changing that directory
  // later does not move them.
  m_state.bookmarksPath = m_state.programDir + "/Bookmarks.ini";
  m_state.encodingsPath = m_state.programDir + "/Encodings.ini";
  m_state.settingsPath = m_state.programDir + "/Scrivlet.ini";
  // Built from m_state, so it has to follow the path assignments. It is assigned into the existing
  // member because the bookmark panel was already given that object in buildLayout.
  m_bookmarkStore = bookmarkStore(m_state);
  // Hand-overs.
  m_pathHandedOverLast.clear();
  // Empty text area.
  m_textArea->setText({}, TextFileFormat{});
  // Settings.
  loadSettings();
  // Accept dropped files from now on.
  m_acceptsDrops = true;
  // Qt's own switch governs delivery to the window alone. Drags over the text surface and the
  // bookmark name come in through eventFilter, which calls the handlers directly, so they test
  // m_acceptsDrops too. Both are set last: an exception earlier in this method skips them.
  setAcceptDrops(true);
}

// Brings the night mode mark and the panels into line with the given lighting. The mark is set
// here, after the change is announced, and not by the click itself.
void MainWindow::showLighting(Lighting lighting) {
  m_toggleNightModeAction->setChecked(lighting == Lighting::Night);
  paintPanel(m_contentPanel, kPanelColour, lighting);
  paintPanel(m_textPanel, kPanelColour, lighting);
  m_bookmarkPanel->setLighting(lighting);
  m_contentsPanel->setLighting(lighting);
  m_findBar->setLighting(lighting);
  m_bottomStrip->setLighting(lighting);
}

// Текст: only opens its submenu.
void MainWindow::openTextMenu() {
}

// Destruction of the main window: dropped files are no longer accepted.
void MainWindow::stopAcceptingDrops() {
  // Clears the flag as well as Qt's switch, so a drag forwarded by eventFilter is turned down too.
  m_acceptsDrops = false;
  setAcceptDrops(false);
}

void MainWindow::showAtStart() {
  if (m_maximizeAtStart) {
    showMaximized();
    return;
  }
  // Placed before show(), so the window does not appear elsewhere and then jump. A maximized start
  // returns above and needs no position.
  centreOnScreen(*this);
  show();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Refusing is the starting value: if confirmClose fails before it gives a verdict, the window
  // stays open instead of closing over an unanswered question.
  CloseVerdict verdict = CloseVerdict::Refuse;
  runGuarded([this, &verdict] { verdict = confirmClose(); });
  event->setAccepted(verdict == CloseVerdict::Proceed);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Checks merely that the drag carries addresses. Whether they are local files is decided in
  // dropEvent.
  if (m_acceptsDrops && event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
  }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (m_acceptsDrops && event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QStringList files = droppedFiles(event->mimeData());
  if (!m_acceptsDrops || files.isEmpty()) {
    return;
  }
  // Accepted before the files are opened, so the answer to the drag does not depend on how the
  // opening goes.
  event->acceptProposedAction();
  runGuarded([this, &files] { openDroppedFiles(files); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The filters are installed while the window is being built, before the panel is.
  const QObject* bookmarkNameField = m_bookmarkPanel != nullptr ? m_bookmarkPanel->nameField() : nullptr;
  // Typing, focus and dragged plain text keep their normal effect in the bookmark name field; file
  // drags alone continue to the switch below.
  if (watched == bookmarkNameField && !isFileDrag(event)) {
    return QMainWindow::eventFilter(watched, event);
  }
  // The text surface has no such exception: its drag and drop events are all taken over below, so
  // dragged plain text is not inserted there.
  if (watched != &m_textArea->textSurface() && watched != bookmarkNameField) {
    return QMainWindow::eventFilter(watched, event);
  }
  // A drop on the text area or the bookmark name opens the file like a drop anywhere
  // else on the window, and never inserts the dropped file's address as text.
  switch (event->type()) {
  case QEvent::DragEnter:
    dragEnterEvent(static_cast<QDragEnterEvent*>(event));
    // Returning true stops the event before the watched widget sees it. Without this a line edit
    // would still insert the address after the window had handled the drop.
    return true;
  case QEvent::DragMove:
    dragMoveEvent(static_cast<QDragMoveEvent*>(event));
    return true;
  case QEvent::Drop:
    dropEvent(static_cast<QDropEvent*>(event));
    return true;
  default:
    return QMainWindow::eventFilter(watched, event);
  }
}

} // namespace scrivlet
