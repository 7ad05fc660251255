/*
 * Checks how the settings file shapes the window at start and what a close writes back to it. Most
 * tests write lines of section "fon1", start the program over them, look at the window, then have
 * the settings written and read the file again from disk. The file must be in place before the
 * start, because that is when it is read. At a close, size, maximized state and read-only mode are
 * written only when they differ from what was loaded, while the interval is written even when
 * unchanged.
 */
#include "documents/unprivileged.h"
#include "platform/file_names.h"
#include "platform/font_dialog.h"
#include "platform/ini_file.h"
#include "support/held_lock.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QTimer>

#include <optional>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

// A test may start the program several times, and form() then returns the window of the latest
// start. A reference taken from an earlier start should not be used after the next one.
class Settings : public MainWindowTest {
protected:
  std::string settingsPath() { return workDir.file("Scrivlet.ini"); }
  // A new object at each call, so a test sees what the program has written since the last look.
  IniFile settings() { return IniFile(settingsPath(), SectionNames::CaseBlind); }

  /// Starts the program over a settings file holding these lines of section "fon1".
  MainWindow& startWith(const std::string& lines) {
    // The header is added here, so callers pass only key lines, each with its own CRLF.
    writeBytes(settingsPath(), "[fon1]\r\n" + lines);
    return startProgram();
  }

  // Performs the write of a close without closing the window, so it can be called again in the
  // same run. An empty result means that the key is absent, which an empty string could not tell
  // apart from a key without a value.
  std::optional<std::string> writtenAtClose(std::string_view key) {
    form().writeSettingsAtClose();
    if (!settings().valueExists("fon1", key)) {
      return std::nullopt;
    }
    return settings().readString("fon1", key, "");
  }

  /// The interval item carrying the mark, in seconds.
  int markedInterval() {
    for (int seconds = 1; seconds <= 15; ++seconds) {
      if (scrollIntervalAction(form(), seconds)->isChecked()) {
        return seconds;
      }
    }
    // No item carries the mark; 0 is not an interval on offer, so it cannot be taken for one.
    return 0;
  }
};

TEST_F(Settings, WithoutAFileStartUpReadsAndWritesNothing) {
  MainWindow& f = startProgram();
  f.showAtStart();
  EXPECT_EQ(f.size(), QSize(715, 400));
  EXPECT_FALSE(f.isMaximized());
  EXPECT_EQ(markedInterval(), 3);
  EXPECT_EQ(f.autoScroll().timerInterval(), 3000);
  EXPECT_TRUE(partOf<QAction>(f, u"toggleEditingAction")->isChecked());
  EXPECT_FALSE(textAreaOf(f)->isReadOnly());
  EXPECT_EQ(textAreaOf(f)->font().family(), u"MS Sans Serif"_s);
  // Without a settings file the font size is set in pixels; once a file exists the size is in
  // points, as the next test shows.
  EXPECT_EQ(textAreaOf(f)->font().pixelSize(), 13);
  EXPECT_FALSE(fileExists(settingsPath()));
  // Drops are accepted after a start that ran to its end; the last test of the file shows them
  // refused after one that did not.
  EXPECT_TRUE(f.acceptDrops());
}

TEST_F(Settings, FileWithOnlyAnIntervalGivesDefaultsForTheRest) {
  MainWindow& f = startWith("prok=7\r\n");
  EXPECT_EQ(markedInterval(), 7);
  EXPECT_EQ(f.autoScroll().timerInterval(), 7000);
  const QFont font = textAreaOf(f)->font();
  EXPECT_EQ(font.family(), u"MS Sans Serif"_s);
  EXPECT_EQ(font.pointSizeF(), QApplication::font().pointSizeF());
  EXPECT_FALSE(font.bold() || font.italic() || font.underline() || font.strikeOut());
  EXPECT_EQ(textAreaOf(f)->palette().color(QPalette::Text), QColor(Qt::black));
  EXPECT_EQ(textAreaOf(f)->palette().color(QPalette::Base), QColor(Qt::white));
  EXPECT_EQ(f.size(), QSize(715, 400));
  // The start itself puts sak1=1 into a file that already exists. The default of 0 makes a missing
  // key fail here.
  EXPECT_EQ(settings().readInteger("fon1", "sak1", 0), 1);
}

