#include "bookmarks/files_window.h"

#include "platform/dialogs.h"
#include "platform/file_names.h"
#include "platform/guard.h"
#include "platform/ini_file.h"
#include "platform/panel_button.h"
#include "platform/qt_text.h"
#include "platform/window_look.h"
#include "shell/main_window.h"
#include "stores/stored_files.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>

#include <algorithm>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

constexpr int kDesignedWidth = 600;
constexpr int kDesignedHeight = 400;
// The list leaves 8 pixels at the right and 71 at the bottom (592 × 329 at first);
// the buttons stand 6 pixels under it, 112 pixels apart, the last one flush with
// the list's right edge.
constexpr int kListRightGap = 8;
constexpr int kListBottomGap = 71;
constexpr int kButtonGap = 6;
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 25;
constexpr int kButtonPitch = 112;
constexpr int kItemHeight = 16;
const QColor kWindowColour(0, 232, 232);
const QColor kButtonColour(0, 255, 255); // aqua

/// The path stored with every list entry, as the store spells it (1251 bytes).
constexpr int kPathRole = Qt::UserRole;

/// Enter (either key) and End, whatever the modifier keys.
bool isWindowKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_End;
}

} // namespace

BookmarkedFilesWindow::BookmarkedFilesWindow(MainWindow& owner) : QWidget(&owner, Qt::Window), m_owner(owner) {
  setObjectName(u"BookmarkedFilesWindow"_s);
  setWindowTitle(u"Файлы с закладками"_s);
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(kDesignedWidth, kDesignedHeight);
  resize(kDesignedWidth, kDesignedHeight);
  QPalette windowPalette = palette();
  windowPalette.setColor(QPalette::Window, kWindowColour);
  setPalette(windowPalette);
  setAutoFillBackground(true);

  m_fileList = new QListWidget(this);
  m_fileList->setObjectName(u"fileList"_s);
  m_fileList->setFont(msSansSerif(13));
  m_fileList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_fileList->setSortingEnabled(false);
  m_fileList->setUniformItemSizes(true);
  m_fileList->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_fileList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_fileList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_fileList->installEventFilter(this);
  installEventFilter(this);

  auto makePanel = [this](const QString& name, const QString& caption, PressedLook look) {
    auto* panel = new PanelButton(caption, look, this);
    panel->setObjectName(name);
    panel->setFont(msSansSerif(13));
    panel->setColour(kButtonColour);
    return panel;
  };
  m_openFileButton = makePanel(u"openFileButton"_s, u"Открыть"_s, PressedLook::OuterLowered);
  m_openFileButton->setToolTip(u"Открыть файл - Enter"_s);
  m_forgetFileButton = makePanel(u"forgetFileButton"_s, u"Удалить"_s, PressedLook::OuterLowered);
  m_closeButton = makePanel(u"closeButton"_s, u"Закрыть"_s, PressedLook::None);
  m_closeButton->setToolTip(u"Закрыть список - End"_s);
  placeControls();

  connect(m_openFileButton, &PanelButton::clicked, this, [this] { runGuarded([this] { openSelectedFile(); }); });
  connect(m_forgetFileButton, &PanelButton::clicked, this, [this] { runGuarded([this] { forgetSelectedFile(); }); });
  connect(m_closeButton, &PanelButton::clicked, this, [this] { runGuarded([this] { closeWindow(); }); });

  runGuarded([this] { markOpen(); });
}

void BookmarkedFilesWindow::placeControls() {
  const int listWidth = width() - kListRightGap;
  const int listHeight = height() - kListBottomGap;
  m_fileList->setGeometry(0, 0, listWidth, listHeight);
  const int top = listHeight + kButtonGap;
  const int closeLeft = listWidth - kButtonWidth;
  m_openFileButton->setGeometry(closeLeft - 2 * kButtonPitch, top, kButtonWidth, kButtonHeight);
  m_forgetFileButton->setGeometry(closeLeft - kButtonPitch, top, kButtonWidth, kButtonHeight);
  m_closeButton->setGeometry(closeLeft, top, kButtonWidth, kButtonHeight);
}

// Creation.
void BookmarkedFilesWindow::markOpen() {
  m_owner.state.filesWindowOpen = true;
}

