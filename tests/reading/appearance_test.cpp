/*
 * Drives font, background, word wrap, read-only mode and select all, first through the main window
 * and then through the component alone, and checks both what the text area shows and what the
 * settings file holds. An answer for a dialog is queued before the command that opens it, with
 * nullopt for a cancelled one. The restart tests close the program and start it again over the
 * same work folder, so a choice can come back only through what was stored there.
 */
#include "bufferview/buffer_text_view.h"
#include "platform/ini_file.h"
#include "platform/qt_colour.h"
#include "stores/settings_store.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QDir>
#include <QFontDatabase>
#include <QListWidget>

#include <string>
#include <vector>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

/// A font family this machine has, so that what the text area shows can be
/// compared with what was chosen.
QString installedFamily() {
  // An empty list must not reach front(), so a generic name stands in for it.
  const QStringList families = QFontDatabase::families();
  return families.isEmpty() ? u"Sans"_s : families.front();
}

// Within this namespace the fixture's name hides scrivlet::Appearance, which is why the test of
// the component alone writes that name in full.
class Appearance : public MainWindowTest {
protected:
  // Builds a new IniFile for each call, so a check after a command does not rest on an object made
  // before the command wrote.
  IniFile settings() const { return IniFile(workDir.file("Scrivlet.ini"), SectionNames::CaseBlind); }
  // No check here expects the fallback of -1, so a missing key cannot pass for a stored value.
  int settingsInteger(const char* key) const { return settings().readInteger("fon1", key, -1); }

  /// Makes the settings file impossible to write: its name is taken by a folder.
  void blockSettingsFile() const {
    // mkdir also fails when the name is already taken, so this has to run before anything has
    // written settings. The assertion leaves only this helper; the calling test would go on.
    ASSERT_TRUE(QDir(QString::fromStdString(workDir.path())).mkdir(u"Scrivlet.ini"_s));
  }
};

TEST_F(Appearance, FontChoiceIsStoredInOrderWithItsStyleCode) {
  struct Case {
    const char* what;
    FontStyles styles;
    // The code is not a sum of bits: all four styles give 6, less than the 8 of bold with
    // underline. Each combination needs its own expected number.
    int code;
  };
  const Case cases[] = {
      {"no style", {}, 1},
      {"bold", {.bold = true}, 2},
      {"bold and underline", {.bold = true, .underline = true}, 8},
      {"all four", {true, true, true, true}, 6},
  };
  MainWindow& f = form();
  for (const Case& c : cases) {
    const FontChoice choice{installedFamily(), 14, colourNumber(10, 20, 30), c.styles};
    dialogs.answerFont(choice);
    f.appearance().chooseFont();
    EXPECT_EQ(settingsInteger("ab1"), 14) << c.what;
    EXPECT_EQ(settingsInteger("ab2"), colourNumber(10, 20, 30)) << c.what;
    EXPECT_EQ(settingsInteger("ab4"), c.code) << c.what;
    EXPECT_EQ(settings().readString("fon1", "ab3", ""), installedFamily().toStdString()) << c.what;
    EXPECT_EQ(f.appearance().currentFont().styles, c.styles) << c.what;
  }
  // The names come in file order, with the family, ab3, after the style code, ab4. Checked after
  // four choices, this also shows that writing again neither repeats nor reorders keys. The
  // background's ab5 is absent because no background was chosen.
  EXPECT_EQ(settings().keyNames("fon1"), (std::vector<std::string>{"ab1", "ab2", "ab4", "ab3"}));
}

TEST_F(Appearance, TheFontDialogStartsWithTheTextAreasFont) {
  MainWindow& f = form();
  const FontChoice choice{installedFamily(), 17, colourNumber(200, 0, 0), {.italic = true}};
  dialogs.answerFont(choice);
  f.appearance().chooseFont();
  // The second dialog is cancelled: it is opened only so that the host records the font it was
  // asked with.
  dialogs.answerFont(std::nullopt);
  f.appearance().chooseFont();
  ASSERT_EQ(dialogs.fontQuestions().size(), 2U);
  const FontChoice& asked = dialogs.fontQuestions().back();
  EXPECT_EQ(asked.name, choice.name);
  EXPECT_EQ(asked.pointSize, 17);
  EXPECT_EQ(asked.colour, choice.colour);
  EXPECT_EQ(asked.styles, choice.styles);
}