TEST_F(Settings, IntervalTakesEffectOnlyFromOneToFifteenButIsKept) {
  struct Case {
    const char* stored;
    int seconds;
    // The interval kept and the interval in use are separate. For "20" the program keeps 20 and
    // writes it back, but marks 3 and runs the timer at 3000 ms. "0x10" is read as hexadecimal 16
    // and written back as decimal, and "fast" is no number and gives the default of 3.
    int marked;
    const char* writtenBack;
  };
  const Case cases[] = {
      {"0", 0, 3, "0"}, {"7", 7, 7, "7"}, {"20", 20, 3, "20"}, {"0x10", 16, 3, "16"},
      {"1", 1, 1, "1"}, {"15", 15, 15, "15"}, {"fast", 3, 3, "3"},
  };
  for (const Case& c : cases) {
    MainWindow& f = startWith(std::string("prok=") + c.stored + "\r\n");
    EXPECT_EQ(f.autoScroll().intervalSeconds(), c.seconds) << c.stored;
    EXPECT_EQ(markedInterval(), c.marked) << c.stored;
    // The timer follows the marked item, not the kept number of seconds.
    EXPECT_EQ(f.autoScroll().timerInterval(), c.marked * 1000) << c.stored;
    EXPECT_EQ(writtenAtClose("prok"), c.writtenBack) << c.stored;
  }
}

TEST_F(Settings, ReadOnlyCountsModuloTwoHundredFiftySix) {
  struct Case {
    const char* stored;
    bool readOnly;
  };
  // Only the remainder after division by 256 counts: 256 leaves 0 and stays editable, 257 leaves
  // 1, and -1 leaves 255, which is read-only as well. "yes" is no number and reads as 0.
  const Case cases[] = {{"256", false}, {"257", true}, {"1", true}, {"0", false}, {"-1", true}, {"yes", false}};
  for (const Case& c : cases) {
    MainWindow& f = startWith(std::string("red=") + c.stored + "\r\n");
    EXPECT_EQ(f.appearance().isReadOnly(), c.readOnly) << c.stored;
    EXPECT_FALSE(f.appearance().isReadOnlyChangedSinceStart()) << c.stored;
    EXPECT_EQ(textAreaOf(f)->isReadOnly(), c.readOnly) << c.stored;
    EXPECT_EQ(partOf<QAction>(f, u"toggleEditingAction")->isChecked(), !c.readOnly) << c.stored;
    // Written back only when it changed during the run.
    EXPECT_EQ(writtenAtClose("red"), std::optional<std::string>(c.stored)) << c.stored;
    f.appearance().toggleEditing(); // read-only mode changed during the run
    // After the toggle the mode differs from the one at start, so the key is written now, as a
    // plain 0 or 1.
    EXPECT_EQ(writtenAtClose("red"), c.readOnly ? "0" : "1") << c.stored;
  }
}

TEST_F(Settings, OnlyOneMeansMaximized) {
  MainWindow& f = startWith("ab10=2\r\n");
  f.showAtStart();
  EXPECT_FALSE(f.isMaximized());
  // The loaded 2 is not the 0 of an unmaximized window, so the close replaces it.
  EXPECT_EQ(writtenAtClose("ab10"), "0");
}

TEST_F(Settings, MaximizedWindowKeepsTheStoredNormalSize) {
  MainWindow& f = startWith("ab10=1\r\nab7=900\r\nab8=600\r\n");
  f.showAtStart();
  EXPECT_TRUE(f.isMaximized());
  f.writeSettingsAtClose();
  // The width of the maximized window must not reach the file; the stored normal size stays for
  // the next start.
  EXPECT_EQ(settings().readInteger("fon1", "ab7", 0), 900);
  EXPECT_EQ(settings().readInteger("fon1", "ab8", 0), 600);
  EXPECT_EQ(settings().readInteger("fon1", "ab10", 0), 1);
  // Un-maximized at close: M is 0 now, and the size is written when it differs.
  f.showNormal();
  f.resize(800, 500);
  f.writeSettingsAtClose();
  // The default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(settings().readInteger("fon1", "ab10", -1), 0);
  EXPECT_EQ(settings().readInteger("fon1", "ab7", 0), 800);
  EXPECT_EQ(settings().readInteger("fon1", "ab8", 0), 500);
}

