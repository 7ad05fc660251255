// The code window: its controls, loading and saving a code text, and "Код".

#include "encryption_window_fixture.h"

#include "../support/process_memory_scan.h"

#include "encryption/key_schedule.h"
#include "encryption/key_store.h"
#include "platform/file_names.h"
#include "platform/qt_text.h"
#include "platform/text_file_form.h"

#include <QFile>
#include <QKeyEvent>

#include <sys/stat.h>

#include <algorithm>
#include <span>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

using CodeWindowTest = EncryptionWindowTest;

// These are compared with the shown messages as whole strings, so they must match the program's
// wording character for character, the double space in kFileExists included.
const std::string kNoCode = "Нет кода";
const std::string kTooFew = "Мало символов кода. Должно быть боле 30 символов.";
const std::string kFileExists = "Файл с таким именем  уже существует. Замените имя файла";

// The checks run in a callback while the window is open. The checked flag proves that the callback
// ran to its end; otherwise a window that did not open would let the test pass.
TEST_F(CodeWindowTest, ShowsItsControlsAndAFreshMemoEveryTime) {
  bool checked = false;
  withCodeWindow([&checked](CodeWindow& window) {
    EXPECT_EQ(window.objectName(), u"CodeWindow"_s);
    EXPECT_EQ(window.windowTitle(), u"Код"_s);
    EXPECT_EQ(window.size(), QSize(592, 366));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0, 204, 204));
    EXPECT_EQ(window.m_codeTextArea->geometry(), QRect(0, 0, 592, 329));
    EXPECT_EQ(window.m_codeTextArea->scrollBars(), ScrollBars::Vertical);
    EXPECT_TRUE(window.m_codeTextArea->isWordWrapOn());
    struct Expected {
      PanelButton* panel;
      QString caption;
      QRect geometry;
    };
    for (const auto& [panel, caption, geometry] : {Expected{window.m_openCodeFileButton, u"Открыть"_s, {160, 336, 70, 25}},
                                                   Expected{window.m_saveCodeFileButton, u"Сохранить"_s, {304, 336, 80, 25}},
                                                   Expected{window.m_deriveKeyButton, u"Код"_s, {472, 336, 70, 25}}}) {
      EXPECT_EQ(panel->caption(), caption);
      EXPECT_EQ(panel->geometry(), geometry);
      EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0, 255, 255));
      EXPECT_EQ(panel->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_TRUE(window.m_codeTextArea->isEmpty());
    // Leaves text behind on purpose, so that the empty memo at the second opening shows that
    // nothing was carried over.
    typeText(window.m_codeTextArea, u"секрет"_s);
    checked = true;
  });
  ASSERT_TRUE(checked);
  EXPECT_EQ(form().findChildren<CodeWindow*>().size(), 0) << "the closed window is destroyed";

  withCodeWindow([](CodeWindow& window) { EXPECT_TRUE(window.m_codeTextArea->isEmpty()); });
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(CodeWindowTest, AcceptedCodeReplacesTheKeyAndClosesTheWindow) {
  bool closed = false;
  withCodeWindow([&closed](CodeWindow& window) {
    typeText(window.m_codeTextArea, QString::fromStdString(firstCodeText()));
    QTest::mouseClick(window.m_deriveKeyButton, Qt::LeftButton);
    // Has to be read inside the callback, because the window is destroyed once it closes.
    closed = !window.isVisible();
  });
  EXPECT_TRUE(closed);
  EXPECT_TRUE(form().keys().hasKey());
  ASSERT_NE(form().keys().currentKey(), nullptr);
  // Compares the digits and not the pointers: firstKey() is a separate derivation of the same code
  // text.
  EXPECT_EQ(form().keys().currentKey()->digits(), firstKey()->digits());
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_FALSE(QGuiApplication::overrideCursor()) << "busy cursor restored";

  // A second code replaces the first.
  enterCode(secondCodeText());
  ASSERT_NE(form().keys().currentKey(), nullptr);
  EXPECT_EQ(form().keys().currentKey()->digits(), secondKey()->digits());
}

