// Формат > Ночной режим (F8): light text on a dark background for the text area and
// dark panels and strips around it; the reader's own colours (ab2, ab5) kept in the
// settings file and brought back when night mode ends; the mode itself kept in a key
// of its own ("night") for the next start.

#include "documents/bottom_strip.h"
#include "platform/ini_file.h"
#include "platform/qt_colour.h"
#include "reading/find_bar.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include <string>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

// Drives night mode through the menu action, the F8 key and the settings file, and reads the
// result back from widget palettes, the appearance object and the file. Night colours are checked
// by lightness alone, so their exact shades may change; the reader's own colours are checked
// exactly. startWithOwnColours writes the file before the program starts, expectNight and
// expectOwnColours check the two states, and surroundings collects the colours around the text.
// Navy and pale yellow make a dark-on-light pair, the reverse of what night mode shows, so one
// state cannot pass for the other.
constexpr ColourNumber kNavy = colourNumber(0, 0, 128);
constexpr ColourNumber kPaleYellow = colourNumber(255, 255, 200);

// QColor::lightness runs from 0 to 255 and is the mean of the largest and smallest channel. Navy
// gives (128 + 0) / 2 = 64, which is dark, and pale yellow (255 + 200) / 2 = 227, which is light.
// Values from 80 to 170 count as neither, so a middling grey fails both checks.
bool isDark(const QColor& colour) {
  return colour.lightness() < 80;
}

bool isLight(const QColor& colour) {
  return colour.lightness() > 170;
}

class NightMode : public MainWindowTest {
protected:
  IniFile settings() const { return IniFile(workDir.file("Scrivlet.ini"), SectionNames::CaseBlind); }
  // The fallback -1 differs from both 0 and 1, so a missing night key is not mistaken for a stored
  // one.
  int settingsInteger(const char* key) const { return settings().readInteger("fon1", key, -1); }
  // Looked up in the current form on each call, so it can still be used after a test has restarted
  // the program.
  QAction& action() { return *partOf<QAction>(form(), u"toggleNightModeAction"); }

  /// Starts the program over a settings file with the reader's colours: navy text on
  /// pale yellow.
  MainWindow& startWithOwnColours(const std::string& moreLines = {}) {
    // moreLines lands in the same fon1 section, after the colours, so each extra line needs its
    // own line ending and must not open another section.
    writeBytes(workDir.file("Scrivlet.ini"),
               "[fon1]\r\nab2=" + std::to_string(kNavy) + "\r\nab5=" + std::to_string(kPaleYellow) + "\r\n" + moreLines);
    return startProgram();
  }

  /// The background colours of everything night mode darkens, by name.
  std::vector<std::pair<const char*, QColor>> surroundings() {
    // Panels and strips are read by their Window colour, lists and edit fields by Base, the role
    // Qt uses for the background of such widgets. The colours are copied out, so a list taken by
    // day keeps its values after the mode changes. The order is fixed, which lets two lists be
    // compared entry by entry.
    MainWindow& f = form();
    return {
        {"bookmark panel", f.bookmarkPanel().palette().color(QPalette::Window)},
        {"bookmark list", f.bookmarkPanel().list()->palette().color(QPalette::Base)},
        {"bookmark name", f.bookmarkPanel().nameField()->palette().color(QPalette::Base)},
        {"find bar", partOf<FindBar>(f, u"findBar")->palette().color(QPalette::Window)},
        {"find field", partOf<FindBar>(f, u"findBar")->field()->palette().color(QPalette::Base)},
        {"bottom strip", partOf<BottomStrip>(f, u"BottomStrip")->palette().color(QPalette::Window)},
        {"text panel", partOf<QWidget>(f, u"textPanel")->palette().color(QPalette::Window)},
        {"contents list", partOf<QListWidget>(f, u"contentsList")->palette().color(QPalette::Base)},
    };
  }