TEST_F(Settings, StoredSizeBelowTheMinimumOpensAtTheMinimumAndIsRewritten) {
  MainWindow& f = startWith("ab7=500\r\nab8=300\r\n");
  EXPECT_EQ(f.size(), QSize(715, 400));
  f.writeSettingsAtClose();
  // The window's 715 differs from the 500 that was loaded, so it counts as a change and is
  // written.
  EXPECT_EQ(settings().readInteger("fon1", "ab7", 0), 715);
  EXPECT_EQ(settings().readInteger("fon1", "ab8", 0), 400);
}

// Hand-edited values far beyond sense are cut to what the screen and the font dialog
// offer, and the window's size cut to the screen is what the next close stores.
TEST_F(Settings, SizesBeyondTheScreenAndTheFontDialogAreLimited) {
  MainWindow& f = startWith("ab1=100000\r\nab7=99999999\r\nab8=99999999\r\n");
  const QSize available = f.screen()->availableGeometry().size();
  // expandedTo() takes the larger value in each direction, so the minimum wins over a small
  // screen: 640 x 480 available would give 715 x 480.
  EXPECT_EQ(f.size(), available.expandedTo(QSize(715, 400)));
  EXPECT_EQ(textAreaOf(f)->font().pointSize(), kLargestFontSize);
  f.writeSettingsAtClose();
  EXPECT_EQ(settings().readInteger("fon1", "ab7", 0), f.width());
  EXPECT_EQ(settings().readInteger("fon1", "ab8", 0), f.height());
}

// Every size the font dialog takes, also one it does not list, comes back at the
// next start as the user chose it.
TEST_F(Settings, EverySizeTheFontDialogTakesComesBack) {
  for (const int size : {kSmallestFontSize, 5, 73, 200, kLargestFontSize}) {
    MainWindow& f = startWith("ab1=" + std::to_string(size) + "\r\n");
    EXPECT_EQ(textAreaOf(f)->font().pointSize(), size);
  }
}

TEST_F(Settings, UnchangedSizeIsNotWrittenAtClose) {
  MainWindow& f = startWith("ab7=760\r\nab8=500\r\n");
  EXPECT_EQ(f.size(), QSize(760, 500));
  // The key is removed while the program runs. If the close wrote the unchanged width it would
  // reappear; left in place, it would look the same whether written or not.
  settings().deleteKey("fon1", "ab7");
  EXPECT_EQ(writtenAtClose("ab7"), std::nullopt);
}

TEST_F(Settings, FirstCloseWithoutAFileWritesSizeIntervalAndLastFile) {
  MainWindow& f = startProgram();
  // The name holds bytes outside ASCII, and the check at the end wants the same bytes back from
  // the file.
  f.document().setPath(workDir.file("\xEA\xED\xE8\xE3\xE0.txt"));
  f.writeSettingsAtClose();
  const IniFile file = settings();
  // The list also shows which keys stay out: neither the maximized state nor the read-only mode
  // has changed. The comparison includes the order of the keys.
  EXPECT_EQ(file.keyNames("fon1"), (std::vector<std::string>{"ab7", "ab8", "prok", "ab9"}));
  EXPECT_EQ(file.readInteger("fon1", "ab7", 0), 715);
  EXPECT_EQ(file.readInteger("fon1", "prok", 0), 3);
  EXPECT_EQ(file.readString("fon1", "ab9", ""), workDir.file("\xEA\xED\xE8\xE3\xE0.txt"));
}