TEST_F(CodeWindowTest, RejectedCodeDisablesTheKeyAndKeepsTheWindowOpen) {
  struct Case {
    std::string codeText;
    std::string message;
  };
  // In the last row the 12990 blanks leave room for only 10 of the 33 other characters within the
  // first 13000. Counted in full, 33 would be enough, so the row fails if the limit is not
  // applied.
  const Case cases[] = {
      {"", kNoCode},
      {" \r\n  \r\n", kNoCode},
      {"abcdefghij klmnopqrst\r\nuvwxyz012", kTooFew}, // 29 non-blank characters
      {std::string(12990, ' ') + std::string(29, 'x') + "yyyy", kTooFew}, // only 13000 count
  };
  // Puts a key in force first, so that each rejection has something to disable; the enterCode at
  // the end of the loop does the same for the next case.
  enterCode(firstCodeText());
  for (const Case& rejected : cases) {
    SCOPED_TRACE(rejected.codeText.size());
    dialogs.clearMessages();
    // Watches the digits in force without holding them.
    const std::weak_ptr<const KeyMaterial> keyBefore = form().keys().currentKey();
    bool stayedOpen = false;
    std::string textAfter;
    withCodeWindow([&](CodeWindow& window) {
      window.m_codeTextArea->setText(rejected.codeText);
      QTest::mouseClick(window.m_deriveKeyButton, Qt::LeftButton);
      stayedOpen = window.isVisible();
      textAfter = window.m_codeTextArea->text();
    });
    EXPECT_TRUE(stayedOpen);
    // The rejected text stays in the memo untouched, so the user can correct it instead of typing
    // it again.
    EXPECT_EQ(textAfter, rejected.codeText);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{rejected.message});
    EXPECT_FALSE(form().keys().hasKey());
    EXPECT_EQ(form().keys().currentKey(), nullptr);
    // The old digits stay in memory, no longer handed out; a later success re-enables.
    const std::shared_ptr<const KeyMaterial> heldDigits = keyBefore.lock();
    // Only the program can have kept the digits alive, as the test held just a weak pointer. A
    // shared one taken before the rejection would make this check pass by itself.
    ASSERT_NE(heldDigits, nullptr);
    EXPECT_EQ(heldDigits->digits(), firstKey()->digits());
    enterCode(firstCodeText());
    EXPECT_TRUE(form().keys().hasKey());
  }
}

TEST_F(CodeWindowTest, OpensACodeTextFileAndGivesTheSameKey) {
  // Lone CR and LF become line breaks; the derivation ignores them anyway.
  const std::string bytes = "The quick brown fox\njumps over\rthe lazy dog 0123456789";
  writeBytes(workDir.file("code.txt"), bytes);

  // The answers are queued and used up in order, one for each click on the open button below.
  dialogs.answerOpen(std::nullopt);                     // cancelled: nothing
  dialogs.answerOpen(workDir.file("missing.txt"));      // no such file: nothing
  dialogs.answerOpen(workDir.file("code.txt"));
  std::vector<std::string> loaded;
  withCodeWindow([&loaded](CodeWindow& window) {
    window.m_codeTextArea->setText("old text");
    for (int attempt = 0; attempt < 3; ++attempt) {
      QTest::mouseClick(window.m_openCodeFileButton, Qt::LeftButton);
      loaded.push_back(window.m_codeTextArea->text());
    }
    QTest::mouseClick(window.m_deriveKeyButton, Qt::LeftButton);
  });
  // The cancelled dialog and the missing file both leave "old text" in place without a message;
  // only the third attempt replaces it.
  EXPECT_EQ(loaded, (std::vector<std::string>{"old text", "old text",
                                              "The quick brown fox\r\njumps over\r\nthe lazy dog 0123456789"}));
  ASSERT_EQ(dialogs.openQuestions().size(), 3U);
  EXPECT_EQ(dialogs.openQuestions()[0].filter, u"Текстовые файлы (*.txt);;Текстовые файлы (*.TXT)"_s);
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(form().keys().hasKey());
  ASSERT_NE(form().keys().currentKey(), nullptr);
  // The expected digits come from the raw bytes with their lone CR and LF, while the window
  // derived from text with full CR LF pairs. Equal digits show that the kind of line break does
  // not affect the key.
  EXPECT_EQ(form().keys().currentKey()->digits(), deriveKeyDigits(bytes).key->digits());
}

