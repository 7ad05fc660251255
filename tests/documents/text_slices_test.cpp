// A large document opens and saves a slice at a time: the window answers between
// slices, the progress in the bottom strip only grows, the reader can read the start
// of an opened document while the rest comes in, and the document commands do
// nothing meanwhile.

#include "documents/document_test.h"
#include "platform/text_file_form.h"
#include "platform/ini_file.h"
#include "platform/panel_button.h"
#include "platform/qt_text.h"
#include "shell/save_prompt.h"

#include <QDir>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

/// Russian prose as people have it: lines of about 30 bytes, CR LF line ends, a blank
/// line after every paragraph of six lines, no line break at the end.
std::string proseText(std::size_t length) {
  const std::string words[] = {cp1251FromUtf8("слово "), cp1251FromUtf8("текст "), cp1251FromUtf8("и "),
                               cp1251FromUtf8("документ, "), "Scrivlet ", cp1251FromUtf8("строка. ")};
  std::string text;
  text.reserve(length + 40);
  std::size_t lineStart = 0;
  for (std::size_t i = 0, lines = 0; text.size() < length; ++i) {
    text += words[(i * 7 + i / 5) % std::size(words)];
    if (text.size() - lineStart >= 28) {
      text += ++lines % 6 == 0 ? "\r\n\r\n" : "\r\n";
      lineStart = text.size();
    }
  }
  text.resize(length);
  while (text.back() == '\r' || text.back() == '\n') {
    text.back() = '.';
  }
  return text;
}

/// Lines "строка 0" to "строка <count - 1>" with CR LF between them, none at the end.
std::string numberedLines(int count) {
  std::string text;
  for (int line = 0; line < count; ++line) {
    text += cp1251FromUtf8("строка ") + std::to_string(line) + (line + 1 < count ? "\r\n" : "");
  }
  return text;
}

std::int64_t threadCpuNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

class TextSlices : public DocumentTest {
protected:
  /// Documents of a few megabytes go in as many slices as a very large one would.
  void SetUp() override {
    DocumentTest::SetUp();
    textAreaOf(form())->limitLoadSlices(std::size_t{256} << 10);
  }

  QProgressBar& progressBar() {
    auto* bar = form().findChild<QProgressBar*>(u"progressBar"_s);
    EXPECT_NE(bar, nullptr);
    return *bar;
  }

  /// Runs act once, at the first pass of the message loop that command lets run
  /// while the text area takes its text in.
  void whileLoading(const std::function<void()>& command, const std::function<void()>& act) {
    bool ran = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!ran && textAreaOf(form())->isLoading()) {
        ran = true;
        act();
      }
    });
    watch.start();
    command();
    watch.stop();
    EXPECT_TRUE(ran) << "the command let pending messages run while the text came in";
  }


  void storeReadingPosition(const std::string& path, int line) {
    IniFile(workDir.file("Bookmarks.ini"), SectionNames::AsFileNames).writeInteger(path, "end", line);
  }
};