  void expectNight(const char* when) {
    const TextAreaProbe text = textAreaOf(form());
    EXPECT_TRUE(isLight(text.palette().color(QPalette::Text))) << when;
    EXPECT_TRUE(isDark(text.palette().color(QPalette::Base))) << when;
    for (const auto& [what, colour] : surroundings()) {
      EXPECT_TRUE(isDark(colour)) << what << " " << when;
    }
    // A dark field with dark text would pass the background checks above and still be unreadable.
    EXPECT_TRUE(isLight(form().bookmarkPanel().nameField()->palette().color(QPalette::Text))) << when;
    // The check mark and the appearance are separate states, so both are tested; either could lag
    // behind the other.
    EXPECT_TRUE(action().isChecked()) << when;
    EXPECT_TRUE(form().appearance().isNightMode()) << when;
  }

  // Covers the text area and the mode, not the panels around it; the F8 test compares those with a
  // list taken beforehand.
  void expectOwnColours(const char* when) {
    const TextAreaProbe text = textAreaOf(form());
    EXPECT_EQ(text.palette().color(QPalette::Text), qColorFromNumber(kNavy, Qt::black)) << when;
    EXPECT_EQ(text.palette().color(QPalette::Base), qColorFromNumber(kPaleYellow, Qt::white)) << when;
    EXPECT_FALSE(action().isChecked()) << when;
    EXPECT_FALSE(form().appearance().isNightMode()) << when;
  }
};

TEST_F(NightMode, IsFormatNightModeWithF8AndCheckable) {
  MainWindow& f = form();
  EXPECT_EQ(action().text(), u"Ночной режим"_s);
  EXPECT_EQ(action().shortcut(), QKeySequence(Qt::Key_F8));
  EXPECT_TRUE(action().isCheckable());
  EXPECT_FALSE(action().isChecked());
  EXPECT_TRUE(partOf<QMenu>(f, u"formatMenu")->actions().contains(&action()));
}

TEST_F(NightMode, F8DarkensEverythingAndBringsBackTheReadersColours) {
  startWithOwnColours();
  // Qt delivers a window's shortcut only while that window is active, so F8 would do nothing
  // without this.
  showAndActivate();
  MainWindow& f = form();
  // Has to be taken before the first F8, as it is the measure for the colours after the second.
  const auto dayColours = surroundings();
  textAreaOf(f)->setFocus();

  // The key goes to the focused text area and not to the action, so the shortcut itself is tested
  // along with the mode.
  QTest::keyClick(textAreaOf(f), Qt::Key_F8);
  expectNight("after F8");
  EXPECT_EQ(settingsInteger("night"), 1);
  // The reader's colours stay in the settings file and in the appearance.
  EXPECT_EQ(settingsInteger("ab2"), kNavy);
  EXPECT_EQ(settingsInteger("ab5"), kPaleYellow);
  EXPECT_EQ(f.appearance().currentFont().colour, kNavy);
  EXPECT_EQ(f.appearance().currentBackground(), kPaleYellow);

  QTest::keyClick(textAreaOf(f), Qt::Key_F8);
  expectOwnColours("after F8 again");
  EXPECT_EQ(settingsInteger("night"), 0);
  const auto dayAgain = surroundings();
  for (std::size_t i = 0; i < dayColours.size(); ++i) {
    EXPECT_EQ(dayAgain[i].second, dayColours[i].second) << dayColours[i].first;
  }
}

TEST_F(NightMode, TheFindBarsNoMatchColourFollowsTheMode) {
  showAndActivate();
  MainWindow& f = form();
  // The text does not contain the word typed below, which puts the find bar in its no-match state.
  textAreaOf(f)->setText("one two");
  FindBar& bar = *partOf<FindBar>(f, u"findBar");
  bar.showAndFocus();
  typeText(bar.field(), u"absent"_s);
  ASSERT_TRUE(bar.showsNoMatch());
  const QColor dayNoMatch = bar.field()->palette().color(QPalette::Base);
  action().trigger();
  EXPECT_TRUE(bar.showsNoMatch());
  const QColor nightNoMatch = bar.field()->palette().color(QPalette::Base);
  EXPECT_TRUE(isDark(nightNoMatch));
  // Darkness alone would also pass for the ordinary night field; more red than green shows that
  // the warning colour is still there.
  EXPECT_GT(nightNoMatch.red(), nightNoMatch.green()) << "still reads as red";
  action().trigger();
  EXPECT_EQ(bar.field()->palette().color(QPalette::Base), dayNoMatch);
}

