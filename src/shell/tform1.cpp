/*
 * Builds the main window in code and routes its events to the command handlers. The constructor
 * lays out the widgets, creates the menu, connects the signals and only then sets the start-up
 * state and loads the settings, since each step uses objects made by the one before. Menu items,
 * buttons, timers, drops and closing all reach their handlers through runGuarded. Files dropped on
 * the text area or the bookmark name are redirected by an event filter to the same drop handler as
 * those dropped on the window itself.
 */
#include "shell/tform1.h"

#include "platform/document_text.h"
#include "platform/guard.h"
#include "platform/panel_button.h"
#include "platform/qt_text.h"
#include "platform/shape.h"
#include "platform/window_look.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

// The designed size is also the minimum size, and the splitter's first division is computed from
// it.
constexpr int kDesignedWidth = 715;
constexpr int kDesignedHeight = 400;
constexpr int kBottomStripHeight = 17;
constexpr int kBookmarkPanelWidth = 140;
const QColor kPanelColour(0, 232, 232);
const QColor kBottomStripColour(0, 92, 92);
const QColor kPanelButtonColour(0, 255, 255);

PanelButton* makePanelButton(const QString& name, const QString& caption, QWidget* parent) {
  auto* button = new PanelButton(caption, PressedLook::OuterLowered, parent);
  button->setObjectName(name);
  button->setColour(kPanelButtonColour);
  button->setFont(msSansSerif(13));
  return button;
}

/// Local files of a drag, as native names in the order the platform lists them.
QStringList droppedFiles(const QMimeData* mimeData) {
  // Keeps only addresses of local files: a drag of one file and one web link gives a single entry,
  // and a web link alone gives an empty list, which dropEvent declines.
  QStringList files;
  if (mimeData == nullptr) {
    return files;
  }
  for (const QUrl& url : mimeData->urls()) {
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
    // The cast holds for all three types, because Qt derives the drag-enter and drag-move events
    // from QDropEvent.
    return static_cast<const QDropEvent*>(event)->mimeData()->hasUrls();
  default:
    return false;
  }
}

/// The working directory as a program path with no trailing "/" (the root gives "").
std::string workingDirectoryPath() {
  std::string path = pathFromQStringOrThrow(QDir::currentPath());
  // Callers append "/name" to the result. "/home/notes" stays as it is, while "/" becomes "", so
  // that the settings path comes out as "/Scrivlet.ini" and not "//Scrivlet.ini".
  if (!path.empty() && path.back() == '/') {
    path.pop_back();
  }
  return path;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setObjectName(u"Form1"_s);
  setWindowTitle(u"Scrivlet"_s);
  setMinimumSize(kDesignedWidth, kDesignedHeight);
  resize(kDesignedWidth, kDesignedHeight);
  // The order matters: buildMenu and connectCommands need the widgets and actions to exist, and
  // FormCreate writes to the text area and loads settings, so it comes after all of them.
  buildLayout();
  buildMenu();
  connectCommands();
  installShortcutFilter();
  runGuarded([this] { FormCreate(); });
  runGuarded([this] { showDocumentEncoding(); });
}

TForm1::~TForm1() {
  // The child widgets are still alive here; Qt deletes them later, in the base class destructor.
  runGuarded([this] { FormDestroy(); });
}

