#include "bookmarks/bookmark_panel.h"

#include "bookmarks/bookmark_store.h"
#include "documents/document.h"
#include "platform/busy_cursor.h"
#include "platform/dialogs.h"
#include "platform/file_names.h"
#include "platform/guard.h"
#include "platform/panel_button.h"
#include "platform/qt_text.h"
#include "platform/text_view.h"
#include "platform/window_look.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

constexpr int kPanelWidth = 140;
constexpr int kButtonHeight = 20;
const QColor kPanelColour(0, 232, 232);
const QColor kButtonColour(0, 255, 255);

PanelButton* makeButton(const QString& name, const QString& caption, QWidget* parent) {
  auto* button = new PanelButton(caption, PressedLook::OuterLowered, parent);
  button->setObjectName(name);
  button->setColour(kButtonColour);
  button->setFont(msSansSerif(13));
  button->setFixedHeight(kButtonHeight);
  return button;
}

/// The selected entry of a list, or nullptr when none is selected.
QListWidgetItem* selectedItem(const QListWidget& list) {
  const QList<QListWidgetItem*> selected = list.selectedItems();
  return selected.isEmpty() ? nullptr : selected.front();
}

/// The first entry equal to name byte for byte, or nothing.
QListWidgetItem* findEntry(const QListWidget& list, const std::string& name) {
  for (int row = 0; row < list.count(); ++row) {
    QListWidgetItem* item = list.item(row);
    if (cp1251FromQString(item->text()) == name) {
      return item;
    }
  }
  return nullptr;
}

QString turnOffWordWrapMessage() {
  return u"Выключите - Перенос по словам"_s;
}

QString fileGoneMessage() {
  return u"Этого файла уже нет"_s;
}

} // namespace

BookmarkPanel::BookmarkPanel(BookmarkStore& store, const Document& document, TextView& textArea, QWidget* parent)
    : QWidget(parent), m_store(store), m_document(document), m_textArea(textArea) {
  setObjectName(u"bookmarkPanel"_s);
  setMinimumWidth(kPanelWidth);
  paintBackground(this, kPanelColour);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  m_buttonBar = new QWidget(this);
  m_buttonBar->setObjectName(u"bookmarkButtonBar"_s);
  paintBackground(m_buttonBar, kPanelColour);
  auto* bar = new QHBoxLayout(m_buttonBar);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);
  m_openButton = makeButton(u"openBookmarkButton"_s, u"Открыть"_s, m_buttonBar);
  m_openButton->setToolTip(u"Открыть закладку - F6"_s);
  m_deleteButton = makeButton(u"deleteBookmarkButton"_s, u"Удалить"_s, m_buttonBar);
  bar->addWidget(m_openButton);
  bar->addWidget(m_deleteButton);

  m_list = new QListWidget(this);
  m_list->setObjectName(u"bookmarkList"_s);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setSortingEnabled(false);

  m_nameField = new QLineEdit(this);
  m_nameField->setObjectName(u"bookmarkNameField"_s);

  m_addButton = makeButton(u"addBookmarkButton"_s, u"Добавить закладку"_s, this);

  layout->addWidget(m_buttonBar);
  layout->addWidget(m_list, 1);
  layout->addWidget(m_nameField);
  layout->addWidget(m_addButton);

  connect(m_openButton, &PanelButton::clicked, this, [this] { runGuarded([this] { openSelectedBookmark(); }); });
  connect(m_deleteButton, &PanelButton::clicked, this, [this] { runGuarded([this] { deleteSelectedBookmark(); }); });
  connect(m_addButton, &PanelButton::clicked, this, [this] { runGuarded([this] { addBookmark(); }); });
}

void BookmarkPanel::setLighting(Lighting lighting) {
  paintPanel(this, kPanelColour, lighting);
  paintPanel(m_buttonBar, kPanelColour, lighting);
  const QColor buttonColour = lighting == Lighting::Night ? nightButtonColour() : kButtonColour;
  for (PanelButton* button : {m_openButton, m_deleteButton, m_addButton}) {
    button->setColour(buttonColour);
  }
  paintField(m_list, lighting);
  paintField(m_nameField, lighting);
}