TEST_F(Appearance, ARestartShowsTheSameFontAndBackground) {
  const FontChoice choice{installedFamily(), 15, colourNumber(0, 100, 0), {.bold = true, .underline = true}};
  // The lambda keeps the first window's reference out of the rest of the test and hands the font
  // out by value, so nothing used after the close points into that window.
  const QFont before = [&] {
    MainWindow& f = form();
    dialogs.answerFont(choice);
    f.appearance().chooseFont();
    dialogs.answerColour(colourNumber(250, 240, 200));
    f.appearance().chooseBackgroundColour();
    EXPECT_EQ(settingsInteger("ab5"), colourNumber(250, 240, 200));
    EXPECT_EQ(textAreaOf(f)->palette().color(QPalette::Base), QColor(250, 240, 200));
    return textAreaOf(f)->font();
  }();
  ASSERT_TRUE(closeProgram());

  MainWindow& f = startProgram();
  const QFont after = textAreaOf(f)->font();
  // The family is compared with what the text area showed before the close, the other properties
  // with the choice itself: 15 points, bold and underlined, neither italic nor struck out.
  EXPECT_EQ(after.family(), before.family());
  EXPECT_EQ(after.pointSize(), 15);
  EXPECT_TRUE(after.bold());
  EXPECT_TRUE(after.underline());
  EXPECT_FALSE(after.italic());
  EXPECT_FALSE(after.strikeOut());
  EXPECT_EQ(textAreaOf(f)->palette().color(QPalette::Text), QColor(0, 100, 0));
  EXPECT_EQ(textAreaOf(f)->palette().color(QPalette::Base), QColor(250, 240, 200));
}

TEST_F(Appearance, CancelledDialogsChangeAndWriteNothing) {
  MainWindow& f = form();
  const QFont font = textAreaOf(f)->font();
  const QPalette palette = textAreaOf(f)->palette();
  dialogs.answerFont(std::nullopt);
  f.appearance().chooseFont();
  dialogs.answerColour(std::nullopt);
  f.appearance().chooseBackgroundColour();
  EXPECT_EQ(textAreaOf(f)->font(), font);
  EXPECT_EQ(textAreaOf(f)->palette(), palette);
  // Not even an empty file may appear: neither starting the window nor a cancelled dialog writes
  // settings.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(workDir.file("Scrivlet.ini"))));
}

TEST_F(Appearance, AFailedSettingsWriteLeavesTheTextAreaAsItWas) {
  // The folder takes the file's name before the window is made, so each write in this test meets
  // it.
  blockSettingsFile();
  MainWindow& f = form();
  const QFont font = textAreaOf(f)->font();
  const QPalette palette = textAreaOf(f)->palette();

  dialogs.answerFont(FontChoice{installedFamily(), 30, colourNumber(255, 0, 0), {.bold = true}});
  // Goes through the menu action instead of calling the component as the tests above do, since the
  // failure has to end as a message to the user on this path.
  partOf<QAction>(f, u"chooseFontAction")->trigger();
  dialogs.answerColour(colourNumber(0, 0, 255));
  partOf<QAction>(f, u"chooseBackgroundColourAction")->trigger();

  const std::string failure = "Unable to write to " + workDir.file("Scrivlet.ini");
  // The same message twice, one for each command: the first failure does not keep the second
  // command from trying and reporting.
  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{failure, failure}));
  EXPECT_EQ(textAreaOf(f)->font(), font);
  EXPECT_EQ(textAreaOf(f)->palette(), palette);
}

TEST_F(Appearance, WordWrapTwiceKeepsTheTextAndItsModifiedFlag) {
  showAndActivate();
  MainWindow& f = form();
  // Both values are needed: the round with false shows that switching does not set the flag, the
  // round with true that it does not clear it.
  for (const bool modified : {false, true}) {
    textAreaOf(f)->setText("a rather long first line\r\nsecond");
    // Set after the text, so that the flag at the key press is the loop's value whatever setText
    // does to it.
    textAreaOf(f)->setModified(modified);
    textAreaOf(f)->setFocus();
    QTest::keyClick(textAreaOf(f), Qt::Key_F7);
    EXPECT_TRUE(textAreaOf(f)->isWordWrapOn());
    EXPECT_TRUE(partOf<QAction>(f, u"toggleWordWrapAction")->isChecked());
    EXPECT_EQ(textAreaOf(f)->text(), "a rather long first line\r\nsecond");
    EXPECT_EQ(textAreaOf(f)->isModified(), modified);

    QTest::keyClick(textAreaOf(f), Qt::Key_F7);
    EXPECT_EQ(textAreaOf(f)->scrollBars(), ScrollBars::Both);
    EXPECT_FALSE(partOf<QAction>(f, u"toggleWordWrapAction")->isChecked());
    EXPECT_EQ(textAreaOf(f)->text(), "a rather long first line\r\nsecond");
    EXPECT_EQ(textAreaOf(f)->isModified(), modified);
  }
  // After four switches no override cursor may be left; one set without being restored would stay
  // for the whole program.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // Word wrap is not a stored setting, which is also why the next test finds it off after a
  // restart.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(workDir.file("Scrivlet.ini"))));
}