void TForm1::buildLayout() {
  auto* client = new QWidget(this);
  auto* clientLayout = new QVBoxLayout(client);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  clientLayout->setSpacing(0);
  setCentralWidget(client);

  Panel1 = new QWidget(client);
  Panel1->setObjectName(u"Panel1"_s);
  paintBackground(Panel1, kPanelColour);
  auto* contentLayout = new QHBoxLayout(Panel1);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(Qt::Horizontal, Panel1);
  Splitter1->setObjectName(u"Splitter1"_s);
  // Dragging the handle can narrow a pane to its minimum width but cannot collapse it to nothing.
  Splitter1->setChildrenCollapsible(false);
  contentLayout->addWidget(Splitter1);

  // Needs Splitter1, which becomes the parent of Panel3, and must run before Panel3 is added to
  // the splitter below.
  buildBookmarkPanel();

  Panel4 = new QWidget(Splitter1);
  Panel4->setObjectName(u"Panel4"_s);
  paintBackground(Panel4, kPanelColour);
  auto* textLayout = new QVBoxLayout(Panel4);
  textLayout->setContentsMargins(0, 0, 0, 0);
  Memo1 = new Memo(Panel4);
  Memo1->setObjectName(u"Memo1"_s);
  Memo1->setFont(msSansSerif(13));
  Memo1->setAcceptDrops(false);
  // Drag events over a scroll area arrive at its viewport and not at the widget itself, so the
  // filter is installed there.
  Memo1->viewport()->installEventFilter(this);
  textLayout->addWidget(Memo1);

  // The order fixes the indices used next: 0 is the bookmark panel, 1 the text. Only index 1 is
  // given a stretch factor, so extra window width goes to the text.
  Splitter1->addWidget(Panel3);
  Splitter1->addWidget(Panel4);
  Splitter1->setStretchFactor(1, 1);
  // The two widths add up to the designed width: 140 + 575 = 715.
  Splitter1->setSizes({kBookmarkPanelWidth, kDesignedWidth - kBookmarkPanelWidth});
  Panel3->hide();

  auto* strip = new QWidget(client);
  strip->setObjectName(u"BottomStrip"_s);
  // The 17 pixels are exactly the 15-pixel Shape1 plus the strip's top and bottom margins of 1
  // each; a change to one of these needs the others changed too.
  strip->setFixedHeight(kBottomStripHeight);
  paintBackground(strip, kBottomStripColour);
  buildBottomStrip(strip);

  clientLayout->addWidget(Panel1, 1);
  clientLayout->addWidget(strip, 0);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(u"Timer1"_s);
  // 3000 ms agrees with the 3-second item checked in buildMenu and with ScrollSeconds in
  // FormCreate. This timer is only prepared here, not started.
  Timer1->setInterval(3000);
  Timer2 = new QTimer(this);
  Timer2->setObjectName(u"Timer2"_s);
  Timer2->setInterval(58000);
  // Started before its timeout is connected, which loses no tick: timeouts are delivered by the
  // event loop, and connectCommands runs within the same constructor.
  Timer2->start();
}

void TForm1::buildBookmarkPanel() {
  Panel3 = new QWidget(Splitter1);
  Panel3->setObjectName(u"Panel3"_s);
  // With collapsing switched off in the splitter, this is the narrowest the reader can drag the
  // panel.
  Panel3->setMinimumWidth(kBookmarkPanelWidth);
  paintBackground(Panel3, kPanelColour);
  auto* layout = new QVBoxLayout(Panel3);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Panel2 = new QWidget(Panel3);
  Panel2->setObjectName(u"Panel2"_s);
  paintBackground(Panel2, kPanelColour);
  auto* bar = new QHBoxLayout(Panel2);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);
  Panel5 = makePanelButton(u"Panel5"_s, u"Открыть"_s, Panel2);
  Panel5->setToolTip(u"Открыть закладку - F6"_s);
  Panel6 = makePanelButton(u"Panel6"_s, u"Удалить"_s, Panel2);
  Panel5->setFixedHeight(20);
  Panel6->setFixedHeight(20);
  bar->addWidget(Panel5);
  bar->addWidget(Panel6);

  ListBox1 = new QListWidget(Panel3);
  ListBox1->setObjectName(u"ListBox1"_s);
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  // Rows stay in the order they are inserted and are not rearranged by their text.
  ListBox1->setSortingEnabled(false);

  Edit1 = new QLineEdit(Panel3);
  Edit1->setObjectName(u"Edit1"_s);
  // A line edit takes the address of a dropped file as text; files go to the window.
  Edit1->installEventFilter(this);

  Panel7 = makePanelButton(u"Panel7"_s, u"Добавить закладку"_s, Panel3);
  Panel7->setFixedHeight(20);

  layout->addWidget(Panel2);
  // The list alone has a stretch factor, so it takes all spare height between the button bar and
  // the name field.
  layout->addWidget(ListBox1, 1);
  layout->addWidget(Edit1);
  layout->addWidget(Panel7);
}

