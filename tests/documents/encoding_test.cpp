// Documents in UTF-8, KOI8-R and CP866 beside Windows-1251: told on every open,
// shown and chosen under Формат > Кодировка, and saved back in their own encoding
// and line ends, plain and encrypted.

#include "bookmarks/files_window.h"
#include "documents/document_test.h"
#include "encryption/document_crypt.h"
#include "encryption/key_schedule.h"
#include "platform/document_text.h"
#include "platform/file_io.h"
#include "platform/ini_file.h"
#include "platform/qt_text.h"

#include <QActionGroup>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <unistd.h>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

// Drives the program's main form through its own menu actions and dialogs, on small files written
// to a work directory, and compares the text area, the checked menu item, the bottom strip and the
// bytes on disk. The fixture's helpers choose an encoding and read back what is shown; the tests
// combine them with opening, editing and saving. An answer to a dialog is set up before the action
// that brings the dialog up. An encoding chosen by hand is kept in Encodings.ini under the
// document's path, so some tests write or read that store themselves, or start the program again
// to see the choice come back.
const std::string kBom(kUtf8ByteOrderMark);
// "Привет, мир" and "Царь" in KOI8-R; "Привет, мир" and "Ёлка" in CP866.
const std::string kKoi8rText = "\xF0\xD2\xC9\xD7\xC5\xD4, \xCD\xC9\xD2\n\xE3\xC1\xD2\xD8\n";
// This sample ends its lines in CR LF and the KOI8-R one in LF, so both line ends are tried with a
// single-byte encoding that has to be chosen by hand.
const std::string kCp866Text = "\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0\r\n\xF0\xAB\xAA\xA0\r\n";

/// Bytes with every LF made CR LF, as a 1251 text area holds them.
std::string crLf(const std::string& bytes) {
  std::string text;
  for (const char byte : bytes) {
    // A CR already before the LF is not looked for: "a\n" gives "a\r\n", but "a\r\n" would give
    // "a\r\r\n". Pass only bytes whose lines end in a bare LF.
    text += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
  }
  return text;
}

class Encodings : public DocumentTest {
protected:
  // Finds the item by object name, "encoding" followed by the caption, as in "encodingUTF-8". A
  // changed caption or object name makes findChild return null, and the callers use the result
  // unchecked.
  QAction* encodingItem(TextEncoding encoding) {
    return form().findChild<QAction*>(u"encoding"_s + encodingCaption(encoding));
  }

  /// Opens Формат > Кодировка and chooses an encoding, as the user does.
  void chooseEncoding(TextEncoding encoding) {
    // No menu is popped up. Sending the signal by hand lets the form bring the items up to date
    // first, so the trigger meets the state a user's click would.
    Q_EMIT partOf<QMenu>(form(), u"encodingMenu")->aboutToShow();
    encodingItem(encoding)->trigger();
  }

  /// The encoding whose item is checked, with whether the items can be chosen.
  std::pair<TextEncoding, bool> checkedItem() {
    Q_EMIT partOf<QMenu>(form(), u"encodingMenu")->aboutToShow();
    const QAction* checked = partOf<QActionGroup>(form(), u"encodingGroup")->checkedAction();
    EXPECT_NE(checked, nullptr);
    // Each item carries its TextEncoding as an integer in data(), so the value is read from the
    // action and not guessed from its caption.
    return {static_cast<TextEncoding>(checked->data().toInt()), checked->isEnabled()};
  }

  /// What the bottom strip shows beside the file name; empty when nothing.
  QString shownEncoding() { return partOf<QLabel>(form(), u"encodingLabel")->isHidden() ? QString() : partOf<QLabel>(form(), u"encodingLabel")->text(); }

  /// Answers the question about unsaved changes by the button with that caption,
  /// after checking its text.
  void answerDiscardQuestion(const QString& expectedQuestion, const QString& button) {
    // Only registers the answer, so call it before the action that asks. The lambda runs after
    // this function has returned, which is why it holds copies of both strings: references could
    // dangle by then.
    dialogs.answerModal([expectedQuestion, button](QDialog& dialog) {
      // The cast is to a reference, so a dialog of another kind throws std::bad_cast instead of
      // passing unnoticed.
      auto& box = dynamic_cast<QMessageBox&>(dialog);
      EXPECT_EQ(box.text(), expectedQuestion);
      for (QAbstractButton* candidate : box.buttons()) {
        if (candidate->text() == button) {
          candidate->click();
          return;
        }
      }
      ADD_FAILURE() << "no button " << button.toStdString();
    });
  }

