/*
 * Checks what the bookmark panel and a program start leave in the ini files of the work folder,
 * using a real main window. The first fixture puts a text on screen without opening a file, calls
 * the panel's save and load directly, and compares the store with the list and the caret. The
 * second fills the store with documents in different states and starts the program to see which
 * sections survive. Tests and program meet through the files, so a value has to be written before
 * the load or start that reads it.
 */
#include "documents/unprivileged.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "support/main_window_fixture.h"

#include <QLineEdit>
#include <QListWidget>

#include <sys/stat.h>

namespace scrivlet::testing {
namespace {

QStringList listed(const QListWidget* list) {
  QStringList names;
  for (int row = 0; row < list->count(); ++row) {
    names << list->item(row)->text();
  }
  return names;
}

class BookmarkStore : public MainWindowTest {
protected:
  // Sections here are document paths and compare as file names; the settings file below has plain
  // section names, where case does not matter.
  IniFile store() { return IniFile(workDir.file("Bookmarks.ini"), SectionNames::AsFileNames); }
  IniFile settings() { return IniFile(workDir.file("Scrivlet.ini"), SectionNames::CaseBlind); }

  /// A document on screen, as an open leaves it, caret on the first line.
  void showDocument(const std::string& path, std::string_view text) {
    // No file is created for the path, so saving and loading positions has to work without one on
    // disk.
    textAreaOf(form())->setText(text);
    form().document().setPath(path);
  }