TEST_F(CodeWindowTest, ACodeTextFileBeyondTheDocumentCapacityIsRefused) {
  // Sets the assumed memory to 16 << 20 = 16777216 bytes before documentCapacity() is asked for
  // the file size, so both the test and the window work with the same limit.
  assumeAvailableMemoryForTests(std::uint64_t{16} << 20);
  const std::string path = workDir.file("huge.txt");
  writeBytes(path, "");
  QFile file(qStringFromPath(path));
  // One byte more than the capacity, the smallest size that must be refused.
  ASSERT_TRUE(file.resize(static_cast<qint64>(documentCapacity() + 1))); // sparse
  dialogs.answerOpen(path);
  std::string textAfter;
  withCodeWindow([&textAfter](CodeWindow& window) {
    window.m_codeTextArea->setText("kept");
    QTest::mouseClick(window.m_openCodeFileButton, Qt::LeftButton);
    textAfter = window.m_codeTextArea->text();
  });
  EXPECT_EQ(textAfter, "kept");
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Text exceeds memo capacity"});
  EXPECT_FALSE(QGuiApplication::overrideCursor());
  // The assumption is not tied to the fixture, so it is taken back here, or later tests would run
  // with it too.
  assumeAvailableMemoryForTests(std::nullopt);
}

TEST_F(CodeWindowTest, SavesTheCodeTextUnderATxtNameForItsOwnerOnly) {
  struct Case {
    std::string chosen;
    std::string written;
  };
  // ".txt" is added unless the name already ends in exactly that, in lower case: "plans.txt" stays
  // as it is, while "list.TXT" becomes "list.TXT.txt" and "key.dat" becomes "key.dat.txt".
  const Case cases[] = {
      {"notes", "notes.txt"},
      {"plans.txt", "plans.txt"},
      {"list.TXT", "list.TXT.txt"},
      {"key.dat", "key.dat.txt"},
      {cp1251("Ключ"), cp1251("Ключ.txt")},
  };
  const std::string codeText = cp1251("первая строка\r\nвторая строка\r\n");
  for (const Case& saved : cases) {
    SCOPED_TRACE(saved.chosen);
    dialogs.answerSave(workDir.file(saved.chosen));
    withCodeWindow([&codeText](CodeWindow& window) {
      window.m_codeTextArea->setText(codeText);
      QTest::mouseClick(window.m_saveCodeFileButton, Qt::LeftButton);
    });
    const std::string path = workDir.file(saved.written);
    // The file holds the memo's bytes as they are, in code page 1251 and with the final line
    // break, with nothing added or converted.
    EXPECT_EQ(readBytes(path), codeText);
    struct stat status {};
    // The program's path may hold 1251 bytes, as in the last case, so it is turned into the name
    // used on disk before the system call.
    ASSERT_EQ(::stat(nativeFileName(path).c_str(), &status), 0);
    // Read and write for the owner and nothing for group or others, since whoever reads the code
    // text can derive the key.
    EXPECT_EQ(status.st_mode & 0777, 0600U);
  }
  ASSERT_EQ(dialogs.saveQuestions().size(), std::size(cases));
  EXPECT_EQ(dialogs.saveQuestions()[0].fileName, qStringFromPath(workDir.file("Scrivlet.txt")));
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_FALSE(form().keys().hasKey()) << "saving derives nothing";
}