  // Gives the form a key and returns the same one, so a test can seal and decipher files outside
  // the form. The text is fixed, so a later call yields an equal key: a file sealed before a
  // restart can be opened after it.
  std::shared_ptr<const KeyMaterial> enterKey() {
    const DerivationResult derived = deriveKeyDigits("a code text of well over thirty characters, 0123456789");
    EXPECT_EQ(derived.outcome, Derivation::Derived);
    form().keys().takeKey(derived.key);
    return derived.key;
  }

  // Goes to the form by path, with no file dialog. Call enterKey() first, so that the form holds
  // the key the file was sealed with.
  void openEncrypted(const std::string& path) {
    runGuarded([this, &path] { form().openEncryptedFile(path); });
  }
};

// Each row is opened, read again in another encoding if it asks for that, checked and saved in
// place with no edit, so any difference in the bytes comes from opening or saving.
TEST_F(Encodings, EveryDocumentIsShownInItsEncodingAndSavedBackByteForByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<TextEncoding> reopenIn; ///< chosen under Формат > Кодировка after the open
    QString shown;
    TextEncoding encoding;
  };
  // Line ends are LF here for the CR LF files too, because toPlainText() gives LF between lines
  // whatever the file holds.
  const QString russian = u"Здравствуй, мир!\nВторая строка\n"_s;
  // The literals are UTF-8, so only the 1251 row is converted. The ASCII row reads the same in
  // UTF-8 and 1251 and is expected to count as 1251; it also has no final line end, which saving
  // must not add. The last two rows name an encoding to choose.
  const Case cases[] = {
      {"1251.txt", cp1251FromUtf8("Здравствуй, мир!\r\nВторая строка\r\n"), std::nullopt, russian,
       TextEncoding::Windows1251},
      {"utf8-lf.txt", "Здравствуй, мир!\nВторая строка\n", std::nullopt, russian, TextEncoding::Utf8},
      {"utf8-crlf.txt", "Здравствуй, мир!\r\nВторая строка\r\n", std::nullopt, russian, TextEncoding::Utf8},
      {"utf8-bom-lf.txt", kBom + "Здравствуй, мир!\nВторая строка\n", std::nullopt, russian, TextEncoding::Utf8},
      {"utf8-bom-crlf.txt", kBom + "Здравствуй, мир!\r\nВторая строка\r\n", std::nullopt, russian,
       TextEncoding::Utf8},
      {"ascii.txt", "Hello, world\r\nline two", std::nullopt, u"Hello, world\nline two"_s, TextEncoding::Windows1251},
      {"koi8r.txt", kKoi8rText, TextEncoding::Koi8R, u"Привет, мир\nЦарь\n"_s, TextEncoding::Koi8R},
      {"cp866.txt", kCp866Text, TextEncoding::Cp866, u"Привет, мир\nЁлка\n"_s, TextEncoding::Cp866},
  };
  for (const Case& c : cases) {
    const std::string path = document(c.name, c.bytes);
    openByDialog(path);
    if (c.reopenIn) {
      chooseEncoding(*c.reopenIn);
    }
    EXPECT_EQ(textAreaOf(form())->toPlainText(), c.shown) << c.name;
    EXPECT_EQ(checkedItem(), std::pair(c.encoding, true)) << c.name;
    EXPECT_EQ(shownFileName(), c.name);
    // Windows-1251 is the unmarked case: the strip stays empty for it and shows a caption for the
    // others.
    EXPECT_EQ(shownEncoding(), c.encoding == TextEncoding::Windows1251 ? QString() : encodingCaption(c.encoding))
        << c.name;
    // Reading the file again replaces the whole text, yet must not count as an edit.
    EXPECT_FALSE(textAreaOf(form())->isModified()) << c.name;

    partOf<QAction>(form(), u"saveTextFileAction")->trigger();
    // The byte order mark and the kind of line end do not appear in the shown text, so only the
    // bytes on disk tell whether they were kept.
    EXPECT_EQ(readBytes(path), c.bytes) << c.name;
  }
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(dialogs.saveQuestions().empty());
}