TEST_F(TextSlices, FiftyMegabytesOpenWithTheWindowAnsweringAndTheProgressOnlyGrowing) {
  const std::string text = proseText(std::size_t{50} << 20);
  const std::string path = document("book.txt", text);
  form().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
  QProgressBar& bar = progressBar();

  struct Tick {
    std::int64_t wallNanoseconds;
    std::int64_t cpuNanoseconds;
    bool barShown;
    int barValue;
    bool documentShown; ///< some text on screen and the file's name below it
    bool loading;
  };
  std::vector<Tick> ticks;
  QElapsedTimer clock;
  clock.start();
  const auto tick = [&] {
    ticks.push_back({clock.nsecsElapsed(), threadCpuNanoseconds(), bar.isVisible(), bar.value(),
                     !textAreaOf(form())->isEmpty() && partOf<QLabel>(form(), u"fileNameLabel")->text() == u"book.txt"_s, textAreaOf(form())->isLoading()});
  };
  QTimer ticker;
  ticker.setInterval(50);
  QObject::connect(&ticker, &QTimer::timeout, tick);
  ticker.start();
  tick();
  openByHandOver(path);
  tick();
  ticker.stop();

  ASSERT_GT(ticks.size(), 3U) << "the timer ticked while the document loaded";
  // The work the program does between two ticks. Wall-clock time also counts the
  // time a shared machine gives to other programs, so it gets a bound that only
  // catches a frozen window.
  std::int64_t longestCpuGap = 0;
  std::int64_t longestWallGap = 0;
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    longestCpuGap = std::max(longestCpuGap, ticks[i].cpuNanoseconds - ticks[i - 1].cpuNanoseconds);
    longestWallGap = std::max(longestWallGap, ticks[i].wallNanoseconds - ticks[i - 1].wallNanoseconds);
  }
  RecordProperty("ticks", static_cast<int>(ticks.size()));
  RecordProperty("longestCpuGapMs", static_cast<int>(longestCpuGap / 1'000'000));
  RecordProperty("longestWallGapMs", static_cast<int>(longestWallGap / 1'000'000));
  RecordProperty("openMs", static_cast<int>(ticks.back().wallNanoseconds / 1'000'000));
  EXPECT_LE(longestCpuGap, 200'000'000) << "work between two ticks of a 50 ms timer";
  EXPECT_LE(longestWallGap, 2'000'000'000) << "the window froze";

  // The bar appears once, grows, and goes when the document is in.
  const auto firstShown = std::find_if(ticks.begin(), ticks.end(), [](const Tick& t) { return t.barShown; });
  ASSERT_NE(firstShown, ticks.end()) << "an open of seconds shows its progress";
  const auto lastShown = std::find_if(ticks.rbegin(), ticks.rend(), [](const Tick& t) { return t.barShown; });
  int value = 0;
  for (auto t = firstShown; t != lastShown.base(); ++t) {
    EXPECT_TRUE(t->barShown) << "tick " << t - ticks.begin();
    EXPECT_GE(t->barValue, value) << "tick " << t - ticks.begin();
    value = t->barValue;
  }
  EXPECT_GT(value, firstShown->barValue);
  EXPECT_FALSE(bar.isVisible());
  // The document is on screen, for reading, while the rest of it loads.
  const auto firstWithDocument = std::find_if(ticks.begin(), ticks.end(), [](const Tick& t) { return t.documentShown; });
  ASSERT_NE(firstWithDocument, ticks.end());
  EXPECT_TRUE(firstWithDocument->loading);
  EXPECT_TRUE(std::all_of(firstWithDocument, ticks.end(), [](const Tick& t) { return t.documentShown; }));

  EXPECT_FALSE(textAreaOf(form())->isLoading());
  EXPECT_FALSE(textAreaOf(form())->isModified());
  EXPECT_EQ(static_cast<std::size_t>(textAreaOf(form())->lineCount()), countTextLines(text));
  EXPECT_EQ(form().document().path(), path);
  EXPECT_FALSE(QGuiApplication::overrideCursor());
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(TextSlices, CommandsDuringAnOpenDoNothingAndACloseWaits) {
  const std::string text = proseText(std::size_t{16} << 20);
  const std::string path = document("book.txt", text);
  const std::string other = document("other.txt", cp1251FromUtf8("другой документ"));
  textAreaOf(form())->setText("the text before");
  form().show();
  bool closeWentAhead = false;

  const std::size_t ran =
      runWithInterference([this, &path] { openByHandOver(path); },
                          {
                              [this] { typeText(textAreaOf(form()), u"Ж"_s); },
                              [this] { partOf<QAction>(form(), u"saveTextFileAction")->trigger(); },
                              [this] { partOf<QAction>(form(), u"saveTextFileAsAction")->trigger(); },
                              [this] { partOf<QAction>(form(), u"openTextFileAction")->trigger(); },
                              [this, &other] { form().openDroppedFiles({qStringFromPath(other)}); },
                              [this] { partOf<QAction>(form(), u"openEncryptedFileAction")->trigger(); },
                              [this] { partOf<QAction>(form(), u"saveEncryptedFileAction")->trigger(); },
                              [this] { partOf<QAction>(form(), u"saveEncryptedFileAsAction")->trigger(); },
                              [this, &closeWentAhead] { closeWentAhead = form().close(); },
                          });
  ASSERT_EQ(ran, 9U) << "the open let pending messages run between its slices";

  EXPECT_TRUE(shownText() == text);
  EXPECT_FALSE(textAreaOf(form())->isModified());
  EXPECT_EQ(form().document().path(), path);
  EXPECT_EQ(form().document().savePath(), path);
  EXPECT_FALSE(form().document().format().isEncrypted());
  EXPECT_FALSE(form().isDocumentBusy());
  EXPECT_TRUE(readBytes(path) == text) << "nothing was saved over the document";
  EXPECT_EQ(filesInWorkDir(), (QStringList{u"book.txt"_s, u"other.txt"_s}));
  EXPECT_TRUE(dialogs.openQuestions().empty());
  EXPECT_TRUE(dialogs.saveQuestions().empty());
  EXPECT_TRUE(saveAsAsksForAName());
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_FALSE(textAreaOf(form())->isReadOnly()) << "the text takes edits again";
  EXPECT_TRUE(openAsksForAFile());

  // The close waited for the open and runs now; nothing is unsaved, so no prompt.
  expectWaitingCloseGoesAheadWithoutAPrompt(closeWentAhead);
}

// A file dropped while a large document opens is opened once that open is done;
// F3 meanwhile says the document is still opening, and the note goes with the open.
TEST_F(TextSlices, ADropDuringAnOpenOpensAfterItAndF3SaysWhyItWaits) {
  const std::string path = document("book.txt", proseText(std::size_t{16} << 20));
  const std::string other = document("other.txt", cp1251FromUtf8("другой документ"));
  IniFile(workDir.file("Scrivlet.ini"), SectionNames::CaseBlind).writeString("fon1", "ab9", other);
  form().show();
  const QLabel& notice = *form().findChild<QLabel*>(u"busyNotice"_s);
  bool noticeShown = false;

  const std::size_t ran = runWithInterference([this, &path] { openByHandOver(path); },
                                              {
                                                  [this] { partOf<QAction>(form(), u"openLastFileAction")->trigger(); },
                                                  [&] { noticeShown = notice.isVisible(); },
                                                  [this, &other] { form().openDroppedFiles({qStringFromPath(other)}); },
                                              });
  ASSERT_EQ(ran, 3U) << "the open let pending messages run between its slices";
  EXPECT_TRUE(noticeShown);
  EXPECT_EQ(notice.text(), u"Документ ещё открывается"_s);
  EXPECT_FALSE(notice.isVisible());
  EXPECT_EQ(form().document().path(), path) << "the drop waits for the open";

  QCoreApplication::processEvents();
  EXPECT_EQ(form().document().path(), other);
  EXPECT_EQ(shownText(), cp1251FromUtf8("другой документ"));
  EXPECT_FALSE(textAreaOf(form())->isModified());
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(TextSlices, ReadingPositionIsRestoredWhenItsLineArrivesUnlessTheReaderHasMoved) {
  constexpr int kLines = 200'000;
  constexpr int kFarLine = kLines - 10;
  const std::string text = numberedLines(kLines);
  struct Case {
    const char* name;
    int stored;
    std::function<void(MainWindow&)> duringLoad;
    int caretLineAfter;
  };
  const Case cases[] = {
      {"line still to come", kFarLine, nullptr, kFarLine},
      {"last line, without a line break", kLines - 1, nullptr, kLines - 1},
      {"line beyond the text", kLines, nullptr, 0},
      {"reader moved the caret", kFarLine, [](MainWindow& f) { QTest::keyClick(textAreaOf(f), Qt::Key_Down); }, 1},
      {"reader scrolled",
       kFarLine,
       [](MainWindow& f) { textAreaOf(f)->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); }, 0},
      {"word wrap turned on", kFarLine, [](MainWindow& f) { partOf<QAction>(f, u"toggleWordWrapAction")->trigger(); }, 0},
      // The auto-scroll waits for the reading position and goes on from there.
      {"auto-scroll tick",
       kFarLine,
       [](MainWindow& f) {
         textAreaOf(f)->setFocus();
         f.autoScroll().scrollOneLine();
       },
       kFarLine},
  };
  form().show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (textAreaOf(form())->isWordWrapOn()) {
      partOf<QAction>(form(), u"toggleWordWrapAction")->trigger();
    }
    form().document().setPath({});
    const std::string path = document(std::string(c.name) + ".txt", text);
    storeReadingPosition(path, c.stored);
    whileLoading([this, &path] { openByHandOver(path); },
                 [this, &c] {
                   EXPECT_EQ(textAreaOf(form())->caretLine(), 0) << "the line has not arrived yet";
                   EXPECT_EQ(form().bookmarkPanel().list()->count(), 1) << "the bookmarks are listed at once";
                   if (c.duringLoad) {
                     c.duringLoad(form());
                   }
                 });
    EXPECT_EQ(textAreaOf(form())->caretLine(), c.caretLineAfter);
    EXPECT_FALSE(textAreaOf(form())->isModified());
  }
}