TEST_F(Appearance, WordWrapIsOffAfterARestart) {
  showAndActivate();
  QTest::keyClick(textAreaOf(form()), Qt::Key_F7);
  ASSERT_TRUE(textAreaOf(form())->isWordWrapOn());
  ASSERT_TRUE(closeProgram());
  MainWindow& f = startProgram();
  EXPECT_EQ(textAreaOf(f)->scrollBars(), ScrollBars::Both);
  EXPECT_FALSE(partOf<QAction>(f, u"toggleWordWrapAction")->isChecked());
}

TEST_F(Appearance, CtrlRTwiceReturnsToTheFormerModeAndARestartKeepsTheLast) {
  showAndActivate();
  {
    MainWindow& f = form();
    textAreaOf(f)->setFocus();
    QTest::keyClick(textAreaOf(f), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(textAreaOf(f)->isReadOnly());
    EXPECT_TRUE(f.appearance().isReadOnly());
    // The action's check mark stands for editing, so it is the opposite of the read-only flag.
    EXPECT_FALSE(partOf<QAction>(f, u"toggleEditingAction")->isChecked());
    QTest::keyClick(textAreaOf(f), Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(textAreaOf(f)->isReadOnly());
    EXPECT_FALSE(f.appearance().isReadOnly());
    EXPECT_TRUE(partOf<QAction>(f, u"toggleEditingAction")->isChecked());
    // A third press leaves the mode changed at the close. After two it would be back where it
    // began, and the restart would prove nothing.
    QTest::keyClick(textAreaOf(f), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(closeProgram());
  }
  {
    MainWindow& f = startProgram();
    EXPECT_TRUE(textAreaOf(f)->isReadOnly());
    EXPECT_TRUE(f.appearance().isReadOnly());
    EXPECT_FALSE(partOf<QAction>(f, u"toggleEditingAction")->isChecked());
    // The way back must be stored too: if only switching to read-only were written, the third
    // start would still be read-only.
    f.appearance().toggleEditing();
    ASSERT_TRUE(closeProgram());
  }
  MainWindow& f = startProgram();
  EXPECT_FALSE(textAreaOf(f)->isReadOnly());
  EXPECT_TRUE(partOf<QAction>(f, u"toggleEditingAction")->isChecked());
}

TEST_F(Appearance, ReadOnlyLetsTheCaretMoveAndSelectAllButRefusesTyping) {
  showAndActivate();
  MainWindow& f = form();
  textAreaOf(f)->setText("zero\r\none\r\ntwo");
  textAreaOf(f)->putCaretOnLine(0);
  textAreaOf(f)->setFocus();
  QTest::keyClick(textAreaOf(f), Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(textAreaOf(f)->isReadOnly());

  QTest::keyClick(textAreaOf(f), Qt::Key_Down);
  EXPECT_EQ(textAreaOf(f)->caretLine(), 1);
  typeText(textAreaOf(f), u"xyz"_s);
  QTest::keyClick(textAreaOf(f), Qt::Key_Return);
  QTest::keyClick(textAreaOf(f), Qt::Key_Delete);
  EXPECT_EQ(textAreaOf(f)->text(), "zero\r\none\r\ntwo");
  EXPECT_FALSE(textAreaOf(f)->isModified());

  QTest::keyClick(textAreaOf(f), Qt::Key_A, Qt::ControlModifier);
  // The selection has LF between lines, while text() gives the CR LF that was put in.
  EXPECT_EQ(textAreaOf(f)->selectedText(), u"zero\none\ntwo"_s);
}

TEST_F(Appearance, SelectAllGivesTheTextAreaTheFocus) {
  showAndActivate();
  MainWindow& f = form();
  textAreaOf(f)->setText("first\r\nsecond");
  f.bookmarkPanel().show();
  // The panel is shown first because a hidden widget cannot hold the focus. The key then starts
  // from a list that could take Ctrl+A for its own rows.
  f.bookmarkPanel().list()->setFocus();
  QTest::keyClick(f.bookmarkPanel().list(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(textAreaOf(f)->hasFocus());
  EXPECT_EQ(textAreaOf(f)->selectedText(), u"first\nsecond"_s);

  // In the editable text area too, where the text area would take Ctrl+A itself.
  textAreaOf(f)->select(0, 0);
  // The selection was emptied just before, so the check below cannot pass on what the first Ctrl+A
  // selected.
  QTest::keyClick(textAreaOf(f), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(textAreaOf(f)->selectedText(), u"first\nsecond"_s);
  EXPECT_FALSE(textAreaOf(f)->isModified());
}

// The component alone, over a text area, a settings store and a parent of its own:
// no main window.
TEST(AppearanceAlone, ChangesTheTextAreaAndTheSettingsWithoutAWindow) {
  TempWorkDir workDir;
  ScriptedDialogHost dialogs;
  installDialogHost(&dialogs);
  ProgramState state;
  // The path is filled in before the store is built over this state.
  state.settingsPath = workDir.file("Scrivlet.ini");
  SettingsStore settings(state);
  QWidget dialogParent;
  BufferTextView textArea;
  scrivlet::Appearance appearance(textArea, settings, dialogParent);
  std::vector<bool> wrapShown;
  std::vector<bool> editingShown;
  // Both signals are recorded in order from the start, so the checks below catch a missing signal
  // as well as one too many.
  QObject::connect(&appearance, &scrivlet::Appearance::wordWrapChanged,
                   [&wrapShown](bool on) { wrapShown.push_back(on); });
  QObject::connect(&appearance, &scrivlet::Appearance::editingChanged,
                   [&editingShown](bool on) { editingShown.push_back(on); });

  const FontChoice chosen{installedFamily(), 15, colourNumber(0, 0, 128), FontStyles{true, false, false, false}};
  dialogs.answerFont(chosen);
  appearance.chooseFont();
  dialogs.answerColour(colourNumber(255, 255, 0));
  appearance.chooseBackgroundColour();
  EXPECT_EQ(appearance.currentFont().pointSize, 15);
  EXPECT_EQ(appearance.currentFont().colour, colourNumber(0, 0, 128));
  EXPECT_TRUE(textArea.textFont().bold());
  EXPECT_EQ(appearance.currentBackground(), colourNumber(255, 255, 0));
  // Reads the file back apart from the store, so the values must have reached the disk and not
  // only the component.
  const IniFile written(state.settingsPath, SectionNames::CaseBlind);
  EXPECT_EQ(written.readInteger("fon1", "ab1", -1), 15);
  EXPECT_EQ(written.readInteger("fon1", "ab2", -1), colourNumber(0, 0, 128));
  EXPECT_EQ(written.readInteger("fon1", "ab5", -1), colourNumber(255, 255, 0));

  appearance.toggleWordWrap();
  EXPECT_TRUE(textArea.isWordWrapOn());
  appearance.toggleWordWrap();
  EXPECT_FALSE(textArea.isWordWrapOn());
  EXPECT_EQ(wrapShown, (std::vector<bool>{true, false}));

  // Read-only as the settings held it at start; a change since is what the close writes.
  appearance.restoreReadOnly(257);
  EXPECT_TRUE(textArea.isReadOnlyMode());
  // Restoring is not a change: it sets the mode to compare with, and only the toggle below makes
  // the two differ.
  EXPECT_FALSE(appearance.isReadOnlyChangedSinceStart());
  appearance.toggleEditing();
  EXPECT_FALSE(appearance.isReadOnly());
  EXPECT_TRUE(appearance.isReadOnlyChangedSinceStart());
  // The false comes from restoreReadOnly, which switches editing off, and the true from the toggle
  // that switches it on again.
  EXPECT_EQ(editingShown, (std::vector<bool>{false, true}));

  textArea.setText("abc", TextFileFormat{});
  appearance.selectAllText();
  EXPECT_EQ(textArea.selectionEnd() - textArea.selectionStart(), 3);
  // The host is a local object, so it is uninstalled before it goes out of scope.
  installDialogHost(nullptr);
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{});
}

} // namespace
} // namespace scrivlet::testing