void TForm1::buildBottomStrip(QWidget* strip) {
  auto* layout = new QHBoxLayout(strip);
  layout->setContentsMargins(3, 1, 4, 1);
  layout->setSpacing(0);

  auto makeLabel = [strip](const QString& name, const QString& text) {
    auto* label = new QLabel(text, strip);
    label->setObjectName(name);
    label->setFont(msSansSerif(11));
    QPalette palette = label->palette();
    // White stands out on the dark strip; the label's palette is a copy, so it has to be set back
    // on the label.
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
  };
  Label3 = makeLabel(u"Label3"_s, QString());
  m_encodingLabel = makeLabel(u"encodingLabel"_s, QString());
  m_encodingLabel->hide();
  Label4 = makeLabel(u"Label4"_s, u"ТЕКСТ СОХРАНЁН"_s);
  Label4->setCursor(Qt::PointingHandCursor);
  // QLabel has no clicked signal, so eventFilter watches for the mouse release on it.
  Label4->installEventFilter(this);
  Label4->hide();

  Shape1 = new Shape(Qt::red, strip);
  Shape1->setObjectName(u"Shape1"_s);
  Shape1->setFixedSize(15, 15);
  QSizePolicy keepPlace = Shape1->sizePolicy();
  // A hidden widget normally gives up its place in a layout. Keeping the space stops Label4 from
  // jumping right by 15 pixels whenever Shape1 is hidden.
  keepPlace.setRetainSizeWhenHidden(true);
  Shape1->setSizePolicy(keepPlace);
  Shape1->hide();

  // Label4's right end stays 43 pixels from the right edge: 4 + 15 + 24.
  layout->addWidget(Label3);
  layout->addSpacing(12);
  layout->addWidget(m_encodingLabel);
  // The stretch takes the free width, holding the first two labels at the left and Label4 with
  // Shape1 at the right.
  layout->addStretch(1);
  layout->addWidget(Label4);
  layout->addSpacing(24);
  layout->addWidget(Shape1);
}

void TForm1::buildMenu() {
  QMenuBar* bar = menuBar();
  // Every caption of the bar stays visible at the window's minimum width: Qt would
  // hide what does not fit behind an overflow button.
  bar->setStyleSheet(u"QMenuBar { spacing: 0px; } QMenuBar::item { padding: 2px 3px; }"_s);
  bar->setFont(msSansSerif(12));
  // Every action is made a child of the window, whichever menu shows it, so the window owns it and
  // the findChildren call at the end of this method reaches it.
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

  mm1 = command(u"mm1"_s, u"Закладка"_s, Qt::Key_F2);
  // Placed on the bar as a plain action, so one click runs the command without opening a menu.
  bar->addAction(mm1);

  mm2 = submenu(u"mm2"_s, u"Шифрование"_s);
  mm3 = command(u"mm3"_s, u"Код"_s);
  mm4 = command(u"mm4"_s, u"Открыть"_s);
  mm5 = command(u"mm5"_s, u"Сохранить"_s);
  mm6 = command(u"mm6"_s, u"Сохранить как"_s);
  mm2->addActions({mm3, mm4, mm5, mm6});

  mm7 = submenu(u"mm7"_s, u"Формат"_s);
  mm8 = command(u"mm8"_s, u"Шрифт"_s);
  mm9 = command(u"mm9"_s, u"Цвет"_s);
  mm10 = command(u"mm10"_s, u"Перенос по словам"_s, Qt::Key_F7);
  mm10->setCheckable(true);
  mm7->addActions({mm8, mm9, mm10});
  m_encodingMenu = mm7->addMenu(u"Кодировка"_s);
  m_encodingMenu->setObjectName(u"encodingMenu"_s);
  m_encodingGroup = new QActionGroup(this);
  // At most one encoding is checked at a time; checking another clears the previous mark.
  m_encodingGroup->setExclusive(true);
  for (const TextEncoding encoding : kTextEncodings) {
    QAction* item = command(u"encoding"_s + encodingCaption(encoding), encodingCaption(encoding));
    item->setCheckable(true);
    // The encoding travels with its item as an int, and connectCommands casts it back when it
    // connects the item.
    item->setData(static_cast<int>(encoding));
    m_encodingGroup->addAction(item);
    m_encodingMenu->addAction(item);
  }

  mm11 = submenu(u"mm11"_s, u"Текст"_s);
  mm21 = command(u"mm21"_s, u"Выделить текст"_s, QKeySequence(Qt::CTRL | Qt::Key_A));
  mm22 = command(u"mm22"_s, u"Редактировать текст"_s, QKeySequence(Qt::CTRL | Qt::Key_R));
  mm22->setCheckable(true);
  // Starts checked to match ReadOnlyMode, which FormCreate sets to false.
  mm22->setChecked(true);
  mm11->addActions({mm21, mm22});

  mm12 = command(u"mm12"_s, u"Последний файл"_s, Qt::Key_F3);
  bar->addAction(mm12);

  mm13 = submenu(u"mm13"_s, u"Файл"_s);
  mm14 = command(u"mm14"_s, u"Открыть"_s);
  mm15 = command(u"mm15"_s, u"Сохранить"_s);
  mm16 = command(u"mm16"_s, u"Сохранить как"_s);
  mm13->addActions({mm14, mm15, mm16});

  mm17 = submenu(u"mm17"_s, u"Авт. прокрутка"_s);
  mm18 = command(u"mm18"_s, u"Прокрутка"_s, Qt::Key_F4);
  mm17->addAction(mm18);
  mm19 = mm17->addMenu(u"Интервал"_s);
  mm19->setObjectName(u"mm19"_s);
  intervalGroup = new QActionGroup(this);
  intervalGroup->setExclusive(true);
  for (int seconds = 1; seconds <= 15; ++seconds) {
    // The 13-second item has no full stop, as it always had.
    const QString caption = seconds == 13 ? u"13 сек"_s : QString::number(seconds) + u" сек."_s;
    QAction* item = command(u"mm%1c"_s.arg(seconds), caption);
    item->setCheckable(true);
    // Agrees with the 3000 ms of Timer1 and with ScrollSeconds; the three defaults have to change
    // together.
    item->setChecked(seconds == 3);
    intervalGroup->addAction(item);
    mm19->addAction(item);
    // Items are stored from index 0: the 1-second item is at 0 and the 15-second item at 14, so
    // the array needs at least 15 places.
    intervalItems[static_cast<std::size_t>(seconds - 1)] = item;
  }

  mm20 = command(u"mm20"_s, u"Файлы с закладками"_s, Qt::Key_F5);
  bar->addAction(mm20);
  mm23 = command(u"mm23"_s, u"Справка"_s, Qt::Key_F1);
  bar->addAction(mm23);

  // Shortcuts act in every window of the program (the bookmarked-files window
  // included) but never while a modal window is shown.
  for (QAction* action : findChildren<QAction*>()) {
    // An action created after this loop would keep Qt's default, a shortcut that works only in its
    // own window.
    action->setShortcutContext(Qt::ApplicationShortcut);
  }
}