  static constexpr std::string_view kFiveLines = "zero\r\none\r\ntwo\r\nthree\r\nfour\r\n";
};

TEST_F(BookmarkStore, ReadingPositionIsTheCaretLine) {
  const std::string path = workDir.file("book.txt");
  showDocument(path, kFiveLines);
  textAreaOf(form())->select(7, 20); // from "one" on
  form().bookmarkPanel().saveReadingPosition();
  EXPECT_EQ(store().readInteger(path, "end", -1), 1);
  // The caret on the last, empty line is stored as it stands.
  textAreaOf(form())->moveCaretToEnd();
  form().bookmarkPanel().saveReadingPosition();
  EXPECT_EQ(store().readInteger(path, "end", -1), 5);
}

TEST_F(BookmarkStore, NoReadingPositionWithWordWrapNoFileOrNoText) {
  struct Case {
    const char* what;
    std::string currentFile;
    std::string_view text;
    ScrollBars scrollBars;
  };
  const std::string path = workDir.file("book.txt");
  // Each case breaks one condition and keeps the other two.
  const Case cases[] = {
      {"word wrap on", path, kFiveLines, ScrollBars::Vertical},
      {"no current file", "", kFiveLines, ScrollBars::Both},
      {"empty text", path, "", ScrollBars::Both},
  };
  for (const Case& c : cases) {
    showDocument(c.currentFile, c.text);
    textAreaOf(form())->setScrollBars(c.scrollBars);
    textAreaOf(form())->putCaretOnLine(2);
    form().bookmarkPanel().saveReadingPosition();
    // Not even an empty store is created. The cases share one folder, so a file left by one would
    // also fail those after it.
    EXPECT_FALSE(fileExists(workDir.file("Bookmarks.ini"))) << c.what;
  }
}

TEST_F(BookmarkStore, LoadingListsTheKeysInFileOrderAndRestoresThePosition) {
  const std::string path = workDir.file("book.txt");
  IniFile file = store();
  file.writeInteger(path, "\xC3\xEB\xE0\xE2\xE0 2", 2); // Глава 2
  file.writeInteger(path, "end", 3);
  // The blanks around the name are part of the key and have to reach the list.
  file.writeInteger(path, " spaced ", 1);
  // Belongs to another document and must not be listed.
  file.writeInteger(workDir.file("other.txt"), "elsewhere", 0);
  showAndActivate();
  // The focus and the modified flag are set against the expected result, so the checks below prove
  // that loading changes both.
  textAreaOf(form())->clearFocus();
  showDocument(path, kFiveLines);
  textAreaOf(form())->setModified(true);

  form().bookmarkPanel().loadFileBookmarks(FillWhenWrapped::Yes);

  EXPECT_EQ(listed(form().bookmarkPanel().list()), (QStringList{QStringLiteral("Глава 2"), QStringLiteral("end"), QStringLiteral(" spaced ")}));
  // Filling the list selects no entry, not even the one whose position was restored.
  EXPECT_EQ(form().bookmarkPanel().list()->currentRow(), -1);
  EXPECT_EQ(textAreaOf(form())->caretLine(), 3);
  EXPECT_EQ(textAreaOf(form())->caretColumn(), 0);
  EXPECT_TRUE(textAreaOf(form())->hasFocus());
  EXPECT_FALSE(textAreaOf(form())->isModified());
  EXPECT_EQ(textAreaOf(form())->text(), kFiveLines);
}

TEST_F(BookmarkStore, StoredPositionThatIsNoLineMovesNothing) {
  const std::string path = workDir.file("book.txt");
  // The first value is the empty last line: a save can store it, but a load does not go there. The
  // others lie outside the text or are no whole number.
  const char* const values[] = {"5", "6", "-1", "two", "", "2.5"};
  showAndActivate();
  for (const char* value : values) {
    store().writeString(path, "end", value);
    form().bookmarkPanel().show();
    // Focus, caret and flag are set again for each value, so that a position wrongly taken would
    // show in any of them.
    form().bookmarkPanel().nameField()->setFocus();
    showDocument(path, kFiveLines);
    textAreaOf(form())->putCaretOnLine(1);
    textAreaOf(form())->setModified(true);
    form().bookmarkPanel().loadFileBookmarks(FillWhenWrapped::Yes);
    EXPECT_EQ(textAreaOf(form())->caretLine(), 1) << value;
    EXPECT_FALSE(textAreaOf(form())->hasFocus()) << value;
    EXPECT_TRUE(textAreaOf(form())->isModified()) << value;
    // The key is listed whether or not its value is a usable line.
    EXPECT_EQ(listed(form().bookmarkPanel().list()), QStringList{QStringLiteral("end")}) << value;
  }
  // Hexadecimal is a number.
  store().writeString(path, "end", "0x4");
  form().bookmarkPanel().loadFileBookmarks(FillWhenWrapped::Yes);
  EXPECT_EQ(textAreaOf(form())->caretLine(), 4);
}

TEST_F(BookmarkStore, WithWordWrapOnTheTextOpenListsAndTheEncryptedOpenDoesNot) {
  const std::string path = workDir.file("book.txt");
  store().writeInteger(path, "end", 3);
  store().writeInteger(path, "mark", 1);
  showDocument(path, kFiveLines);
  textAreaOf(form())->setScrollBars(ScrollBars::Vertical);
  // A stray entry shows that loading replaces the list and does not add to it.
  form().bookmarkPanel().list()->addItem(QStringLiteral("left over"));

  form().bookmarkPanel().loadFileBookmarks(FillWhenWrapped::Yes);
  EXPECT_EQ(listed(form().bookmarkPanel().list()), (QStringList{QStringLiteral("end"), QStringLiteral("mark")}));
  EXPECT_EQ(textAreaOf(form())->caretLine(), 0);

  // The other mode leaves the list empty under wrap, and the entries of the previous load go too.
  form().bookmarkPanel().loadFileBookmarks(FillWhenWrapped::No);
  EXPECT_EQ(form().bookmarkPanel().list()->count(), 0);
  EXPECT_EQ(textAreaOf(form())->caretLine(), 0);
}

TEST_F(BookmarkStore, SectionWithoutKeysCountsAsAbsent) {
  const std::string path = workDir.file("book.txt");
  // Written by hand, since writing a value would give the section a key.
  writeBytes(workDir.file("Bookmarks.ini"), "[" + path + "]\r\n");
  showDocument(path, kFiveLines);
  form().bookmarkPanel().list()->addItem(QStringLiteral("left over"));
  form().bookmarkPanel().loadFileBookmarks(FillWhenWrapped::Yes);
  EXPECT_EQ(form().bookmarkPanel().list()->count(), 0);
}

// Five documents in the store: a file that exists, one missing from an existing folder, a path
// that is a folder, one inside a folder that cannot be searched, and one whose parent folders do
// not exist.
class BookmarkPurge : public BookmarkStore {
protected:
  void SetUp() override {
    m_kept = workDir.file("kept.txt");
    writeBytes(m_kept, "still here");
    m_gone = workDir.file("gone.txt");
    m_folder = workDir.file("a folder");
    ASSERT_EQ(::mkdir(m_folder.c_str(), 0755), 0);
    m_shutFolder = workDir.file("shut");
    ASSERT_EQ(::mkdir(m_shutFolder.c_str(), 0755), 0);
    m_inShutFolder = m_shutFolder + "/inside.txt";
    m_onMissingFolder = workDir.file("unmounted/drive/book.txt");
    IniFile file = store();
    // This order is the order in which sectionNames returns them in the tests.
    for (const std::string* section : {&m_kept, &m_gone, &m_folder, &m_inShutFolder, &m_onMissingFolder}) {
      file.writeInteger(*section, "end", 7);
    }
    file.writeInteger(m_kept, "mark", 2);
  }

