// The bookmark store, the bookmark panel and the bookmarked-files window on their
// own, without a main window: a store in a temporary folder, a document, the main
// window's kind of text view and a plain widget as their parent.

#include "bookmarks/bookmark_panel.h"
#include "bookmarks/bookmark_store.h"
#include "bookmarks/files_window.h"
#include "bufferview/buffer_text_view.h"
#include "documents/document.h"
#include "documents/plain_text_format.h"
#include "platform/panel_button.h"
#include "platform/qt_text.h"
#include "support/scripted_dialog_host.h"
#include "support/temp_work_dir.h"

#include <QListWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

constexpr std::string_view kSixLines = "zero\r\none\r\ntwo\r\nthree\r\nfour\r\nfive";

TEST(BookmarkStoreOnItsOwn, ReadsWritesAndForgetsBookmarksByDocument) {
  TempWorkDir workDir;
  BookmarkStore store(workDir.file("Bookmarks.ini"));
  const std::string book = workDir.file("book.txt");
  const std::string other = workDir.file("other.txt");
  EXPECT_FALSE(store.hasDocument(book));
  EXPECT_TRUE(store.bookmarkNames(book).empty());
  EXPECT_EQ(store.readingPosition(book), std::nullopt);

  // Names go into the store as Windows-1251 bytes, not as UTF-8.
  store.writeBookmarkLine(book, "\xC3\xEB\xE0\xE2\xE0", 2); // Глава
  store.writeReadingPosition(book, 4);
  store.writeBookmarkLine(book, "GLAVA", 1);
  store.writeBookmarkLine(other, "mark", 0);
  // A name that differs only in letter case is the same key.
  store.writeBookmarkLine(book, "glava", 3);
  // The second write under another case keeps the first spelling and its place in the order. The
  // reading position shows up among the names as "end", where it was first written.
  EXPECT_EQ(store.bookmarkNames(book), (std::vector<std::string>{"\xC3\xEB\xE0\xE2\xE0", "end", "GLAVA"}));
  // A third spelling finds the same key, with the later value 3 instead of 1.
  EXPECT_EQ(store.bookmarkLine(book, "Glava"), 3);
  EXPECT_EQ(store.readingPosition(book), 4);
  EXPECT_EQ(store.bookmarkLine(book, "missing"), std::nullopt);
  EXPECT_EQ(store.bookmarkLine(workDir.file("none.txt"), "mark"), std::nullopt);
  EXPECT_EQ(store.documents(), (std::vector<std::string>{book, other}));

  // A value that is not a whole number is no line.
  IniFile(store.path(), SectionNames::AsFileNames).writeString(other, "mark", "two");
  // A key that is there but does not parse gives -1, while a missing key or document gives
  // nullopt; callers can tell the two apart.
  EXPECT_EQ(store.bookmarkLine(other, "mark"), -1);

  // The reading position is an ordinary key of the document's section, so deleting a bookmark by
  // that key removes it. Deleting an unknown name changes nothing: "Глава" and "GLAVA" remain.
  store.deleteBookmark(book, kReadingPositionKey);
  store.deleteBookmark(book, "never stored");
  EXPECT_EQ(store.readingPosition(book), std::nullopt);
  EXPECT_EQ(store.bookmarkNames(book).size(), 2U);
  store.forgetDocument(book);
  EXPECT_FALSE(store.hasDocument(book));
  EXPECT_EQ(store.documents(), std::vector<std::string>{other});
}

/// A panel over a store in a temporary folder, for a document on disk shown in a text view.
class BookmarkPanelOnItsOwn : public ::testing::Test {
protected:
  // The members are already built here, so the panel exists before its document has a path. The
  // file is really written because Add refuses a document that is missing on disk.
  BookmarkPanelOnItsOwn() {
    writeBytes(m_path, std::string(kSixLines));
    m_textArea->setText(kSixLines);
    m_document.setPath(m_path);
    m_window.show();
  }

  std::string fileBytesOfStore() const { return readBytes(m_store.path()); }

  ScriptedDialogHost m_dialogs;
  // Members are built in the order they stand in: the path and the store need this folder, and the
  // panel at the end needs the store, the document, the text view and the window.
  TempWorkDir m_workDir;
  std::string m_path = m_workDir.file("book.txt");
  BookmarkStore m_store{m_workDir.file("Bookmarks.ini")};
  PlainTextFormat m_plain;
  Document m_document{m_plain};
  QWidget m_window;
  // Owned by m_window as its child, so the fixture does not delete it.
  BufferTextView* m_textArea = new BufferTextView(&m_window);
  // Declared after its parent window and so destroyed before it; otherwise the window would try to
  // delete a member of the fixture as its child.
  BookmarkPanel m_panel{m_store, m_document, *m_textArea, &m_window};
};

TEST_F(BookmarkPanelOnItsOwn, AddOpenAndDeleteThroughItsButtons) {
  EXPECT_EQ(m_panel.parentWidget(), &m_window);
  m_textArea->putCaretOnLine(3);
  m_panel.nameField()->setText(u"Глава"_s);
  QTest::mouseClick(m_panel.addButton(), Qt::LeftButton);
  // The panel converts the typed name to Windows-1251 for the key, so the lookup has to do the
  // same.
  EXPECT_EQ(m_store.bookmarkLine(m_path, cp1251FromQString(u"Глава"_s)), 3);
  ASSERT_EQ(m_panel.list()->count(), 1);
  EXPECT_EQ(m_panel.list()->currentRow(), 0);

  m_textArea->putCaretOnLine(0);
  QTest::mouseClick(m_panel.openButton(), Qt::LeftButton);
  EXPECT_EQ(m_textArea->caretLine(), 3);

  QTest::mouseClick(m_panel.deleteButton(), Qt::LeftButton);
  EXPECT_EQ(m_panel.list()->count(), 0);
  // No reading position was saved, so deleting the one bookmark leaves the document with nothing
  // in the store.
  EXPECT_FALSE(m_store.hasDocument(m_path));
  EXPECT_TRUE(m_dialogs.messages().empty());

  // The refusals speak through the platform's message.
  m_document.setPath({});
  QTest::mouseClick(m_panel.addButton(), Qt::LeftButton);
  EXPECT_EQ(m_dialogs.messages(), std::vector<std::string>{"Сохраните файл"});
}

