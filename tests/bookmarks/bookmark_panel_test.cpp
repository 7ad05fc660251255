// The bookmark panel of the main window: show and hide, Add with its tests in
// order, Open, Delete, on a real window with real documents on disk.

#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/panel_button.h"
#include "platform/qt_text.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

// The refusals as the user reads them, in order: word wrap is on, the text has no file yet, the
// file is gone, the name is empty, the name is the reserved "end". The tests compare them word for
// word.
const std::string kTurnOffWordWrap = "Выключите - Перенос по словам";
const std::string kSaveTheFile = "Сохраните файл";
const std::string kFileGone = "Этого файла уже нет";
const std::string kNoName = "Нет имени закладки";
const std::string kChangeTheName = "Смените имя закладки";

// Six lines, counted from 0, are enough for Add, which ignores texts of fewer than three.
constexpr std::string_view kSixLines = "zero\r\none\r\ntwo\r\nthree\r\nfour\r\nfive";

// The entries from top to bottom, so a comparison checks their order as well as their names.
QStringList listed(const QListWidget* list) {
  QStringList names;
  for (int row = 0; row < list->count(); ++row) {
    names << list->item(row)->text();
  }
  return names;
}

// Inside this namespace the name means the fixture and hides the panel's class, so the tests reach
// the panel through form().
class BookmarkPanel : public MainWindowTest {
protected:
  /// The window shown and active, with the bookmark panel open.
  void SetUp() override {
    // The window has to be active, or the tests that look at the focus widget would fail. The
    // panel starts hidden and the action toggles it; the assertion catches a start with the panel
    // already open.
    showAndActivate();
    partOf<QAction>(form(), u"toggleBookmarkPanelAction")->trigger();
    ASSERT_FALSE(form().bookmarkPanel().isHidden());
  }

  // Sections are document paths, hence the comparison as file names. Keys in them are bookmark
  // names.
  IniFile store() { return IniFile(workDir.file("Bookmarks.ini"), SectionNames::AsFileNames); }

  /// A document on disk opened as a drop opens it.
  std::string openDocument(const std::string& name, std::string_view text) {
    // The file is written anew on each call, so a test can open the same name twice. The returned
    // path is also the document's section in the store.
    const std::string path = workDir.file(name);
    writeBytes(path, std::string(text));
    form().openTextFile(path);
    EXPECT_EQ(form().document().path(), path);
    return path;
  }

  void click(PanelButton* panel) { QTest::mouseClick(panel, Qt::LeftButton); }

  /// Types a name into the name field and clicks "Добавить закладку" with the caret
  /// on line.
  void add(const QString& name, int line) {
    // Add stores the line the caret is on, so the caret has to be placed before the click.
    textAreaOf(form())->putCaretOnLine(line);
    form().bookmarkPanel().nameField()->setText(name);
    click(form().bookmarkPanel().addButton());
  }

  void select(const QString& name) {
    // An exact match keeps "a" and "A" apart. A failed assertion leaves this helper alone; the
    // calling test runs on.
    const auto found = form().bookmarkPanel().list()->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    form().bookmarkPanel().list()->setCurrentItem(found.front());
  }

  int caretLine() { return textAreaOf(form())->caretLine(); }
};

TEST_F(BookmarkPanel, F2HidesAndShowsThePanelMovingTheFocus) {
  EXPECT_EQ(QApplication::focusWidget(), form().bookmarkPanel().list());
  // The key goes first to the list and then to the text, the two widgets that hold the focus in
  // turn, so it has to work from both.
  QTest::keyClick(form().bookmarkPanel().list(), Qt::Key_F2);
  EXPECT_TRUE(form().bookmarkPanel().isHidden());
  // Handle 1 is the one between the first and the second widget; Qt keeps handle 0 hidden.
  EXPECT_FALSE(partOf<QSplitter>(form(), u"splitter")->handle(1)->isVisible()) << "the splitter goes with the panel";
  EXPECT_EQ(QApplication::focusWidget(), textAreaOf(form()));
  QTest::keyClick(textAreaOf(form()), Qt::Key_F2);
  EXPECT_FALSE(form().bookmarkPanel().isHidden());
  EXPECT_EQ(QApplication::focusWidget(), form().bookmarkPanel().list());
}

