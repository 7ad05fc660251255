#include "bookmarks/files_window.h"

#include "platform/dialogs.h"
#include "platform/file_names.h"
#include "platform/guard.h"
#include "platform/ini_file.h"
#include "platform/panel_button.h"
#include "platform/qt_text.h"
#include "platform/window_look.h"
#include "shell/tform1.h"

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

TForm3::TForm3(TForm1& owner) : QWidget(&owner, Qt::Window), m_owner(owner) {
  setObjectName(u"Form3"_s);
  setWindowTitle(u"Файлы с закладками"_s);
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(kDesignedWidth, kDesignedHeight);
  resize(kDesignedWidth, kDesignedHeight);
  QPalette windowPalette = palette();
  windowPalette.setColor(QPalette::Window, kWindowColour);
  setPalette(windowPalette);
  setAutoFillBackground(true);

  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(u"ListBox1"_s);
  ListBox1->setFont(msSansSerif(13));
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setSortingEnabled(false);
  ListBox1->setUniformItemSizes(true);
  ListBox1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ListBox1->installEventFilter(this);
  installEventFilter(this);

  auto makePanel = [this](const QString& name, const QString& caption, PressedLook look) {
    auto* panel = new PanelButton(caption, look, this);
    panel->setObjectName(name);
    panel->setFont(msSansSerif(13));
    panel->setColour(kButtonColour);
    return panel;
  };
  Panel3 = makePanel(u"Panel3"_s, u"Открыть"_s, PressedLook::OuterLowered);
  Panel3->setToolTip(u"Открыть файл - Enter"_s);
  Panel2 = makePanel(u"Panel2"_s, u"Удалить"_s, PressedLook::OuterLowered);
  Panel1 = makePanel(u"Panel1"_s, u"Закрыть"_s, PressedLook::None);
  Panel1->setToolTip(u"Закрыть список - End"_s);
  placeControls();

  connect(Panel3, &PanelButton::clicked, this, [this] { runGuarded([this] { Panel3Click(); }); });
  connect(Panel2, &PanelButton::clicked, this, [this] { runGuarded([this] { Panel2Click(); }); });
  connect(Panel1, &PanelButton::clicked, this, [this] { runGuarded([this] { Panel1Click(); }); });

  runGuarded([this] { FormCreate(); });
}

void TForm3::placeControls() {
  const int listWidth = width() - kListRightGap;
  const int listHeight = height() - kListBottomGap;
  ListBox1->setGeometry(0, 0, listWidth, listHeight);
  const int top = listHeight + kButtonGap;
  const int closeLeft = listWidth - kButtonWidth;
  Panel3->setGeometry(closeLeft - 2 * kButtonPitch, top, kButtonWidth, kButtonHeight);
  Panel2->setGeometry(closeLeft - kButtonPitch, top, kButtonWidth, kButtonHeight);
  Panel1->setGeometry(closeLeft, top, kButtonWidth, kButtonHeight);
}

// Creation.
void TForm3::FormCreate() {
  m_owner.state.FilesWindowOpen = true;
}

// Showing: the list is read once, here.
void TForm3::FormShow() {
  // 1. Text is measured with a 10-point font.
  QFont measuringFont = ListBox1->font();
  measuringFont.setPointSize(10);
  const QFontMetrics measure(measuringFont);
  const QFontMetrics drawn(ListBox1->font());
  // 2.
  const std::vector<std::string> sections = IniFile(m_owner.state.BookmarksPath, SectionNames::AsFileNames).sectionNames();
  ListBox1->clear();
  int widest = 0;
  for (const std::string& section : sections) {
    const QString text = qStringFromCp1251(section);
    auto* item = new QListWidgetItem(text, ListBox1);
    item->setData(kPathRole, QByteArray(section.data(), static_cast<qsizetype>(section.size())));
    // Where the system substitutes a wider face for the list's font, the drawn
    // width decides, so the end of every path can be scrolled into view.
    widest = std::max({widest, measure.horizontalAdvance(text), drawn.horizontalAdvance(text)});
  }
  // 3. The horizontal scroll extent: the widest entry and 10 pixels. Every entry
  //    gets that width, so the extent stays as it is when entries are deleted; an
  //    empty list has none.
  const QSize entrySize(widest + 10, kItemHeight);
  for (int row = 0; row < ListBox1->count(); ++row) {
    ListBox1->item(row)->setSizeHint(entrySize);
  }
  // 4.
  if (ListBox1->count() > 0) {
    ListBox1->setCurrentRow(0);
  }
  // 5.
  ListBox1->setFocus();
}

// Closing, however it happens (button, End, the close box, the main window).
void TForm3::FormClose() {
  m_owner.state.FilesWindowOpen = false;
  if (m_owner.Form3 == this) {
    m_owner.Form3 = nullptr;
  }
}

bool TForm3::FormShortCut(int key) {
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    Panel3Click();
    return true;
  case Qt::Key_End:
    Panel1Click();
    return true;
  default:
    return false;
  }
}

std::optional<std::string> TForm3::selectedPath() const {
  const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
  if (selected.isEmpty()) {
    return std::nullopt;
  }
  return selected.front()->data(kPathRole).toByteArray().toStdString();
}

// Открыть (also Enter)
void TForm3::Panel3Click() {
  if (m_owner.isDocumentBusy()) {
    return;
  }
  // 1.
  const std::optional<std::string> path = selectedPath();
  if (!path) {
    return;
  }
  // 2.
  ProgramState& state = m_owner.state;
  state.PendingPath = *path;
  // 3. The entry stays in the list and in the store.
  if (!fileExists(*path)) {
    ShowMessage(u"Этого файла нет"_s);
    return;
  }
  // 4.
  state.OpenPending = false;
  // 5.
  m_owner.OpenByExtension(*path);
  // 6. The main window comes to the front; this window stays open.
  m_owner.raise();
  m_owner.activateWindow();
}

// Удалить
void TForm3::Panel2Click() {
  // 1.
  const std::optional<std::string> path = selectedPath();
  if (!path) {
    return;
  }
  // 2. Should the store refuse, the entry stays in the list.
  IniFile(m_owner.state.BookmarksPath, SectionNames::AsFileNames).eraseSection(*path);
  // 3.
  delete ListBox1->takeItem(ListBox1->row(ListBox1->selectedItems().front()));
  ListBox1->clearSelection();
  ListBox1->setCurrentRow(-1);
}

// Закрыть (also End)
void TForm3::Panel1Click() {
  close();
}

void TForm3::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) {
    return; // restored from the task bar: not a new showing
  }
  centreOnScreen(*this);
  runGuarded([this] { FormShow(); });
}

void TForm3::closeEvent(QCloseEvent* event) {
  runGuarded([this] { FormClose(); });
  event->accept();
}

void TForm3::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeControls();
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((watched != ListBox1 && watched != this) || (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)) {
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
  runGuarded([this, key] { FormShortCut(key->key()); });
  key->accept();
  return true;
}

// Файлы с закладками
void TForm1::mm20Click() {
  if (state.FilesWindowOpen && Form3 != nullptr) {
    // Brought forward; its list is not read again.
    if (Form3->isMinimized()) {
      Form3->showNormal();
    }
    Form3->raise();
    Form3->activateWindow();
    return;
  }
  Form3 = new TForm3(*this);
  Form3->show();
  Form3->activateWindow();
}

} // namespace scrivlet