TEST_F(Settings, FontAndColoursAreApplied) {
  MainWindow& f = startWith("ab1=14\r\nab2=255\r\nab3=Times New Roman\r\nab4=11\r\nab5=65280\r\n");
  const QFont font = textAreaOf(f)->font();
  EXPECT_EQ(font.family(), u"Times New Roman"_s);
  EXPECT_EQ(font.pointSize(), 14);
  EXPECT_TRUE(font.bold());
  EXPECT_TRUE(font.italic());
  EXPECT_FALSE(font.underline());
  EXPECT_TRUE(font.strikeOut());
  // Colours are stored as one number with red in the lowest byte: 255 is pure red, and 65280 = 255
  // * 256 is pure green.
  EXPECT_EQ(textAreaOf(f)->palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_EQ(textAreaOf(f)->palette().color(QPalette::Base), QColor(0, 255, 0));
  const FontChoice current = f.appearance().currentFont();
  EXPECT_EQ(current.name, u"Times New Roman"_s);
  EXPECT_EQ(current.pointSize, 14);
  EXPECT_EQ(current.colour, 255);
  // Turned back into a code, the styles give the stored 11 again: bold, italic and strike-out
  // without underline.
  EXPECT_EQ(styleCodeOf(current.styles), 11);
  EXPECT_EQ(f.appearance().currentBackground(), 65280);
}

TEST_F(Settings, StyleCodesOutsideTheTableApplyNoStyle) {
  for (const char* code : {"0", "17", "-6"}) {
    MainWindow& f = startWith(std::string("ab4=") + code + "\r\n");
    const QFont font = textAreaOf(f)->font();
    EXPECT_FALSE(font.bold() || font.italic() || font.underline() || font.strikeOut()) << code;
  }
  MainWindow& f = startWith("ab4=6\r\n");
  // Style codes are not bit flags: 6 has only two bits set, yet it turns on all four styles.
  EXPECT_TRUE(textAreaOf(f)->font().bold() && textAreaOf(f)->font().italic() && textAreaOf(f)->font().underline() &&
              textAreaOf(f)->font().strikeOut());
}

// Another window of the program, in another process, is changing a file of the
// folder: a change of setting waits for it with the window still answering (its
// timers tick, it paints), then goes ahead and keeps the other window's key.
TEST_F(Settings, ChangeWaitsForAnotherWindowsWriteWithTheWindowAnswering) {
  MainWindow& f = startWith("prok=5\r\n");
  int ticks = 0;
  // This timer can tick only while an event loop runs, so its count shows whether the window could
  // still react during the wait.
  QTimer ticker;
  ticker.setInterval(10);
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start();
  // The answer to the colour dialog has to be ready before the action opens it.
  dialogs.answerColour(255);
  {
    // The lock is taken on the folder, not on the settings file, and before the action is
    // triggered, so the change meets it already held.
    const HeldLock otherWindow(nativeFileName(workDir.path()), 500);
    partOf<QAction>(f, u"chooseBackgroundColourAction")->trigger();
  }
  // At one tick every 10 ms, five is a low bar that a slow machine can still reach.
  EXPECT_GE(ticks, 5) << "the window stood still while it waited";
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(settings().readInteger("fon1", "ab5", -1), 255);
  // The interval stored before the change must survive the write of the colour.
  EXPECT_EQ(settings().readInteger("fon1", "prok", -1), 5);
  EXPECT_EQ(f.appearance().currentBackground(), 255);
}

TEST_F(Settings, UnwritableFileStopsTheStartUpAfterTheInterval) {
  writeBytes(settingsPath(), "[fon1]\r\nred=1\r\nprok=5\r\nab1=20\r\nab7=900\r\nab8=600\r\nab10=1\r\n");
  {
    // Root may write to a file whatever its permission bits say, so the start runs without
    // privileges for the 0444 to count.
    UnprivilegedScope unprivileged(workDir.path());
    PermissionChange readOnly(settingsPath(), 0444);
    startProgram();
  }
  MainWindow& f = form();
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Unable to write to " + settingsPath()});
  // Read-only mode and interval are taken over before the start-up stops; the font, the size and
  // the maximized state from the same file are not.
  EXPECT_TRUE(textAreaOf(f)->isReadOnly());
  EXPECT_EQ(markedInterval(), 5);
  EXPECT_NE(textAreaOf(f)->font().pointSize(), 20);
  EXPECT_EQ(f.size(), QSize(715, 400));
  // Even when shown as at a normal start, the window ignores the stored ab10=1.
  f.showAtStart();
  EXPECT_FALSE(f.isMaximized());
  EXPECT_FALSE(f.acceptDrops());
}

} // namespace
} // namespace scrivlet::testing