TEST_F(TextSlices, ReadingPositionAlreadyInIsRestoredWithTheFirstSlice) {
  const std::string path = document("book.txt", numberedLines(200'000));
  storeReadingPosition(path, 3);
  form().show();
  whileLoading([this, &path] { openByHandOver(path); },
               [this] {
                 EXPECT_EQ(textAreaOf(form())->caretLine(), 3);
                 // The reader reads on from there.
                 QTest::keyClick(textAreaOf(form()), Qt::Key_Down);
               });
  EXPECT_EQ(textAreaOf(form())->caretLine(), 4);
}

TEST_F(TextSlices, EditingModeChosenDuringAnOpenHoldsOnceTheTextIsIn) {
  const std::string path = document("book.txt", numberedLines(200'000));
  form().show();
  whileLoading([this, &path] { openByHandOver(path); },
               [this] {
                 typeText(textAreaOf(form()), u"Ж"_s);
                 partOf<QAction>(form(), u"toggleEditingAction")->trigger(); // Текст > Редактировать текст: off
               });
  EXPECT_TRUE(form().appearance().isReadOnly());
  EXPECT_FALSE(partOf<QAction>(form(), u"toggleEditingAction")->isChecked());
  EXPECT_TRUE(textAreaOf(form())->isReadOnly());
  EXPECT_TRUE(shownText() == numberedLines(200'000)) << "nothing was typed into the loading text";

  partOf<QAction>(form(), u"toggleEditingAction")->trigger();
  typeText(textAreaOf(form()), u"Ж"_s);
  EXPECT_EQ(shownText().substr(0, 1), cp1251FromUtf8("Ж"));
  EXPECT_TRUE(textAreaOf(form())->isModified());
}

TEST_F(TextSlices, CommandsDuringASaveDoNothingAndEditsMadeMeanwhileStayUnsaved) {
  const std::string text = proseText(std::size_t{16} << 20);
  const std::string other = document("other.txt", cp1251FromUtf8("другой документ"));
  textAreaOf(form())->setText(text);
  textAreaOf(form())->setModified(true);
  form().show();
  bool closeWentAhead = false;

  dialogs.answerSave(workDir.file("saved"));
  const std::size_t ran =
      runWithInterference([this] { partOf<QAction>(form(), u"saveTextFileAsAction")->trigger(); },
                          {
                              [this] { typeText(textAreaOf(form()), u"Ж"_s); },
                              [this] { partOf<QAction>(form(), u"saveTextFileAction")->trigger(); },
                              [this] { partOf<QAction>(form(), u"saveTextFileAsAction")->trigger(); },
                              [this] { partOf<QAction>(form(), u"openTextFileAction")->trigger(); },
                              [this, &other] { form().openDroppedFiles({qStringFromPath(other)}); },
                              [this] { partOf<QAction>(form(), u"saveEncryptedFileAction")->trigger(); },
                              [this, &closeWentAhead] { closeWentAhead = form().close(); },
                          });
  ASSERT_EQ(ran, 7U) << "the save let pending messages run between its slices";

  // One complete file: the text as it was when the save began.
  EXPECT_TRUE(readBytes(workDir.file("saved.txt")) == text);
  EXPECT_EQ(filesInWorkDir().filter(u"txt"_s), (QStringList{u"other.txt"_s, u"saved.txt"_s}));
  // The edit made meanwhile is on screen and still counts as unsaved.
  EXPECT_TRUE(shownText() == cp1251FromUtf8("Ж") + text);
  EXPECT_TRUE(textAreaOf(form())->isModified());
  EXPECT_EQ(form().document().path(), workDir.file("saved.txt"));
  EXPECT_FALSE(form().isDocumentBusy());
  EXPECT_EQ(dialogs.saveQuestions().size(), 1U);
  EXPECT_TRUE(dialogs.openQuestions().empty());
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_FALSE(progressBar().isVisible());
  EXPECT_TRUE(saveAsAsksForAName());

  // The close waited for the save. It runs now and asks about the unsaved edit;
  // "Нет" closes without saving.
  EXPECT_FALSE(closeWentAhead);
  EXPECT_TRUE(form().isVisible());
  dialogs.answerModal([](QDialog& dialog) {
    QTest::mouseClick(dynamic_cast<SavePrompt&>(dialog).m_discardButton, Qt::LeftButton);
  });
  QCoreApplication::processEvents();
  EXPECT_FALSE(form().isVisible());
  EXPECT_TRUE(readBytes(workDir.file("saved.txt")) == text);
}

} // namespace
} // namespace scrivlet::testing