TEST_F(NightMode, IsRememberedAcrossARestart) {
  startWithOwnColours();
  action().trigger();
  ASSERT_TRUE(closeProgram());
  // Only the file links the two runs, so the colours that return when night mode ends must have
  // come from it. The second restart shows that the end of night mode was stored as well.
  startProgram();
  expectNight("after the restart");
  action().trigger();
  expectOwnColours("after night mode ended");
  ASSERT_TRUE(closeProgram());
  startProgram();
  expectOwnColours("after the second restart");
}

TEST_F(NightMode, OnlyOneMeansOnInTheSettingsFile) {
  // 2 is a valid number and yes is not a number at all; both must leave the mode off, like 0.
  const std::pair<const char*, bool> cases[] = {{"1", true}, {"0", false}, {"2", false}, {"yes", false}};
  for (const auto& [stored, on] : cases) {
    startWithOwnColours("night=" + std::string(stored) + "\r\n");
    EXPECT_EQ(form().appearance().isNightMode(), on) << stored;
    EXPECT_EQ(action().isChecked(), on) << stored;
  }
}

TEST_F(NightMode, ColoursChosenByNightAreStoredAndShowWhenItEnds) {
  startWithOwnColours();
  MainWindow& f = form();
  action().trigger();
  const QColor nightText = textAreaOf(f)->palette().color(QPalette::Text);
  const QColor nightBackground = textAreaOf(f)->palette().color(QPalette::Base);

  // Both new colours differ from navy and pale yellow, so the old values left in the file cannot
  // pass for the new ones.
  const ColourNumber red = colourNumber(200, 0, 0);
  const ColourNumber cream = colourNumber(250, 240, 220);
  // The dialogs offer the reader's colours, not the night ones.
  dialogs.answerFont(FontChoice{textAreaOf(f)->font().family(), 16, red, FontStyles{}});
  f.appearance().chooseFont();
  // An ASSERT, since front() on an empty list is undefined behaviour.
  ASSERT_EQ(dialogs.fontQuestions().size(), 1U);
  EXPECT_EQ(dialogs.fontQuestions().front().colour, kNavy);
  dialogs.answerColour(cream);
  f.appearance().chooseBackgroundColour();

  EXPECT_EQ(settingsInteger("ab2"), red);
  EXPECT_EQ(settingsInteger("ab5"), cream);
  EXPECT_EQ(textAreaOf(f)->font().pointSize(), 16) << "the font itself shows at once";
  EXPECT_EQ(textAreaOf(f)->palette().color(QPalette::Text), nightText);
  EXPECT_EQ(textAreaOf(f)->palette().color(QPalette::Base), nightBackground);

  action().trigger();
  EXPECT_EQ(textAreaOf(f)->palette().color(QPalette::Text), qColorFromNumber(red, Qt::black));
  EXPECT_EQ(textAreaOf(f)->palette().color(QPalette::Base), qColorFromNumber(cream, Qt::white));
}

TEST_F(NightMode, ASettingThatCannotBeWrittenChangesNothing) {
  MainWindow& f = form();
  // A folder with the name of the settings file makes writing fail whatever rights the user has.
  // mkdir itself fails if the file already exists, so nothing may have written the settings before
  // this point.
  ASSERT_TRUE(QDir(QString::fromStdString(workDir.path())).mkdir(u"Scrivlet.ini"_s));
  const QColor background = textAreaOf(f)->palette().color(QPalette::Base);
  action().trigger();
  ASSERT_EQ(dialogs.messages().size(), 1U);
  EXPECT_NE(dialogs.messages().front().find("Scrivlet.ini"), std::string::npos) << dialogs.messages().front();
  EXPECT_FALSE(f.appearance().isNightMode());
  // Triggering a checkable QAction flips its check mark before the handler runs, so the mark has
  // to be put back when the write fails.
  EXPECT_FALSE(action().isChecked());
  EXPECT_EQ(textAreaOf(f)->palette().color(QPalette::Base), background);
}

} // namespace
} // namespace scrivlet::testing
