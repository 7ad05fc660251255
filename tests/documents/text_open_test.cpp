/*
 * Opens plain text files through the main window, by the dialog or by handing a path over, and
 * checks the text, path, label and edit flag that result. The first group covers opens that
 * succeed or are cancelled, including files long enough to be shown before they are read to the
 * end. The failure group starts from an edited document with a bookmark and compares snapshots of
 * the screen around a refused open. An open that fails after its start is shown is the exception:
 * it must leave an empty window.
 */
#include "documents/document_test.h"
#include "documents/unprivileged.h"
#include "platform/ini_file.h"
#include "platform/text_file_form.h"

#include <QListWidget>

#include <unistd.h>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

using TextOpen = DocumentTest;

constexpr char kCyrillicText[] = "\xCF\xE5\xF0\xE2\xE0\xFF\r\n\xC2\xF2\xEE\xF0\xE0\xFF\r\nThird";

TEST_F(TextOpen, DialogSetsItsFilterAndTheDocumentTakesThePath) {
  const std::string path = document("\xEA\xED\xE8\xE3\xE0.txt", kCyrillicText); // книга.txt
  // The indicator, edit flag, format and filter are first set to what the open must undo; on a
  // fresh window the checks below could pass even if the open left them alone.
  partOf<QLabel>(form(), u"savedIndicator")->show();
  textAreaOf(form())->setModified(true);
  form().document().setFormat(form().formats().openedBy(OpenCommand::Encrypted));
  form().openDialog().filter = QStringLiteral("Зашифрованные файлы|*.zek5|");

  openByDialog(path);

  ASSERT_EQ(dialogs.openQuestions().size(), 1U);
  EXPECT_EQ(dialogs.openQuestions()[0].filter, QStringLiteral("Текстовые файлы (*.txt);;Текстовые файлы (*.TXT)"));
  EXPECT_EQ(shownText(), kCyrillicText);
  const Document& document = form().document();
  EXPECT_EQ(document.path(), path);
  EXPECT_EQ(document.savePath(), path);
  EXPECT_FALSE(document.format().isEncrypted());
  EXPECT_EQ(shownFileName(), "\xEA\xED\xE8\xE3\xE0.txt");
  EXPECT_TRUE(partOf<QLabel>(form(), u"savedIndicator")->isHidden());
  EXPECT_FALSE(textAreaOf(form())->isModified());
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(TextOpen, HandOverShowsNoDialogAndLeavesNothingWaiting) {
  const std::string path = document("UPPER.TXT", "text");
  openByHandOver(path);
  EXPECT_TRUE(dialogs.openQuestions().empty());
  EXPECT_EQ(shownText(), "text");
  EXPECT_EQ(shownFileName(), "UPPER.TXT");
  // The path handed over is used up by this open: the next command asks for a file instead of
  // opening it again.
  EXPECT_TRUE(openAsksForAFile());
}

TEST_F(TextOpen, CancelOrANameThatIsNoFileChangesNothingButTheIndicator) {
  const std::string path = document("a.txt", "kept");
  openByHandOver(path);
  textAreaOf(form())->setModified(true);
  // Three answers that name no file: a cancelled dialog, a typed name that does not exist, and a
  // folder.
  for (const std::optional<std::string>& answer : {std::optional<std::string>(), std::optional(workDir.file("typed.txt")),
                                                    std::optional(workDir.path())}) {
    partOf<QLabel>(form(), u"savedIndicator")->show();
    dialogs.answerOpen(answer);
    partOf<QAction>(form(), u"openTextFileAction")->trigger();
    EXPECT_TRUE(partOf<QLabel>(form(), u"savedIndicator")->isHidden());
    EXPECT_EQ(shownText(), "kept");
    EXPECT_EQ(form().document().path(), path);
    EXPECT_TRUE(textAreaOf(form())->isModified());
  }
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(TextOpen, EveryLineEndBecomesOneLineAndEmptyFilesOpenEmpty) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string shown;
    int lineCount;
  };
  // A line end after the last line opens no further line: lf.txt has three ends and counts 3, and
  // an empty file counts 0. In mixed.txt the CR LF, the LF and the lone CR are one end each, which
  // makes four lines.
  const Case cases[] = {
      {"lf.txt", "one\ntwo\nthree\n", "one\r\ntwo\r\nthree\r\n", 3},
      {"cr.txt", "one\rtwo", "one\r\ntwo", 2},
      {"mixed.txt", "a\r\nb\nc\rd", "a\r\nb\r\nc\r\nd", 4},
      {"empty.txt", "", "", 0},
  };
  for (const Case& c : cases) {
    const std::string path = document(c.name, c.bytes);
    openByHandOver(path);
    EXPECT_EQ(shownText(), c.shown) << c.name;
    EXPECT_EQ(textAreaOf(form())->lineCount(), c.lineCount) << c.name;
    EXPECT_EQ(form().document().path(), path);
    EXPECT_EQ(shownFileName(), c.name);
  }
}