TEST_F(BookmarkPanelOnItsOwn, TheReadingPositionIsSavedAndRestoredWithTheBookmarks) {
  m_store.writeBookmarkLine(m_path, "mark", 1);
  m_textArea->putCaretOnLine(4);
  m_panel.saveReadingPosition();
  EXPECT_EQ(m_store.readingPosition(m_path), 4);

  m_textArea->setText(kSixLines);
  // Set on purpose: restoring the position has to clear the flag again.
  m_textArea->setModified(true);
  m_panel.loadFileBookmarks(FillWhenWrapped::Yes);
  // "mark" and the reading position's own entry.
  EXPECT_EQ(m_panel.list()->count(), 2);
  EXPECT_EQ(m_textArea->caretLine(), 4);
  EXPECT_FALSE(m_textArea->isModified());
  EXPECT_FALSE(m_panel.isReadingPositionToCome());

  m_panel.clearBookmarks();
  EXPECT_EQ(m_panel.list()->count(), 0);
  EXPECT_TRUE(m_panel.nameField()->text().isEmpty());
}

TEST_F(BookmarkPanelOnItsOwn, AReadingPositionStillToComeWaitsForItsLine) {
  // Two slices of the load: line 2 arrives with the second.
  const std::string text = "a\r\n" + std::string(std::size_t{32} << 10, 'b') + "\r\nc\r\nd\r\n";
  m_textArea->limitLoadSlices(std::size_t{32} << 10);
  m_store.writeReadingPosition(m_path, 2);
  {
    // The loader lives in this block alone, so the last two checks see the view after the load is
    // over and its loader destroyed.
    const std::unique_ptr<TextLoader> loader = m_textArea->beginLoad(text, TextFileFormat{});
    loader->loadNextSlice(std::chrono::steady_clock::duration{0});
    ASSERT_FALSE(loader->isComplete());
    m_panel.loadFileBookmarks(FillWhenWrapped::Yes);
    EXPECT_TRUE(m_panel.isReadingPositionToCome());
    m_panel.restoreArrivedReadingPosition();
    EXPECT_TRUE(m_panel.isReadingPositionToCome()) << "the line has not arrived";
    // Each call has to make progress even with a time budget of zero, or this loop would not end.
    while (!loader->isComplete()) {
      loader->loadNextSlice(std::chrono::steady_clock::duration{0});
    }
    m_panel.restoreArrivedReadingPosition();
  }
  EXPECT_FALSE(m_panel.isReadingPositionToCome());
  EXPECT_EQ(m_textArea->caretLine(), 2);
}

TEST(BookmarkedFilesWindowOnItsOwn, HandsTheChosenDocumentToItsOwner) {
  ScriptedDialogHost dialogs;
  TempWorkDir workDir;
  BookmarkStore store(workDir.file("Bookmarks.ini"));
  // Only this file is created on disk; the other path stays without a file. A stored reading
  // position is enough to list both.
  const std::string kept = workDir.file("kept.txt");
  const std::string gone = workDir.file("gone.txt");
  writeBytes(kept, "text");
  store.writeReadingPosition(kept, 0);
  store.writeReadingPosition(gone, 0);
  const PlainTextFormat plain;
  Document document(plain);
  QWidget owner;
  owner.show();

  auto* window = new BookmarkedFilesWindow(store, document, owner);
  // The spies are attached before the first request, and their counts add up over the whole test.
  QSignalSpy handedOver(window, &BookmarkedFilesWindow::documentHandedOver);
  QSignalSpy openRequested(window, &BookmarkedFilesWindow::openRequested);
  QSignalSpy closed(window, &BookmarkedFilesWindow::closed);
  window->show();
  ASSERT_EQ(window->m_fileList->count(), 2);
  EXPECT_EQ(window->m_fileList->currentRow(), 0);

  // Nothing is handed over while the document is busy.
  {
    // The document counts as busy until this scope object is destroyed at the end of the block;
    // the same call after it goes through.
    const DocumentWorkScope busy(document, DocumentWork::Opening);
    window->openSelectedFile();
  }
  EXPECT_EQ(handedOver.count(), 0);

  window->openSelectedFile();
  ASSERT_EQ(handedOver.count(), 1);
  EXPECT_EQ(handedOver.at(0).at(0).value<std::string>(), kept);
  ASSERT_EQ(openRequested.count(), 1);
  EXPECT_EQ(openRequested.at(0).at(0).value<std::string>(), kept);

  // A document that is gone is handed over, but not to be opened.
  window->m_fileList->setCurrentRow(1);
  window->openSelectedFile();
  // One signal from the first document and one from this one; openRequested stays at 1.
  EXPECT_EQ(handedOver.count(), 2);
  EXPECT_EQ(openRequested.count(), 1);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Этого файла нет"});

  // Row 1 is still selected, so the missing document is the one forgotten.
  window->forgetSelectedFile();
  EXPECT_EQ(store.documents(), std::vector<std::string>{kept});

  window->closeWindow();
  EXPECT_EQ(closed.count(), 1);
}

} // namespace
} // namespace scrivlet::testing
