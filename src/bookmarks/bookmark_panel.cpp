#include "shell/tform1.h"

#include "platform/busy_cursor.h"
#include "platform/dialogs.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/qt_text.h"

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

IniFile bookmarkStore(const ProgramState& state) {
  return IniFile(state.BookmarksPath, SectionNames::AsFileNames);
}

QString turnOffWordWrapMessage() {
  return u"Выключите - Перенос по словам"_s;
}

QString fileGoneMessage() {
  return u"Этого файла уже нет"_s;
}

} // namespace

// Закладка
void TForm1::mm1Click() {
  // The splitter's handle goes and comes with the panel.
  if (!Panel3->isHidden()) {
    Panel3->hide();
    Memo1->setFocus();
    return;
  }
  Panel3->show();
  ListBox1->setFocus();
}

// Добавить закладку
void TForm1::Panel7Click() {
  // 1.
  if (Memo1->isWordWrapOn()) {
    ShowMessage(turnOffWordWrapMessage());
    return;
  }
  // 2.
  if (state.CurrentFile.empty()) {
    ShowMessage(u"Сохраните файл"_s);
    return;
  }
  // 3.
  if (!fileExists(state.CurrentFile)) {
    ShowMessage(fileGoneMessage());
    return;
  }
  // 4., 5.
  if (Memo1->isEmpty() || Memo1->lineCount() < 3) {
    return;
  }
  // 6. The name as typed, blanks included.
  const std::string name = cp1251FromQString(Edit1->text());
  if (name.empty()) {
    ShowMessage(u"Нет имени закладки"_s);
    return;
  }
  // 7. "end" is the reading position; any other spelling passes.
  if (name == "end") {
    ShowMessage(u"Смените имя закладки"_s);
    Edit1->clear();
    return;
  }
  // 8. A name already listed keeps its entry and the selection.
  if (findEntry(*ListBox1, name) == nullptr) {
    ListBox1->addItem(qStringFromCp1251(name));
    ListBox1->setCurrentRow(ListBox1->count() - 1);
  }
  // 9.
  Memo1->setFocus();
  // 10.
  const int line = Memo1->caretLine();
  // 11. An existing key gets the new line.
  bookmarkStore(state).writeInteger(state.CurrentFile, name, line);
}

// Открыть (bookmark), also F6
void TForm1::Panel5Click() {
  // 1.
  if (Memo1->isWordWrapOn()) {
    ShowMessage(turnOffWordWrapMessage());
    return;
  }
  // 2.
  const QListWidgetItem* selected = selectedItem(*ListBox1);
  if (selected == nullptr) {
    return;
  }
  // 3.
  if (!fileExists(state.CurrentFile)) {
    ShowMessage(fileGoneMessage());
    return;
  }
  // 4.
  const BusyCursor busyCursor;
  // 5.
  const std::string name = cp1251FromQString(selected->text());
  // 6. A bookmark the store no longer holds does nothing.
  const IniFile store = bookmarkStore(state);
  if (!store.sectionExists(state.CurrentFile) || !store.valueExists(state.CurrentFile, name)) {
    return;
  }
  // 7.
  const int line = store.readInteger(state.CurrentFile, name, -1);
  // 8.
  Memo1->setFocus();
  // 9. A line beyond the end of the text moves nothing. Moving the caret leaves the
  //    modified flag as it was: a clear flag stays clear.
  if (line >= 0 && line <= Memo1->lineCount() - 1) {
    Memo1->putCaretOnLine(line);
  }
  // 10. The busy cursor goes with the scope.
}

// Удалить (bookmark)
void TForm1::Panel6Click() {
  // 1.
  QListWidgetItem* selected = selectedItem(*ListBox1);
  if (selected == nullptr) {
    return;
  }
  // 2.
  const std::string name = cp1251FromQString(selected->text());
  delete ListBox1->takeItem(ListBox1->row(selected));
  ListBox1->clearSelection();
  ListBox1->setCurrentRow(-1);
  // 3. Neither word wrap nor the file matters; deleting "end" deletes the reading
  //    position.
  IniFile store = bookmarkStore(state);
  if (store.sectionExists(state.CurrentFile) && store.valueExists(state.CurrentFile, name)) {
    store.deleteKey(state.CurrentFile, name);
  }
}

} // namespace scrivlet