/// n bytes of short lines ending in LF, each byte a character of its own.
std::string shortLines(std::size_t n) {
  // Each turn adds 100 bytes, then the surplus is cut. For n = 1050, 11 turns give 1100 bytes, and
  // the cut leaves 10 whole lines and 50 bytes with no line end after them.
  std::string lines;
  while (lines.size() < n) {
    lines += std::string(99, '\xE0') + "\n";
  }
  lines.resize(n, 'x');
  return lines;
}

TEST_F(TextOpen, LargeDocumentKeepsEveryLineEnd) {
  // The text area takes its text a megabyte of characters at a time: a CR LF whose
  // CR ends a slice, and a lone CR that ends the next one, are one line end each.
  const std::size_t mebibyte = std::size_t{1} << 20;
  // At 1048575 bytes, the head puts the CR that follows it last in the first mebibyte and its LF
  // first in the next.
  const std::string head = shortLines(mebibyte - 1);
  const std::string middle = shortLines(mebibyte - 1);
  const std::string tail = shortLines(1050);
  const std::string path = document("large.txt", head + "\r\n" + middle + "\r" + tail);
  openByHandOver(path);
  const auto crLf = [](std::string text) {
    std::string normalised;
    for (const char byte : text) {
      normalised += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    }
    return normalised;
  };
  // Only the parts with bare LF go through crLf; given the joined text, it would turn CR LF into
  // CR CR LF.
  EXPECT_TRUE(shownText() == crLf(head) + "\r\n" + crLf(middle) + "\r\n" + crLf(tail));
  // The same 20982 line ends, all written as LF: 10485 each in head and middle, 10 in the tail,
  // and the two joints.
  EXPECT_EQ(static_cast<std::size_t>(textAreaOf(form())->lineCount()), countTextLines(head + "\n" + middle + "\n" + tail));
  EXPECT_EQ(textAreaOf(form())->caretLine(), 0);
  EXPECT_FALSE(textAreaOf(form())->isModified());
  EXPECT_FALSE(textAreaOf(form())->canUndo());
}

/// Lines of text repeated to just over n bytes.
std::string repeatedLines(std::string_view line, std::size_t n) {
  // Adds whole lines until the size passes n, so an exact fit still gets one more: "plain words\n"
  // is 12 bytes, 131072 of them make exactly 1572864, and the result has 131073.
  std::string lines;
  while (lines.size() <= n) {
    lines += line;
  }
  return lines;
}