TEST_F(CodeWindowTest, NeverSavesOverAnExistingFile) {
  writeBytes(workDir.file("Scrivlet.txt"), "kept");
  dialogs.answerSave(std::nullopt);                      // cancelled
  dialogs.answerSave(workDir.file("Scrivlet.txt"));      // the preset name, taken
  // The check for an existing file has to come after the ending is added: "Scrivlet" itself is
  // free, but "Scrivlet.txt" is taken.
  dialogs.answerSave(workDir.file("Scrivlet"));          // the same file once ".txt" is added
  bool stayedOpen = false;
  withCodeWindow([&stayedOpen](CodeWindow& window) {
    window.m_codeTextArea->setText("a code text that must not reach the file");
    for (int attempt = 0; attempt < 3; ++attempt) {
      QTest::mouseClick(window.m_saveCodeFileButton, Qt::LeftButton);
    }
    stayedOpen = window.isVisible();
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(readBytes(workDir.file("Scrivlet.txt")), "kept");
  // Three clicks give two messages, because the cancelled dialog says nothing.
  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{kFileExists, kFileExists}));
  // A name that already ends in ".txt" must not get a second ending as a way around the taken one.
  EXPECT_FALSE(fileExists(workDir.file("Scrivlet.txt.txt")));
}

// The code window needs no main window: a parent, the key store it derives into and
// the program folder where Сохранить offers its file.
class CodeWindowOnItsOwn : public ::testing::Test {
protected:
  TempWorkDir workDir;
  ScriptedDialogHost dialogs;
  // The tests make their window as a local object, so it is destroyed before this parent. A parent
  // that went first would try to delete a child that lives on the stack.
  QWidget parent;
  KeyStore keys;
};

TEST_F(CodeWindowOnItsOwn, DerivesIntoItsKeyStoreAndOffersItsProgramFolder) {
  const std::string programDir = workDir.file("program");
  // Lives on the stack and is opened with show(), so the test goes straight on and can still ask
  // for visibility and result after the window has closed.
  CodeWindow window(keys, programDir, &parent);
  EXPECT_EQ(window.parentWidget(), &parent);
  window.show();

  // A rejected code leaves the store without a key and the window open.
  window.m_codeTextArea->setText("too short");
  QTest::mouseClick(window.m_deriveKeyButton, Qt::LeftButton);
  EXPECT_FALSE(keys.hasKey());
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kTooFew});

  dialogs.answerSave(std::nullopt);
  QTest::mouseClick(window.m_saveCodeFileButton, Qt::LeftButton);
  ASSERT_EQ(dialogs.saveQuestions().size(), 1U);
  // The offered folder is the one given to the constructor; no main window or its document is
  // asked.
  EXPECT_EQ(dialogs.saveQuestions()[0].fileName, qStringFromPath(programDir + "/Scrivlet.txt"));

  window.m_codeTextArea->setText(firstCodeText());
  QTest::mouseClick(window.m_deriveKeyButton, Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Accepted);
  ASSERT_TRUE(keys.hasKey());
  EXPECT_EQ(keys.currentKey()->digits(), firstKey()->digits());
  // Still the one message from the rejected code: neither the cancelled save nor the accepted code
  // adds another.
  EXPECT_EQ(dialogs.messages().size(), 1U);
}