// Showing: the list is read once, here.
void BookmarkedFilesWindow::fillList() {
  // Text is measured with a 10-point font.
  QFont measuringFont = m_fileList->font();
  measuringFont.setPointSize(10);
  const QFontMetrics measure(measuringFont);
  const QFontMetrics drawn(m_fileList->font());
  const std::vector<std::string> sections = bookmarkStore(m_owner.state).sectionNames();
  m_fileList->clear();
  int widest = 0;
  for (const std::string& section : sections) {
    const QString text = qStringFromCp1251(section);
    auto* item = new QListWidgetItem(text, m_fileList);
    item->setData(kPathRole, QByteArray(section.data(), static_cast<qsizetype>(section.size())));
    // Where the system substitutes a wider face for the list's font, the drawn
    // width decides, so the end of every path can be scrolled into view.
    widest = std::max({widest, measure.horizontalAdvance(text), drawn.horizontalAdvance(text)});
  }
  // The horizontal scroll extent: the widest entry and 10 pixels. Every entry
  // gets that width, so the extent stays as it is when entries are deleted; an
  // empty list has none.
  const QSize entrySize(widest + 10, kItemHeight);
  for (int row = 0; row < m_fileList->count(); ++row) {
    m_fileList->item(row)->setSizeHint(entrySize);
  }
  if (m_fileList->count() > 0) {
    m_fileList->setCurrentRow(0);
  }
  m_fileList->setFocus();
}

// Closing, however it happens (button, End, the close box, the main window).
void BookmarkedFilesWindow::markClosed() {
  m_owner.state.filesWindowOpen = false;
  if (m_owner.m_bookmarkedFilesWindow == this) {
    m_owner.m_bookmarkedFilesWindow = nullptr;
  }
}

bool BookmarkedFilesWindow::handleShortcut(int key) {
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    openSelectedFile();
    return true;
  case Qt::Key_End:
    closeWindow();
    return true;
  default:
    return false;
  }
}

std::optional<std::string> BookmarkedFilesWindow::selectedPath() const {
  const QList<QListWidgetItem*> selected = m_fileList->selectedItems();
  if (selected.isEmpty()) {
    return std::nullopt;
  }
  return selected.front()->data(kPathRole).toByteArray().toStdString();
}

// Открыть (also Enter)
void BookmarkedFilesWindow::openSelectedFile() {
  if (m_owner.isDocumentBusy()) {
    return;
  }
  const std::optional<std::string> path = selectedPath();
  if (!path) {
    return;
  }
  // Handed over even when it opens nothing: Последний файл may fall back to it.
  m_owner.rememberPathHandedOver(*path);
  // The entry stays in the list and in the store.
  if (!fileExists(*path)) {
    ShowMessage(u"Этого файла нет"_s);
    return;
  }
  m_owner.openByExtension(*path);
  // The main window comes to the front; this window stays open.
  m_owner.raise();
  m_owner.activateWindow();
}

// Удалить
void BookmarkedFilesWindow::forgetSelectedFile() {
  const std::optional<std::string> path = selectedPath();
  if (!path) {
    return;
  }
  // Should the store refuse, the entry stays in the list.
  bookmarkStore(m_owner.state).eraseSection(*path);
  delete m_fileList->takeItem(m_fileList->row(m_fileList->selectedItems().front()));
  m_fileList->clearSelection();
  m_fileList->setCurrentRow(-1);
}

// Закрыть (also End)
void BookmarkedFilesWindow::closeWindow() {
  close();
}

void BookmarkedFilesWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) {
    return; // restored from the task bar: not a new showing
  }
  centreOnScreen(*this);
  runGuarded([this] { fillList(); });
}

void BookmarkedFilesWindow::closeEvent(QCloseEvent* event) {
  runGuarded([this] { markClosed(); });
  event->accept();
}

void BookmarkedFilesWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeControls();
}

bool BookmarkedFilesWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((watched != m_fileList && watched != this) || (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)) {
    return QWidget::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  if (!isWindowKey(key->key())) {
    return false;
  }
  if (type == QEvent::ShortcutOverride) {
    // Claimed so that no shortcut takes Enter or End; the key press follows.
    key->accept();
    return true;
  }
  runGuarded([this, key] { handleShortcut(key->key()); });
  key->accept();
  return true;
}

// Файлы с закладками
void MainWindow::showBookmarkedFiles() {
  if (state.filesWindowOpen && m_bookmarkedFilesWindow != nullptr) {
    // Brought forward; its list is not read again.
    if (m_bookmarkedFilesWindow->isMinimized()) {
      m_bookmarkedFilesWindow->showNormal();
    }
    m_bookmarkedFilesWindow->raise();
    m_bookmarkedFilesWindow->activateWindow();
    return;
  }
  m_bookmarkedFilesWindow = new BookmarkedFilesWindow(*this);
  m_bookmarkedFilesWindow->show();
  m_bookmarkedFilesWindow->activateWindow();
}

} // namespace scrivlet