TEST_F(TextOpen, AFileLargerThanItsHeadEndsInTheFormatOfTheWholeFile) {
  // The start shows in the format the head tells; when the rest tells another, the
  // document ends as an open of the whole file would show it.
  const std::size_t beyondTheHead = std::size_t{3} << 19;
  const std::string privetUtf8 = "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    QString lastLine;
  };
  // In the first file the ASCII head fits either encoding, and only the last line tells UTF-8. In
  // the second the head is valid UTF-8, but E0 followed by E1 is not, so the whole file turns to
  // Windows-1251. The third never changes.
  const Case cases[] = {
      {"ascii-then-utf8.txt", repeatedLines("plain words\n", beyondTheHead) + privetUtf8 + " " + privetUtf8,
       TextEncoding::Utf8, u"привет привет"_s},
      {"utf8-then-1251.txt", repeatedLines(privetUtf8 + "\r\n", beyondTheHead) + "\xE0\xE1", TextEncoding::Windows1251,
       u"аб"_s},
      {"1251.txt", repeatedLines("\xEF\xF0\xE8\xE2\xE5\xF2\r\n", beyondTheHead) + "\xE0\xE1",
       TextEncoding::Windows1251, u"аб"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(detectTextFileFormat(c.bytes).format.encoding, c.encoding);
    openByHandOver(document(c.name, c.bytes));
    const auto textArea = textAreaOf(form());
    EXPECT_EQ(textArea->fileFormat(), detectTextFileFormat(c.bytes).format);
    EXPECT_EQ(textArea->lineText(textArea->lineCount() - 1), c.lastLine);
    EXPECT_FALSE(textArea->isLoading());
    EXPECT_FALSE(textArea->isModified());
    EXPECT_FALSE(textArea->canUndo());
  }
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(TextOpen, ReopeningTheDocumentOnScreenKeepsItsCaretLine) {
  const std::string path = document("book.txt", "zero\r\none\r\ntwo\r\nthree\r\nfour");
  openByHandOver(path);
  textAreaOf(form())->putCaretOnLine(3);

  openByDialog(path);

  EXPECT_EQ(textAreaOf(form())->caretLine(), 3);
  EXPECT_FALSE(textAreaOf(form())->isModified());
  EXPECT_EQ(IniFile(form().programState().bookmarksPath, SectionNames::AsFileNames).readInteger(path, "end", -1), 3);
}

TEST_F(TextOpen, OpeningAnotherDocumentStoresThePositionInTheOneLeft) {
  const std::string first = document("first.txt", "a\r\nb\r\nc");
  const std::string second = document("second.txt", "x\r\ny");
  openByHandOver(first);
  textAreaOf(form())->putCaretOnLine(2);
  openByHandOver(second);
  const IniFile store(form().programState().bookmarksPath, SectionNames::AsFileNames);
  EXPECT_EQ(store.readInteger(first, "end", -1), 2);
  EXPECT_FALSE(store.sectionExists(second));
  EXPECT_EQ(textAreaOf(form())->caretLine(), 0);
}

// What a failed open must leave alone: the document on screen and all it carries.
struct ScreenSnapshot {
  std::string text;
  bool modified;
  std::string currentFile;
  std::optional<std::string> savePath;
  bool isEncrypted;
  QString fileLabel;
  int bookmarkCount;

  // Compares every field, so a field added here is checked wherever snapshots are compared.
  friend bool operator==(const ScreenSnapshot&, const ScreenSnapshot&) = default;
};

ScreenSnapshot snapshot(MainWindow& form) {
  return {textAreaOf(form)->text(), textAreaOf(form)->isModified(), form.document().path(), form.document().savePath(),
          form.document().format().isEncrypted(), partOf<QLabel>(form, u"fileNameLabel")->text(), form.bookmarkPanel().list()->count()};
}

class TextOpenFailure : public DocumentTest {
protected:
  // Gives a failed open something to lose. The bookmark is stored before the document opens, so
  // that the panel lists it, and the inserted word exists only on screen, so reloading the file
  // would show as a difference.
  void SetUp() override {
    m_onScreen = document("on screen.txt", "line one\r\nline two");
    IniFile(workDir.file("Bookmarks.ini"), SectionNames::AsFileNames).writeInteger(m_onScreen, "mark", 0);
    openByHandOver(m_onScreen);
    textAreaOf(form())->insertAtCaret(QStringLiteral("edited "));
    ASSERT_EQ(form().bookmarkPanel().list()->count(), 1);
  }

  std::string m_onScreen;
};

TEST_F(TextOpenFailure, UnreadableFileGivesThePlatformsOpenErrorAndKeepsTheDocument) {
  const std::string locked = document("locked.txt", "secret");
  const ScreenSnapshot before = snapshot(form());
  {
    UnprivilegedScope unprivileged(workDir.path());
    // Mode 0200 lets the owner write but not read, so the file exists and only opening it for
    // reading fails.
    PermissionChange unreadable(locked, 0200);
    openByDialog(locked);
  }
  ASSERT_EQ(dialogs.messages().size(), 1U);
  EXPECT_EQ(dialogs.messages()[0], "Cannot open file \"" + utf8FromCp1251(locked) + "\". Permission denied");
  EXPECT_TRUE(snapshot(form()) == before);
  // The document left has had its reading position stored all the same.
  EXPECT_EQ(IniFile(form().programState().bookmarksPath, SectionNames::AsFileNames).readInteger(m_onScreen, "end", -1), 0);
}

TEST_F(TextOpenFailure, UnwritableBookmarkStoreStopsTheOpenBeforeLoading) {
  const std::string next = document("next.txt", "next");
  const std::string store = workDir.file("Bookmarks.ini");
  const ScreenSnapshot before = snapshot(form());
  {
    UnprivilegedScope unprivileged(workDir.path());
    // With the store readable but not writable, saving the position of the document being left
    // fails, and that happens before the new text is loaded.
    PermissionChange readOnly(store, 0444);
    openByHandOver(next);
  }
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Unable to write to " + store});
  EXPECT_TRUE(snapshot(form()) == before);
  EXPECT_TRUE(openAsksForAFile());
}

TEST_F(TextOpenFailure, FileBeyondTheCapacityIsRefusedBeforeItIsRead) {
  // A sparse file: its size says too large without a byte on disk.
  // Half of 16 MiB: the sparse file is a byte more, and 2 MiB of line breaks with
  // their index more too.
  assumeAvailableMemoryForTests(std::uint64_t{16} << 20);
  const std::string huge = document("huge.txt", "");
  // The capacity is asked for after the assumption is set: half of 16 MiB is 8388608, so the file
  // is 8388609 bytes long. Asked earlier, it would follow the memory of the machine.
  ASSERT_EQ(::truncate(workDir.file("huge.txt").c_str(), static_cast<off_t>(documentCapacity() + 1)), 0);
  const std::string manyLines = document("lines.txt", std::string(std::size_t{2} << 20, '\n'));
  const ScreenSnapshot before = snapshot(form());

  openByHandOver(huge);
  openByDialog(manyLines);
  assumeAvailableMemoryForTests(std::nullopt);

  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"Text exceeds memo capacity", "Text exceeds memo capacity"}));
  EXPECT_TRUE(snapshot(form()) == before);
  EXPECT_TRUE(openAsksForAFile());
}