TEST_F(Encodings, Utf8DocumentSavedEncryptedHoldsItsBytesAndIsToldAgainOnOpening) {
  const std::string original = kBom + "Шифр и 中文\nвторая строка\n";
  const std::string plain = document("plain.txt", original);
  const auto key = enterKey();
  openByDialog(plain);
  // The name is given without an extension; the file is looked for below as secret.zek5, so the
  // chosen dialog entry has to supply it.
  dialogs.answerSave(workDir.file("secret"), kZek5SaveEntry);
  partOf<QAction>(form(), u"saveEncryptedFileAsAction")->trigger();
  const std::string sealed = workDir.file("secret.zek5");
  // Deciphered outside the form, so a mistake made alike in the form's saving and opening cannot
  // hide itself.
  const DecryptedDocument deciphered = decryptDocument(key, readBytes(sealed));
  ASSERT_EQ(deciphered.outcome, HeaderCheck::Good);
  EXPECT_EQ(deciphered.text, original);

  // Emptied first, so the text checked below can only come from the sealed file.
  textAreaOf(form())->setText({});
  openEncrypted(sealed);
  EXPECT_EQ(textAreaOf(form())->toPlainText(), u"Шифр и 中文\nвторая строка\n"_s);
  EXPECT_EQ(checkedItem(), std::pair(TextEncoding::Utf8, true));
  EXPECT_EQ(shownEncoding(), u"UTF-8"_s);
  const std::string sealedBytes = readBytes(sealed);
  partOf<QAction>(form(), u"saveEncryptedFileAction")->trigger(); // Шифрование > Сохранить
  // The sealed bytes themselves are compared: the same text under the same key has to seal to the
  // same file.
  EXPECT_EQ(readBytes(sealed), sealedBytes);
  EXPECT_TRUE(form().document().format().isEncrypted());
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(Encodings, EncryptedDocumentIsDecipheredAgainInTheChosenEncoding) {
  const auto key = enterKey();
  const std::string sealed = workDir.file("koi8.zek5");
  writeBytes(sealed, encryptDocument(key, kKoi8rText));
  openEncrypted(sealed);
  // The KOI8-R bytes are first taken for 1251. Were they told as KOI8-R at once, the choice below
  // would prove nothing, so the test stops here.
  ASSERT_EQ(checkedItem().first, TextEncoding::Windows1251);

  chooseEncoding(TextEncoding::Koi8R);

  EXPECT_EQ(textAreaOf(form())->toPlainText(), u"Привет, мир\nЦарь\n"_s);
  // Reading again must leave the document an encrypted one; the save that follows writes to the
  // sealed file, not to a plain one.
  EXPECT_TRUE(form().document().format().isEncrypted());
  partOf<QAction>(form(), u"saveEncryptedFileAction")->trigger();
  EXPECT_EQ(decryptDocument(key, readBytes(sealed)).text, kKoi8rText);
}

TEST_F(Encodings, CharactersOutside1251TypedIntoAUtf8DocumentAreSavedIntact) {
  const std::string path = document("notes.txt", "Заметки\n");
  openByHandOver(path);
  textAreaOf(form())->moveCaretToEnd();
  typeText(textAreaOf(form()), u"Китай 中国"_s);
  // This character lies outside the Basic Multilingual Plane and takes two UTF-16 units. One key
  // event carries both, so the pair arrives whole.
  QKeyEvent emoji(QEvent::KeyPress, 0, Qt::NoModifier, u"😀"_s);
  QApplication::sendEvent(textAreaOf(form()), &emoji);

  partOf<QAction>(form(), u"saveTextFileAction")->trigger();
  // The caret stood after the final LF, so the typed text forms a second line, and saving adds no
  // line end after it.
  EXPECT_EQ(readBytes(path), "Заметки\nКитай 中国😀");
  // Save As to a new name keeps the document's encoding too.
  dialogs.answerSave(workDir.file("copy"));
  partOf<QAction>(form(), u"saveTextFileAsAction")->trigger();
  EXPECT_EQ(readBytes(workDir.file("copy.txt")), "Заметки\nКитай 中国😀");
}

TEST_F(Encodings, NeverSavedTextIs1251AndTheMenuWorksOnlyForADocumentWithAFile) {
  ASSERT_TRUE(partOf<QMenu>(form(), u"formatMenu")->actions().contains(partOf<QMenu>(form(), u"encodingMenu")->menuAction()));
  EXPECT_EQ(partOf<QMenu>(form(), u"encodingMenu")->title(), u"Кодировка"_s);
  QStringList captions;
  for (const QAction* item : partOf<QMenu>(form(), u"encodingMenu")->actions()) {
    captions << item->text();
    EXPECT_TRUE(item->isCheckable());
  }
  EXPECT_EQ(captions, (QStringList{u"Windows-1251"_s, u"UTF-8"_s, u"KOI8-R"_s, u"CP866"_s}));

  typeText(textAreaOf(form()), u"Новый текст 中"_s);
  // The items are disabled because there is no file to read again.
  EXPECT_EQ(checkedItem(), std::pair(TextEncoding::Windows1251, false));
  // Triggering a disabled action does nothing, so the text stays 1251 and, though it is modified,
  // no question comes up; the count of modal dialogs at the end confirms it.
  chooseEncoding(TextEncoding::Utf8);
  EXPECT_EQ(checkedItem().first, TextEncoding::Windows1251);
  EXPECT_EQ(shownEncoding(), QString());
  dialogs.answerSave(workDir.file("new"));
  partOf<QAction>(form(), u"saveTextFileAsAction")->trigger();
  // 1251 has no code for the Chinese character, so a question mark is written in its place, while
  // the Cyrillic is kept.
  EXPECT_EQ(readBytes(workDir.file("new.txt")), cp1251FromUtf8("Новый текст ?"));
  // Saved, the document has a file to read again.
  EXPECT_EQ(checkedItem(), std::pair(TextEncoding::Windows1251, true));
  EXPECT_EQ(dialogs.modalCount(), 0);
}

TEST_F(Encodings, ReadingAgainAsksBeforeUnsavedChangesAreLostAndKeepsTheCaretLine) {
  const std::string path = document("old.txt", kKoi8rText + "\xF4\xD2\xC5\xD4\xD8\xD1\n"); // "Третья"
  openByHandOver(path);
  partOf<QAction>(form(), u"toggleWordWrapAction")->trigger(); // word wrap on: no reading position is kept, the caret line is
  // Lines count from zero, so 2 is the third line, the one appended to the sample above.
  textAreaOf(form())->putCaretOnLine(2);
  typeText(textAreaOf(form()), u"правка "_s);
  const QString question = u"Текст был изменён. Перечитать файл в кодировке KOI8-R? Изменения будут потеряны."_s;

  answerDiscardQuestion(question, u"Отмена"_s);
  chooseEncoding(TextEncoding::Koi8R);
  EXPECT_TRUE(textAreaOf(form())->toPlainText().contains(u"правка "_s));
  EXPECT_TRUE(textAreaOf(form())->isModified());
  // Qt checks a triggered item by itself, so after a cancelled choice the menu has to be set back
  // to the encoding still in use.
  EXPECT_EQ(checkedItem().first, TextEncoding::Windows1251);

  answerDiscardQuestion(question, u"Перечитать"_s);
  chooseEncoding(TextEncoding::Koi8R);
  // The typed word is gone, which shows that the text was read from the file and not converted
  // from what the text area held.
  EXPECT_EQ(textAreaOf(form())->toPlainText(), u"Привет, мир\nЦарь\nТретья\n"_s);
  EXPECT_FALSE(textAreaOf(form())->isModified());
  EXPECT_EQ(textAreaOf(form())->caretLine(), 2);
  EXPECT_EQ(checkedItem().first, TextEncoding::Koi8R);
  EXPECT_EQ(dialogs.modalCount(), 2);

  // Unchanged text is read again without a question; Windows-1251 reads it back.
  chooseEncoding(TextEncoding::Windows1251);
  // text() holds CR LF line ends while the file has bare LF, so the file's bytes go through crLf()
  // before they are compared.
  EXPECT_EQ(textAreaOf(form())->text(), crLf(readBytes(path)));
  EXPECT_EQ(textAreaOf(form())->caretLine(), 2);
  // Still the two questions answered above: unmodified text has nothing to lose.
  EXPECT_EQ(dialogs.modalCount(), 2);
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(Encodings, ReadingAgainRefusesWhatItCannotShowAndChangesNothing) {
  const std::string path = document("1251.txt", cp1251FromUtf8("Привет\r\n"));
  openByHandOver(path);
  chooseEncoding(TextEncoding::Utf8);
  // The whole list is compared, so exactly one message has appeared so far.
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Этот файл не в кодировке UTF-8"});
  EXPECT_EQ(textAreaOf(form())->toPlainText(), u"Привет\n"_s);
  EXPECT_EQ(checkedItem().first, TextEncoding::Windows1251);

  ASSERT_EQ(::unlink(path.c_str()), 0);
  // CP866 gives a character to every byte, so a refusal here can only come from the missing file,
  // not from bytes that do not fit.
  chooseEncoding(TextEncoding::Cp866);
  EXPECT_EQ(dialogs.messages().back(), "Этого файла нет");
  EXPECT_EQ(textAreaOf(form())->toPlainText(), u"Привет\n"_s);
  EXPECT_EQ(checkedItem().first, TextEncoding::Windows1251);
}

TEST_F(Encodings, EveryWayInTellsTheEncoding) {
  const std::string path = document("utf8.txt", "Ёлка\n");
  // Drops both the text and the path, so each way in starts without a document and cannot pass on
  // what the one before it left.
  const auto cleared = [this] {
    textAreaOf(form())->setText({});
    form().document().setPath({});
  };
  // A drop.
  form().openDroppedFiles({qStringFromPath(path)});
  EXPECT_EQ(textAreaOf(form())->toPlainText(), u"Ёлка\n"_s);
  // Последний файл (F3) on an empty text area.
  cleared();
  // Writes the settings entry by hand, so F3 finds this path whatever was opened before.
  IniFile(form().programState().settingsPath, SectionNames::CaseBlind).writeString("fon1", "ab9", path);
  partOf<QAction>(form(), u"openLastFileAction")->trigger();
  EXPECT_EQ(textAreaOf(form())->toPlainText(), u"Ёлка\n"_s);
  EXPECT_EQ(shownEncoding(), u"UTF-8"_s);
  // The open dialog.
  cleared();
  openByDialog(path);
  EXPECT_EQ(textAreaOf(form())->toPlainText(), u"Ёлка\n"_s);
}

TEST_F(Encodings, MixedLineEndsAndBreakCharactersAreSavedBackByteForByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<TextEncoding> reopenIn;
  };
  // The rows mix CR LF, LF and lone CR within one file, so no single line end kept per document
  // could restore them. QTextDocument::toPlainText() gives U+2028, U+2029, U+FDD0 and U+FDD1 as
  // line feeds, so text taken that way could not be written back either.
  const Case cases[] = {
      {"utf8-mixed.txt", "Первая\r\nвторая\nтретья\rчетвёртая\r\n", std::nullopt},
      {"utf8-breaks.txt", kBom + "а\u2028б\u2029в\uFDD0г\uFDD1\n\u2029", std::nullopt},
      {"koi8r-mixed.txt", "\xF0\xD2\xC9\r\n\xD7\xC5\xD4\n\n\xCD\xC9\xD2", TextEncoding::Koi8R},
      {"cp866-mixed.txt", "\x8F\xE0\xA8\r\n\xA2\xA5\r\xE2\n", TextEncoding::Cp866},
  };
  const auto key = enterKey();
  for (const Case& c : cases) {
    // Файл > Сохранить
    const std::string path = document(c.name, c.bytes);
    openByHandOver(path);
    if (c.reopenIn) {
      chooseEncoding(*c.reopenIn);
    }
    partOf<QAction>(form(), u"saveTextFileAction")->trigger();
    EXPECT_EQ(readBytes(path), c.bytes) << c.name;

    // Шифрование > Сохранить, for a document deciphered from the same bytes.
    const std::string sealed = workDir.file(std::string(c.name) + ".zek5");
    writeBytes(sealed, encryptDocument(key, c.bytes));
    openEncrypted(sealed);
    // Chosen again because the sealed file has a path of its own, and choices are kept by path.
    if (c.reopenIn) {
      chooseEncoding(*c.reopenIn);
    }
    partOf<QAction>(form(), u"saveEncryptedFileAction")->trigger();
    EXPECT_EQ(decryptDocument(key, readBytes(sealed)).text, c.bytes) << c.name;
  }
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(Encodings, TheChosenEncodingIsKeptForTheDocumentApartFromItsBookmarks) {
  // Word wrap on: leaving a document stores no reading position, so the bookmark
  // store holds nothing for it unless the choice put something there.
  partOf<QAction>(form(), u"toggleWordWrapAction")->trigger();
  const std::string path = document("koi8.txt", kKoi8rText);
  openByDialog(path);
  chooseEncoding(TextEncoding::Koi8R);
  ASSERT_EQ(shownEncoding(), u"KOI8-R"_s);

  const IniFile chosen(workDir.file("Encodings.ini"), SectionNames::AsFileNames);
  EXPECT_EQ(chosen.readString(path, "encoding", ""), "KOI8-R");
  // One section, named by the path: opening and choosing have stored nothing under another name.
  EXPECT_EQ(chosen.sectionNames(), std::vector<std::string>{path});
  const IniFile bookmarks(form().programState().bookmarksPath, SectionNames::AsFileNames);
  EXPECT_FALSE(bookmarks.sectionExists(path));
  partOf<QAction>(form(), u"showBookmarkedFilesAction")->trigger();
  ASSERT_NE(form().bookmarkedFilesWindow(), nullptr);
  EXPECT_EQ(form().bookmarkedFilesWindow()->m_fileList->count(), 0) << "no bookmarked document";
  form().bookmarkedFilesWindow()->closeWindow();
}

TEST_F(Encodings, EveryWayInOpensADocumentInTheEncodingChosenForIt) {
  const std::string path = document("koi8.txt", kKoi8rText);
  const auto key = enterKey();
  const std::string sealed = workDir.file("koi8.zek5");
  writeBytes(sealed, encryptDocument(key, kKoi8rText));
  openByDialog(path);
  chooseEncoding(TextEncoding::Koi8R);
  openEncrypted(sealed);
  // The plain and the sealed file are separate entries in the store, so each needs its own choice.
  chooseEncoding(TextEncoding::Koi8R);
  // Puts the document in the bookmarks store, so that the bookmarked-files window below has an
  // entry to open.
  IniFile(form().programState().bookmarksPath, SectionNames::AsFileNames).writeInteger(path, "mark", 0);

  // The program starts again: the choices come from the store.
  ASSERT_TRUE(closeProgram());
  startProgram();
  const QString russian = u"Привет, мир\nЦарь\n"_s;
  const std::string other = document("other.txt", "another document");
  // The lambdas capture by reference and run within this test, while the locals they use are
  // alive. A failed ASSERT inside one leaves only that lambda; the checks in the loop still run
  // and name the way.
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"open dialog", [&] { openByDialog(path); }},
      {"drop", [&] { form().openDroppedFiles({qStringFromPath(path)}); }},
      {"last file (F3)",
       [&] {
         textAreaOf(form())->setText({});
         IniFile(form().programState().settingsPath, SectionNames::CaseBlind).writeString("fon1", "ab9", path);
         partOf<QAction>(form(), u"openLastFileAction")->trigger();
       }},
      {"command line", [&] { form().openFileNamedAtStart(qStringFromPath(path)); }},
      {"bookmarked-files window",
       [&] {
         partOf<QAction>(form(), u"showBookmarkedFilesAction")->trigger();
         BookmarkedFilesWindow* window = form().bookmarkedFilesWindow();
         ASSERT_NE(window, nullptr);
         const QList<QListWidgetItem*> entries = window->m_fileList->findItems(qStringFromPath(path), Qt::MatchExactly);
         ASSERT_EQ(entries.size(), 1);
         window->m_fileList->setCurrentItem(entries.front());
         window->openSelectedFile();
         window->closeWindow();
       }},
      {"encrypted open",
       [&] {
         // The restarted program has to be given the key again; the same text yields the one the
         // file was sealed with.
         enterKey();
         openEncrypted(sealed);
       }},
  };
  for (const auto& [way, open] : ways) {
    // An ASCII document opened in between clears the strip, so the KOI8-R text and caption checked
    // after each way cannot be left over from the one before.
    openByHandOver(other);
    ASSERT_EQ(shownEncoding(), QString()) << way;
    open();
    EXPECT_EQ(textAreaOf(form())->toPlainText(), russian) << way;
    EXPECT_EQ(checkedItem().first, TextEncoding::Koi8R) << way;
    EXPECT_EQ(shownEncoding(), u"KOI8-R"_s) << way;
  }
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(Encodings, UnicodeSeparatorsAreCharactersOfTheirLine) {
  // U+2028 and U+2029 end no line: the lines are as the file's line ends make them.
  const std::string breaks = document("breaks.txt", "Абзац\u2029абзац\u2028строка\n");
  openByHandOver(breaks);
  // The LF at the end of the file closes the line and does not count as the start of a second,
  // empty one.
  EXPECT_EQ(textAreaOf(form())->lineCount(), 1);
  EXPECT_EQ(textAreaOf(form())->lineText(0), u"Абзац\u2029абзац\u2028строка"_s);
  // Read as 1251, the same bytes are other characters of the same one line.
  chooseEncoding(TextEncoding::Windows1251);
  EXPECT_EQ(textAreaOf(form())->lineCount(), 1);
}

TEST_F(Encodings, AChosenEncodingTheFileNoLongerFitsGivesWayToWhatTheBytesTell) {
  // Valid UTF-8 that opens as 1251; the user reads it as UTF-8.
  const std::string path = document("quote.txt", cp1251FromUtf8("В«Ы»"));
  openByHandOver(path);
  chooseEncoding(TextEncoding::Utf8);
  ASSERT_EQ(shownEncoding(), u"UTF-8"_s);

  // Another program writes the file as 1251 prose: it opens as 1251, without a word.
  writeBytes(path, cp1251FromUtf8("Ёлка и ель\r\n"));
  openByHandOver(path);
  EXPECT_EQ(textAreaOf(form())->toPlainText(), u"Ёлка и ель\n"_s);
  EXPECT_EQ(shownEncoding(), QString());
  // An encoding chosen by hand that does not fit brings a message; a remembered one that no longer
  // fits is passed over silently.
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(Encodings, ADocumentSavedUnderANewNameOpensThereInItsEncoding) {
  const std::string path = document("koi8.txt", kKoi8rText);
  openByDialog(path);
  chooseEncoding(TextEncoding::Koi8R);
  dialogs.answerSave(workDir.file("copy"));
  partOf<QAction>(form(), u"saveTextFileAsAction")->trigger();
  const std::string copy = workDir.file("copy.txt");
  ASSERT_EQ(readBytes(copy), kKoi8rText);
  enterKey();
  dialogs.answerSave(workDir.file("sealed"), kZek5SaveEntry);
  // The document is copy.txt by now, so KOI8-R has to survive two changes of name, the second into
  // an encrypted file.
  partOf<QAction>(form(), u"saveEncryptedFileAsAction")->trigger();
  // A name kept from a document that is gone, with the encoding chosen for it then.
  const std::string reused = workDir.file("reused.txt");
  // CP866 can read any bytes, so nothing in the new file would contradict this old entry; if
  // saving under the name left it in force, the UTF-8 text would open as wrong characters.
  IniFile(workDir.file("Encodings.ini"), SectionNames::AsFileNames).writeString(reused, "encoding", "CP866");
  openByDialog(document("utf8.txt", "Ёлка\n"));
  dialogs.answerSave(workDir.file("reused"));
  partOf<QAction>(form(), u"saveTextFileAsAction")->trigger();

  const QString russian = u"Привет, мир\nЦарь\n"_s;
  openByDialog(copy);
  EXPECT_EQ(textAreaOf(form())->toPlainText(), russian);
  EXPECT_EQ(shownEncoding(), u"KOI8-R"_s);
  openEncrypted(workDir.file("sealed.zek5"));
  EXPECT_EQ(textAreaOf(form())->toPlainText(), russian);
  EXPECT_EQ(shownEncoding(), u"KOI8-R"_s);
  // The bytes saved under the reused name tell their encoding: the old choice goes.
  openByDialog(reused);
  EXPECT_EQ(textAreaOf(form())->toPlainText(), u"Ёлка\n"_s);
  EXPECT_EQ(shownEncoding(), u"UTF-8"_s);
  EXPECT_TRUE(dialogs.messages().empty());
}

} // namespace
} // namespace scrivlet::testing