// Добавить закладку
void BookmarkPanel::addBookmark() {
  if (m_textArea.isWordWrapOn()) {
    ShowMessage(turnOffWordWrapMessage());
    return;
  }
  if (m_document.path().empty()) {
    ShowMessage(u"Сохраните файл"_s);
    return;
  }
  if (!fileExists(m_document.path())) {
    ShowMessage(fileGoneMessage());
    return;
  }
  if (m_textArea.isEmpty() || m_textArea.lineCount() < 3) {
    return;
  }
  // The name as typed, blanks included.
  const std::string name = cp1251FromQString(m_nameField->text());
  if (name.empty()) {
    ShowMessage(u"Нет имени закладки"_s);
    return;
  }
  // "end" is the reading position; any other spelling passes.
  if (name == kReadingPositionKey) {
    ShowMessage(u"Смените имя закладки"_s);
    m_nameField->clear();
    return;
  }
  // A name already listed keeps its entry and the selection.
  if (findEntry(*m_list, name) == nullptr) {
    m_list->addItem(qStringFromCp1251(name));
    m_list->setCurrentRow(m_list->count() - 1);
  }
  m_textArea.widget().setFocus();
  // An existing key gets the new line.
  m_store.writeBookmarkLine(m_document.path(), name, m_textArea.caretLine());
}

// Открыть (bookmark), also F6
void BookmarkPanel::openSelectedBookmark() {
  if (m_textArea.isWordWrapOn()) {
    ShowMessage(turnOffWordWrapMessage());
    return;
  }
  const QListWidgetItem* selected = selectedItem(*m_list);
  if (selected == nullptr) {
    return;
  }
  if (!fileExists(m_document.path())) {
    ShowMessage(fileGoneMessage());
    return;
  }
  const BusyCursor busyCursor;
  // A bookmark the store no longer holds does nothing.
  const std::optional<int> line = m_store.bookmarkLine(m_document.path(), cp1251FromQString(selected->text()));
  if (!line) {
    return;
  }
  m_textArea.widget().setFocus();
  // A line beyond the end of the text moves nothing. Moving the caret leaves the
  // modified flag as it was: a clear flag stays clear.
  if (*line >= 0 && *line <= m_textArea.lineCount() - 1) {
    m_textArea.putCaretOnLine(*line);
  }
  // The busy cursor goes with the scope.
}

// Удалить (bookmark)
void BookmarkPanel::deleteSelectedBookmark() {
  QListWidgetItem* selected = selectedItem(*m_list);
  if (selected == nullptr) {
    return;
  }
  const std::string name = cp1251FromQString(selected->text());
  delete m_list->takeItem(m_list->row(selected));
  m_list->clearSelection();
  m_list->setCurrentRow(-1);
  // Neither word wrap nor the file matters; deleting "end" deletes the reading
  // position.
  m_store.deleteBookmark(m_document.path(), name);
}

void BookmarkPanel::saveReadingPosition() {
  // Lines count only with word wrap off.
  if (m_textArea.isWordWrapOn()) {
    return;
  }
  if (m_document.path().empty()) {
    return;
  }
  if (m_textArea.isEmpty()) {
    return;
  }
  m_store.writeReadingPosition(m_document.path(), m_textArea.caretLine());
}

void BookmarkPanel::loadFileBookmarks(FillWhenWrapped fillWhenWrapped) {
  m_list->clear();
  if (fillWhenWrapped == FillWhenWrapped::No && m_textArea.isWordWrapOn()) {
    return;
  }
  if (!m_store.hasDocument(m_document.path())) {
    return;
  }
  // Every key, the reading position "end" included, in file order.
  for (const std::string& name : m_store.bookmarkNames(m_document.path())) {
    m_list->addItem(qStringFromCp1251(name));
  }
  m_list->setCurrentRow(-1);
  if (m_textArea.isWordWrapOn()) {
    return;
  }
  // A value that is not a whole number reads as -1, which is no line.
  const std::optional<int> line = m_store.readingPosition(m_document.path());
  if (!line) {
    return;
  }
  // Only a line of the text; a last empty line does not count. While the text
  // is still loading, a line yet to come is restored when it arrives.
  if (!m_textArea.holdsLine(*line)) {
    if (m_textArea.isLoading() && *line >= 0) {
      m_readingPositionToCome = *line;
    }
    return;
  }
  putCaretOnReadingPosition(*line);
}

void BookmarkPanel::clearBookmarks() {
  m_list->clear();
  m_nameField->clear();
}

void BookmarkPanel::clearList() {
  m_list->clear();
}

void BookmarkPanel::restoreArrivedReadingPosition() {
  if (!m_readingPositionToCome) {
    return;
  }
  // Lines count only with word wrap off, which the reader may have turned on.
  if (m_textArea.isWordWrapOn()) {
    m_readingPositionToCome.reset();
    return;
  }
  if (!m_textArea.holdsLine(*m_readingPositionToCome)) {
    return;
  }
  putCaretOnReadingPosition(*m_readingPositionToCome);
  m_readingPositionToCome.reset();
}

void BookmarkPanel::putCaretOnReadingPosition(int line) {
  m_textArea.widget().setFocus();
  m_textArea.putCaretOnLine(line);
  m_textArea.setModified(false);
}

} // namespace scrivlet