TEST_F(BookmarkPanel, AddStoresTheCaretLineAndSelectsTheNewEntry) {
  const std::string path = openDocument("book.txt", kSixLines);
  add(u"Глава"_s, 2);
  add(u"Эпилог"_s, 4);
  EXPECT_EQ(listed(form().bookmarkPanel().list()), (QStringList{u"Глава"_s, u"Эпилог"_s}));
  // Row 1 is the entry just added, so the selection has moved on from the first.
  EXPECT_EQ(form().bookmarkPanel().list()->currentRow(), 1);
  EXPECT_TRUE(form().bookmarkPanel().list()->currentItem()->isSelected());
  EXPECT_EQ(form().bookmarkPanel().nameField()->text(), u"Эпилог"_s) << "the name stays after a successful Add";
  EXPECT_EQ(QApplication::focusWidget(), textAreaOf(form()));
  // The default of -1 is no line, so a missing key cannot pass for a stored one.
  EXPECT_EQ(store().readInteger(path, cp1251FromQString(u"Глава"_s), -1), 2);
  EXPECT_EQ(store().readInteger(path, cp1251FromQString(u"Эпилог"_s), -1), 4);
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(BookmarkPanel, AddWithANameAlreadyListedMovesIt) {
  const std::string path = openDocument("book.txt", kSixLines);
  add(u"mark"_s, 1);
  add(u"other"_s, 2);
  // Another entry is selected first, to show that adding a listed name does not pull the selection
  // to it.
  select(u"other"_s);
  add(u"mark"_s, 5);
  EXPECT_EQ(listed(form().bookmarkPanel().list()), (QStringList{u"mark"_s, u"other"_s}));
  EXPECT_EQ(form().bookmarkPanel().list()->currentRow(), 1) << "the list and its selection stay as they are";
  EXPECT_EQ(store().readInteger(path, "mark", -1), 5);
  EXPECT_EQ(store().keyNames(path), (std::vector<std::string>{"mark", "other"}));
}

TEST_F(BookmarkPanel, EndIsRefusedButEndWithACapitalIsTheReadingPosition) {
  const std::string path = openDocument("book.txt", kSixLines);
  // The refusal empties the name field and comes before any write, so the store file is not even
  // created.
  add(u"end"_s, 3);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kChangeTheName});
  EXPECT_TRUE(form().bookmarkPanel().nameField()->text().isEmpty());
  EXPECT_EQ(form().bookmarkPanel().list()->count(), 0);
  EXPECT_FALSE(fileExists(workDir.file("Bookmarks.ini")));

  // "End" is accepted; in the store it is the reading position's key.
  add(u"End"_s, 3);
  EXPECT_EQ(listed(form().bookmarkPanel().list()), QStringList{u"End"_s});
  // The panel compares with the reserved name by letter case, the store does not, so "End" lands
  // on the key "end".
  EXPECT_EQ(store().readInteger(path, "end", -1), 3);
  // The next reading position replaces it in turn.
  textAreaOf(form())->putCaretOnLine(1);
  form().bookmarkPanel().saveReadingPosition();
  EXPECT_EQ(store().keyNames(path).size(), 1U);
  EXPECT_EQ(store().readInteger(path, "End", -1), 1);
}

TEST_F(BookmarkPanel, UpperCaseAfterLowerCaseIsTwoEntriesButOneKey) {
  const std::string path = openDocument("book.txt", kSixLines);
  add(u"a"_s, 1);
  add(u"A"_s, 4);
  EXPECT_EQ(listed(form().bookmarkPanel().list()), (QStringList{u"a"_s, u"A"_s}));
  EXPECT_EQ(store().keyNames(path).size(), 1U);
  EXPECT_EQ(store().readInteger(path, "a", -1), 4);
  // The next opening of the document lists the one key (beside the reading
  // position that the opening stores).
  openDocument("book.txt", kSixLines);
  // MatchFixedString ignores case by default, so this would count both spellings; one match means
  // the double entry is gone.
  EXPECT_EQ(form().bookmarkPanel().list()->findItems(u"a"_s, Qt::MatchFixedString).size(), 1);
}