void TForm1::connectCommand(QAction* action, void (TForm1::*handler)()) {
  // Qt does not support exceptions leaving a slot, hence the guard around each handler. The
  // checked flag sent by triggered is dropped, so a handler of a checkable item gets no argument
  // telling its new state.
  connect(action, &QAction::triggered, this, [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); });
}

void TForm1::connectCommands() {
  connectCommand(mm1, &TForm1::mm1Click);
  connectCommand(mm3, &TForm1::mm3Click);
  connectCommand(mm4, &TForm1::mm4Click);
  connectCommand(mm5, &TForm1::mm5Click);
  connectCommand(mm6, &TForm1::mm6Click);
  connectCommand(mm8, &TForm1::mm8Click);
  connectCommand(mm9, &TForm1::mm9Click);
  connectCommand(mm10, &TForm1::mm10Click);
  connectCommand(mm12, &TForm1::mm12Click);
  connectCommand(mm14, &TForm1::mm14Click);
  connectCommand(mm15, &TForm1::mm15Click);
  connectCommand(mm16, &TForm1::mm16Click);
  connectCommand(mm18, &TForm1::mm18Click);
  connectCommand(mm20, &TForm1::mm20Click);
  connectCommand(mm21, &TForm1::mm21Click);
  connectCommand(mm22, &TForm1::mm22Click);
  connectCommand(mm23, &TForm1::mm23Click);
  // aboutToShow fires just before the menu appears, so changes made to its items by the handler
  // are visible at once.
  connect(mm11, &QMenu::aboutToShow, this, [this] { runGuarded([this] { mm11Click(); }); });
  connect(m_encodingMenu, &QMenu::aboutToShow, this, [this] { runGuarded([this] { showDocumentEncoding(); }); });
  for (QAction* item : m_encodingGroup->actions()) {
    const auto encoding = static_cast<TextEncoding>(item->data().toInt());
    // triggered comes from the user's choice and not from setChecked, so marking an item in code
    // does not reopen the document.
    connect(item, &QAction::triggered, this,
            [this, encoding] { runGuarded([this, encoding] { reopenInEncoding(encoding); }); });
  }
  for (int seconds = 1; seconds <= 15; ++seconds) {
    // The number is captured by value, so each item keeps its own; the index is one lower, 3
    // seconds being item 2.
    connect(intervalItems[static_cast<std::size_t>(seconds - 1)], &QAction::triggered, this,
            [this, seconds] { runGuarded([this, seconds] { intervalItemClick(seconds); }); });
  }
  connect(Panel5, &PanelButton::clicked, this, [this] { runGuarded([this] { Panel5Click(); }); });
  connect(Panel6, &PanelButton::clicked, this, [this] { runGuarded([this] { Panel6Click(); }); });
  connect(Panel7, &PanelButton::clicked, this, [this] { runGuarded([this] { Panel7Click(); }); });
  connect(Timer1, &QTimer::timeout, this, [this] { runGuarded([this] { Timer1Timer(); }); });
  connect(Timer2, &QTimer::timeout, this, [this] { runGuarded([this] { Timer2Timer(); }); });
}