// Once the window has gone, no copy of its code text is left in the process: neither
// the bytes put in nor those typed, in 1251 or as the characters laid out on screen.
// The test reads the process's own memory; what it keeps on purpose lives in the
// scan area, which the scan leaves out.
TEST_F(CodeWindowOnItsOwn, LeavesNoCopyOfTheCodeTextOnceItGoes) {
  memory_scan::ScanArea area;
  if (const char* const reason = memory_scan::reasonToSkip(area)) {
    GTEST_SKIP() << reason;
  }
  constexpr std::size_t kLineLength = 40;
  // The room is two lines of 40 characters plus 2 bytes for the line break between them, 82 in
  // all, so the second line starts at offset 42.
  const std::string_view putIn = memory_scan::writeRandomCodeText(area.takeRoom(2 * kLineLength + 2), kLineLength);
  const std::string_view typed = memory_scan::writeRandomCodeText(area.takeRoom(kLineLength), kLineLength);
  // The second line put in: the first bytes of a released buffer hold the allocator's links.
  const std::string_view secondLine = putIn.substr(kLineLength + 2);
  // Builds the form that Qt text has in memory on a little-endian machine: each character's byte
  // followed by a zero, so 40 characters take 80 bytes. The pattern itself is put in the scan
  // area, or the scan would find it there and count it as a leftover.
  const auto asUtf16 = [&area](std::string_view line) {
    const std::span<unsigned char> room = area.takeRoom(2 * line.size());
    for (std::size_t index = 0; index < line.size(); ++index) {
      room[2 * index] = static_cast<unsigned char>(line[index]);
      room[2 * index + 1] = 0;
    }
    return memory_scan::Pattern(room);
  };
  const auto asBytes = [](std::string_view line) {
    return memory_scan::Pattern(reinterpret_cast<const unsigned char*>(line.data()), line.size());
  };
  // The counts come back in this order, and the checks at the end rely on it by index.
  const std::vector<memory_scan::Pattern> patterns = {asBytes(secondLine), asBytes(typed), asUtf16(secondLine),
                                                      asUtf16(typed)};
  {
    // A key store of its own, so that it goes together with the window at the end of the block and
    // the second scan runs with both gone.
    KeyStore ownKeys;
    CodeWindow window(ownKeys, workDir.file("program"), &parent);
    window.show();
    // The screen form of the text exists only once the window is really shown, so the test waits
    // for that before it fills the memo.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.m_codeTextArea->setText(putIn);
    // The typed line has to come after the text put in; typed in the middle, it would split the
    // second line and its pattern would not be found.
    window.m_codeTextArea->setCaretPosition(putIn.size());
    // Typed a key at a time, so that no event holds more than one character.
    const auto press = [&window](int key, const QString& text) {
      QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
      QCoreApplication::sendEvent(window.m_codeTextArea, &event);
    };
    // Starts a new line, so that the typed characters form a line of their own and are laid out in
    // one piece.
    press(Qt::Key_Return, u"\r"_s);
    for (const char character : typed) {
      press(0, QString(QLatin1Char(character)));
    }
    // Paints at once instead of waiting for the event loop, so that the laid-out characters are
    // there when the scan starts.
    window.m_codeTextArea->repaint();
    // The control for the test: each pattern must be found exactly once while the window lives.
    // Without it, the zero counts at the end could just mean that the scan finds nothing.
    ASSERT_EQ(area.countInProcessMemory(patterns), (std::vector<std::size_t>{1, 1, 1, 1}))
        << "the text area holds what was put in and typed, and shows it";
    // Derives a key before the window goes, so that copies made on the way through the derivation
    // are searched for as well.
    QTest::mouseClick(window.m_deriveKeyButton, Qt::LeftButton);
    ASSERT_TRUE(ownKeys.hasKey());
  }
  // Must stay outside the block, after the destructors of the window and its key store have run.
  const std::vector<std::size_t> counts = area.countInProcessMemory(patterns);
  EXPECT_EQ(counts[0], 0U) << "copies of the line put in";
  EXPECT_EQ(counts[1], 0U) << "copies of the line typed";
  EXPECT_EQ(counts[2], 0U) << "characters of the line put in";
  EXPECT_EQ(counts[3], 0U) << "characters of the line typed";
}

} // namespace
} // namespace scrivlet::testing