TEST_F(BookmarkPanel, AddRefusalsInTheirOrder) {
  // A text typed but never saved.
  textAreaOf(form())->setText(std::string(kSixLines));
  // Text set straight into the view gives the document no path.
  add(u"name"_s, 1);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kSaveTheFile});
  dialogs.clearMessages();

  // A document whose file has since been deleted.
  const std::string path = openDocument("book.txt", kSixLines);
  // The document stays open with its path; just the file behind it goes.
  ASSERT_TRUE(QFile::remove(qStringFromPath(path)));
  add(u"name"_s, 1);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kFileGone});
  dialogs.clearMessages();

  // Word wrap on is told first, before the missing file.
  textAreaOf(form())->setScrollBars(ScrollBars::Vertical);
  // Both faults hold at once here, a missing file and word wrap, and one message comes.
  add(u"name"_s, 1);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kTurnOffWordWrap});
  // Wrap goes off again, or it would hide the refusal tested next.
  textAreaOf(form())->setScrollBars(ScrollBars::Both);
  dialogs.clearMessages();

  // An empty name.
  const std::string other = openDocument("other.txt", kSixLines);
  // This file exists, has enough lines and is shown without wrap, so the name is the one thing
  // left to refuse.
  add(QString(), 1);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNoName});
  EXPECT_EQ(form().bookmarkPanel().list()->count(), 0);
  EXPECT_FALSE(store().sectionExists(other));
}

TEST_F(BookmarkPanel, AddDoesNothingSilentlyBelowThreeLines) {
  // The second text ends with a line break. The caret could stand on an empty third line there,
  // but for Add the text still has two lines.
  const struct {
    const char* name;
    std::string_view text;
  } documents[] = {{"two-lines.txt", "one\r\ntwo"}, {"last-empty.txt", "one\r\ntwo\r\n"}, {"empty.txt", ""}};
  for (const auto& document : documents) {
    const std::string path = openDocument(document.name, document.text);
    add(u"name"_s, 0);
    EXPECT_EQ(form().bookmarkPanel().list()->count(), 0) << document.name;
    EXPECT_FALSE(store().sectionExists(path)) << document.name;
  }
  // Unlike the other refusals, this one shows no message.
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(BookmarkPanel, OpenPutsTheCaretOnTheBookmarkedLineAndKeepsTheModifiedFlag) {
  openDocument("book.txt", kSixLines);
  add(u"four"_s, 4);
  textAreaOf(form())->putCaretOnLine(0);
  ASSERT_FALSE(textAreaOf(form())->isModified());
  // The entry just added is still selected, so Open needs no choice first.
  click(form().bookmarkPanel().openButton());
  EXPECT_EQ(caretLine(), 4);
  EXPECT_FALSE(textAreaOf(form())->isModified()) << "closing afterwards asks nothing";

  textAreaOf(form())->putCaretOnLine(0);
  // The typed letter adds no line, so the bookmark still names the same one, and it sets the flag
  // that F6 has to leave set.
  typeText(textAreaOf(form()), u"x"_s);
  QTest::keyClick(form().bookmarkPanel().list(), Qt::Key_F6);
  EXPECT_EQ(caretLine(), 4);
  EXPECT_TRUE(textAreaOf(form())->isModified());
  EXPECT_EQ(QApplication::focusWidget(), textAreaOf(form()));
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(BookmarkPanel, OpenBeyondTheEndOfAShorterTextOnlyMovesTheFocus) {
  const std::string path = openDocument("book.txt", kSixLines);
  add(u"last"_s, 5);
  // The document has become shorter since the bookmark was set.
  textAreaOf(form())->setText("zero\r\none\r\ntwo");
  textAreaOf(form())->putCaretOnLine(1);
  // The focus starts on the list, so its move to the text can be seen.
  form().bookmarkPanel().list()->setFocus();
  click(form().bookmarkPanel().openButton());
  EXPECT_EQ(caretLine(), 1);
  EXPECT_EQ(QApplication::focusWidget(), textAreaOf(form()));

  // A bookmark the store no longer holds moves nothing and says nothing.
  store().eraseSection(path);
  form().bookmarkPanel().list()->setFocus();
  click(form().bookmarkPanel().openButton());
  EXPECT_EQ(caretLine(), 1);
  // With no stored line even the focus stays, unlike the case above, where a line was stored but
  // lies beyond the text.
  EXPECT_EQ(QApplication::focusWidget(), form().bookmarkPanel().list());
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(BookmarkPanel, OpenRefusals) {
  const std::string path = openDocument("book.txt", kSixLines);
  add(u"mark"_s, 3);
  textAreaOf(form())->putCaretOnLine(0);

  // Word wrap on: told even with no entry selected.
  form().bookmarkPanel().list()->clearSelection();
  textAreaOf(form())->setScrollBars(ScrollBars::Vertical);
  // Word wrap is checked before the selection, and the selection before the file; the steps of
  // this test clear one obstacle after another.
  click(form().bookmarkPanel().openButton());
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kTurnOffWordWrap});
  textAreaOf(form())->setScrollBars(ScrollBars::Both);
  dialogs.clearMessages();

  // No entry selected: nothing.
  click(form().bookmarkPanel().openButton());
  // clearSelection leaves the current row as it was, so Open goes by the selected entry and not by
  // the current one.
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(caretLine(), 0);

  // The file is gone.
  select(u"mark"_s);
  ASSERT_TRUE(QFile::remove(qStringFromPath(path)));
  // With an entry selected and wrap off, the missing file is the one obstacle left.
  click(form().bookmarkPanel().openButton());
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kFileGone});
  EXPECT_EQ(caretLine(), 0);
}