// Creation of the main window.
void TForm1::FormCreate() {
  // 1. The bottom strip keeps its 17 pixels by layout.
  // 2. Fixed start-up values.
  state.KeyMissing = true;
  state.FilesWindowOpen = false;
  state.CurrentFile.clear();
  // Set before loadSettings runs below, so that these defaults cannot overwrite what it sets.
  state.ScrollSeconds = 3;
  state.IsEncrypted = false;
  state.ReadOnlyMode = false;
  // 3. Paths.
  state.ProgramDir = workingDirectoryPath();
  // ProgramDir carries no trailing slash, so the file names are appended with their own.
  state.BookmarksPath = state.ProgramDir + "/Bookmarks.ini";
  state.SettingsPath = state.ProgramDir + "/Scrivlet.ini";
  // 4. Hand-overs.
  state.PendingPath.clear();
  state.OpenPending = false;
  state.CloseAnswer = CloseReply::None;
  // 5. Empty text area.
  Memo1->setText({});
  // 6. Settings.
  loadSettings();
  // 7. Accept dropped files from now on.
  m_acceptsDrops = true;
  // Last on purpose: no drop is taken until the paths and settings are in place. The flag is
  // needed beside Qt's own switch because eventFilter calls the drag handlers directly for events
  // that child widgets receive.
  setAcceptDrops(true);
}

// Destruction of the main window: dropped files are no longer accepted.
void TForm1::FormDestroy() {
  // Clearing the flag also stops drops redirected from the text area and the bookmark name, which
  // setAcceptDrops on the window does not govern.
  m_acceptsDrops = false;
  setAcceptDrops(false);
}

void TForm1::showAtStart() {
  if (m_maximizeAtStart) {
    showMaximized();
    return;
  }
  // Centred before it is shown, so the window does not appear in one place and then move. A
  // maximised window needs no position.
  centreOnScreen(*this);
  show();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Refusal is the starting answer: if FormClose ends without giving a verdict, the assignment
  // does not happen and the window stays open.
  CloseVerdict verdict = CloseVerdict::Refuse;
  runGuarded([this, &verdict] { verdict = FormClose(); });
  event->setAccepted(verdict == CloseVerdict::Proceed);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  // While the drag hovers, any address is enough; dropEvent makes the stricter test for local
  // files.
  if (m_acceptsDrops && event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
  }
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  if (m_acceptsDrops && event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
  }
}

void TForm1::dropEvent(QDropEvent* event) {
  const QStringList files = droppedFiles(event->mimeData());
  // A drop holding only web links is left unaccepted and opens nothing.
  if (!m_acceptsDrops || files.isEmpty()) {
    return;
  }
  event->acceptProposedAction();
  runGuarded([this, &files] { WMDropFiles(files); });
}

// Serves the three objects this window installs itself on: Label4, Edit1 and the viewport of
// Memo1. Returning true keeps the event from the watched control, while the base call lets it
// carry on as usual.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label4 && event->type() == QEvent::MouseButtonRelease) {
    runGuarded([this] { Label4Click(); });
    return true;
  }
  // Must stay ahead of the Memo1 test below. Edit1 gets its filter in buildBookmarkPanel, before
  // Memo1 is created, so ordinary events arriving in between have to be answered without touching
  // Memo1.
  if (watched == Edit1 && !isFileDrag(event)) {
    return QMainWindow::eventFilter(watched, event);
  }
  if (watched != Memo1->viewport() && watched != Edit1) {
    return QMainWindow::eventFilter(watched, event);
  }
  // A drop on the text area or the bookmark name opens the file like a drop anywhere
  // else on the window, and never inserts the dropped file's address as text.
  switch (event->type()) {
  // From here the event belongs to the text area or is a drag with addresses over Edit1. For the
  // text area every drag is taken over, even one of plain text, which the handlers then do not
  // accept; Edit1 still receives plain text drags itself.
  case QEvent::DragEnter:
    dragEnterEvent(static_cast<QDragEnterEvent*>(event));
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