  std::vector<std::string> sectionsAfterStartWithCounter(int counter) {
    settings().writeInteger("fon1", "sak1", counter);
    {
      // Root ignores permission bits, so privileges drop before the folder is shut. Destruction
      // runs in reverse: the permission change ends first, then the unprivileged scope.
      UnprivilegedScope unprivileged(workDir.path());
      PermissionChange unreadable(m_shutFolder, 0);
      startProgram();
    }
    // Read after the block, when both scopes have ended.
    return store().sectionNames();
  }

  std::string m_kept, m_gone, m_folder, m_shutFolder, m_inShutFolder, m_onMissingFolder;
};

TEST_F(BookmarkPurge, ThirtiethStartCountsWithoutPurging) {
  EXPECT_EQ(sectionsAfterStartWithCounter(30),
            (std::vector<std::string>{m_kept, m_gone, m_folder, m_inShutFolder, m_onMissingFolder}));
  // At 30 the start just counts on to 31; the purge comes with the next one.
  EXPECT_EQ(settings().readInteger("fon1", "sak1", 0), 31);
}

TEST_F(BookmarkPurge, ThirtyFirstStartErasesOnlyDocumentsThatAreTrulyGone) {
  // The missing file goes, and so does the folder, which is no document. The last two stay,
  // because a file that cannot be looked up, or whose whole folder is absent, is not known to be
  // deleted.
  EXPECT_EQ(sectionsAfterStartWithCounter(31), (std::vector<std::string>{m_kept, m_inShutFolder, m_onMissingFolder}));
  // The purging start begins a new count at 1 and not at 0.
  EXPECT_EQ(settings().readInteger("fon1", "sak1", 0), 1);
  EXPECT_EQ(store().keyNames(m_kept), (std::vector<std::string>{"end", "mark"}));
  EXPECT_EQ(form().bookmarkPanel().list()->count(), 0);
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(BookmarkPurge, TheEncodingsChosenForDocumentsThatAreGoneAreForgottenToo) {
  IniFile encodings(workDir.file("Encodings.ini"), SectionNames::AsFileNames);
  // Has an encoding but no section in the bookmark store, so the purge has to go through the
  // encodings on their own.
  std::string goneWithoutBookmarks = workDir.file("no bookmarks.txt");
  for (const std::string* document : {&m_kept, &m_gone, &goneWithoutBookmarks, &m_inShutFolder, &m_onMissingFolder}) {
    encodings.writeString(*document, "encoding", "KOI8-R");
  }
  sectionsAfterStartWithCounter(31);
  // The same object is read after the start, so it has to see what the program wrote to the file.
  EXPECT_EQ(encodings.sectionNames(), (std::vector<std::string>{m_kept, m_inShutFolder, m_onMissingFolder}));
  EXPECT_EQ(encodings.readString(m_kept, "encoding", ""), "KOI8-R");
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(BookmarkPurge, FirstStartWithASettingsFileWritesOne) {
  // A settings file without the counter: this start counts as the first and erases nothing.
  writeBytes(workDir.file("Scrivlet.ini"), "[fon1]\r\nprok=3\r\n");
  startProgram();
  EXPECT_EQ(settings().readInteger("fon1", "sak1", 0), 1);
  EXPECT_EQ(store().sectionNames().size(), 5U);
}

TEST_F(BookmarkPurge, StartWithoutASettingsFileNeitherCountsNorPurges) {
  // Without a settings file there is nowhere to count, and the start does not create one for it.
  startProgram();
  EXPECT_FALSE(fileExists(workDir.file("Scrivlet.ini")));
  EXPECT_EQ(store().sectionNames().size(), 5U);
}

} // namespace
} // namespace scrivlet::testing