TEST_F(BookmarkPanel, DeleteRemovesTheSelectedBookmarkOnceAndAlwaysWorks) {
  const std::string path = openDocument("book.txt", kSixLines);
  add(u"one"_s, 1);
  add(u"two"_s, 2);
  select(u"one"_s);
  // Neither word wrap nor a missing file stops a Delete.
  textAreaOf(form())->setScrollBars(ScrollBars::Vertical);
  ASSERT_TRUE(QFile::remove(qStringFromPath(path)));
  click(form().bookmarkPanel().deleteButton());
  EXPECT_EQ(listed(form().bookmarkPanel().list()), QStringList{u"two"_s});
  // No neighbour is selected in place of the deleted entry, so a second press cannot take another
  // bookmark by accident.
  EXPECT_TRUE(form().bookmarkPanel().list()->selectedItems().isEmpty());
  EXPECT_EQ(store().keyNames(path), std::vector<std::string>{"two"});

  // The second press finds nothing selected.
  click(form().bookmarkPanel().deleteButton());
  EXPECT_EQ(listed(form().bookmarkPanel().list()), QStringList{u"two"_s});
  EXPECT_EQ(store().keyNames(path), std::vector<std::string>{"two"});
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(BookmarkPanel, DeletingEndDeletesTheReadingPosition) {
  const std::string path = workDir.file("book.txt");
  // Written before the document opens, because opening is what fills the list from the store.
  store().writeInteger(path, "end", 2);
  openDocument("book.txt", kSixLines);
  ASSERT_EQ(listed(form().bookmarkPanel().list()), QStringList{u"end"_s});
  select(u"end"_s);
  click(form().bookmarkPanel().deleteButton());
  // The reading position is listed like a bookmark, and deleting its entry removes the key itself.
  EXPECT_FALSE(store().valueExists(path, "end"));
}

} // namespace
} // namespace scrivlet::testing
