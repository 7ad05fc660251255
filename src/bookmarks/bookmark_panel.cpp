#include "shell/main_window.h"

#include "bookmarks/bookmark_store.h"
#include "platform/busy_cursor.h"
#include "platform/dialogs.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/qt_text.h"
#include "stores/stored_files.h"

#include <QLineEdit>
#include <QListWidget>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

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

// Закладка
void MainWindow::toggleBookmarkPanel() {
  // The splitter's handle goes and comes with the panel.
  if (!m_bookmarkPanel->isHidden()) {
    m_bookmarkPanel->hide();
    m_textArea->widget().setFocus();
    return;
  }
  m_bookmarkPanel->show();
  m_bookmarkList->setFocus();
}

// Добавить закладку
void MainWindow::addBookmark() {
  if (m_textArea->isWordWrapOn()) {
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
  if (m_textArea->isEmpty() || m_textArea->lineCount() < 3) {
    return;
  }
  // The name as typed, blanks included.
  const std::string name = cp1251FromQString(m_bookmarkNameField->text());
  if (name.empty()) {
    ShowMessage(u"Нет имени закладки"_s);
    return;
  }
  // "end" is the reading position; any other spelling passes.
  if (name == kReadingPositionKey) {
    ShowMessage(u"Смените имя закладки"_s);
    m_bookmarkNameField->clear();
    return;
  }
  // A name already listed keeps its entry and the selection.
  if (findEntry(*m_bookmarkList, name) == nullptr) {
    m_bookmarkList->addItem(qStringFromCp1251(name));
    m_bookmarkList->setCurrentRow(m_bookmarkList->count() - 1);
  }
  m_textArea->widget().setFocus();
  const int line = m_textArea->caretLine();
  // An existing key gets the new line.
  bookmarkStore(state).writeInteger(m_document.path(), name, line);
}

// Открыть (bookmark), also F6
void MainWindow::openSelectedBookmark() {
  if (m_textArea->isWordWrapOn()) {
    ShowMessage(turnOffWordWrapMessage());
    return;
  }
  const QListWidgetItem* selected = selectedItem(*m_bookmarkList);
  if (selected == nullptr) {
    return;
  }
  if (!fileExists(m_document.path())) {
    ShowMessage(fileGoneMessage());
    return;
  }
  const BusyCursor busyCursor;
  const std::string name = cp1251FromQString(selected->text());
  // A bookmark the store no longer holds does nothing.
  const IniFile store = bookmarkStore(state);
  if (!store.sectionExists(m_document.path()) || !store.valueExists(m_document.path(), name)) {
    return;
  }
  const int line = store.readInteger(m_document.path(), name, -1);
  m_textArea->widget().setFocus();
  // A line beyond the end of the text moves nothing. Moving the caret leaves the
  // modified flag as it was: a clear flag stays clear.
  if (line >= 0 && line <= m_textArea->lineCount() - 1) {
    m_textArea->putCaretOnLine(line);
  }
  // The busy cursor goes with the scope.
}

// Удалить (bookmark)
void MainWindow::deleteSelectedBookmark() {
  QListWidgetItem* selected = selectedItem(*m_bookmarkList);
  if (selected == nullptr) {
    return;
  }
  const std::string name = cp1251FromQString(selected->text());
  delete m_bookmarkList->takeItem(m_bookmarkList->row(selected));
  m_bookmarkList->clearSelection();
  m_bookmarkList->setCurrentRow(-1);
  // Neither word wrap nor the file matters; deleting "end" deletes the reading
  // position.
  IniFile store = bookmarkStore(state);
  if (store.sectionExists(m_document.path()) && store.valueExists(m_document.path(), name)) {
    store.deleteKey(m_document.path(), name);
  }
}

} // namespace scrivlet