TEST_F(TextOpenFailure, AReadThatFailsOnceTheStartIsShownLeavesNoDocument) {
  // The head's lines are long, so the file looks as if it fits; the lines after it
  // take more than a document may. What was shown is only part of the file: it must
  // never be saved over the whole.
  assumeAvailableMemoryForTests(std::uint64_t{16} << 20);
  // 15573 lines of 101 bytes, then 2097152 bare LF: 3670025 bytes in all, well under the 8 MiB
  // limit by size. Only the count of short lines after the head takes it over.
  const std::string bytes = repeatedLines(std::string(99, 'x') + "\r\n", std::size_t{3} << 19) +
                            std::string(std::size_t{2} << 20, '\n');
  const std::string path = document("lines.txt", bytes);
  openByHandOver(path);
  assumeAvailableMemoryForTests(std::nullopt);

  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Text exceeds memo capacity"});
  // The earlier document was already replaced by the start of this one, so the window ends empty
  // instead of as it was. With the save path empty too, a later save has no name that leads to the
  // file.
  EXPECT_TRUE(textAreaOf(form())->isEmpty());
  EXPECT_FALSE(textAreaOf(form())->isLoading());
  EXPECT_EQ(form().document().path(), "");
  EXPECT_EQ(form().document().savePath(), "");
  EXPECT_EQ(readBytes(path), bytes);
}

} // namespace
} // namespace scrivlet::testing
