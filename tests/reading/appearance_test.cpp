#include "platform/ini_file.h"
#include "platform/qt_colour.h"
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
  const QStringList families = QFontDatabase::families();
  return families.isEmpty() ? u"Sans"_s : families.front();
}

class Appearance : public MainWindowTest {
protected:
  IniFile settings() const { return IniFile(workDir.file("Scrivlet.ini"), SectionNames::CaseBlind); }
  int settingsInteger(const char* key) const { return settings().readInteger("fon1", key, -1); }

  /// Makes the settings file impossible to write: its name is taken by a folder.
  void blockSettingsFile() const {
    ASSERT_TRUE(QDir(QString::fromStdString(workDir.path())).mkdir(u"Scrivlet.ini"_s));
  }
};

TEST_F(Appearance, FontChoiceIsStoredInOrderWithItsStyleCode) {
  struct Case {
    const char* what;
    FontStyles styles;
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
    f.chooseFont();
    EXPECT_EQ(settingsInteger("ab1"), 14) << c.what;
    EXPECT_EQ(settingsInteger("ab2"), colourNumber(10, 20, 30)) << c.what;
    EXPECT_EQ(settingsInteger("ab4"), c.code) << c.what;
    EXPECT_EQ(settings().readString("fon1", "ab3", ""), installedFamily().toStdString()) << c.what;
    EXPECT_EQ(f.currentTextFont().styles, c.styles) << c.what;
  }
  EXPECT_EQ(settings().keyNames("fon1"), (std::vector<std::string>{"ab1", "ab2", "ab4", "ab3"}));
}

TEST_F(Appearance, TheFontDialogStartsWithTheTextAreasFont) {
  MainWindow& f = form();
  const FontChoice choice{installedFamily(), 17, colourNumber(200, 0, 0), {.italic = true}};
  dialogs.answerFont(choice);
  f.chooseFont();
  dialogs.answerFont(std::nullopt);
  f.chooseFont();
  ASSERT_EQ(dialogs.fontQuestions().size(), 2U);
  const FontChoice& asked = dialogs.fontQuestions().back();
  EXPECT_EQ(asked.name, choice.name);
  EXPECT_EQ(asked.pointSize, 17);
  EXPECT_EQ(asked.colour, choice.colour);
  EXPECT_EQ(asked.styles, choice.styles);
}

TEST_F(Appearance, ARestartShowsTheSameFontAndBackground) {
  const FontChoice choice{installedFamily(), 15, colourNumber(0, 100, 0), {.bold = true, .underline = true}};
  const QFont before = [&] {
    MainWindow& f = form();
    dialogs.answerFont(choice);
    f.chooseFont();
    dialogs.answerColour(colourNumber(250, 240, 200));
    f.chooseBackgroundColour();
    EXPECT_EQ(settingsInteger("ab5"), colourNumber(250, 240, 200));
    EXPECT_EQ(textAreaOf(f)->palette().color(QPalette::Base), QColor(250, 240, 200));
    return textAreaOf(f)->font();
  }();
  ASSERT_TRUE(closeProgram());

  MainWindow& f = startProgram();
  const QFont after = textAreaOf(f)->font();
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
  f.chooseFont();
  dialogs.answerColour(std::nullopt);
  f.chooseBackgroundColour();
  EXPECT_EQ(textAreaOf(f)->font(), font);
  EXPECT_EQ(textAreaOf(f)->palette(), palette);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(workDir.file("Scrivlet.ini"))));
}

TEST_F(Appearance, AFailedSettingsWriteLeavesTheTextAreaAsItWas) {
  blockSettingsFile();
  MainWindow& f = form();
  const QFont font = textAreaOf(f)->font();
  const QPalette palette = textAreaOf(f)->palette();

  dialogs.answerFont(FontChoice{installedFamily(), 30, colourNumber(255, 0, 0), {.bold = true}});
  f.m_chooseFontAction->trigger();
  dialogs.answerColour(colourNumber(0, 0, 255));
  f.m_chooseBackgroundColourAction->trigger();

  const std::string failure = "Unable to write to " + workDir.file("Scrivlet.ini");
  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{failure, failure}));
  EXPECT_EQ(textAreaOf(f)->font(), font);
  EXPECT_EQ(textAreaOf(f)->palette(), palette);
}

TEST_F(Appearance, WordWrapTwiceKeepsTheTextAndItsModifiedFlag) {
  showAndActivate();
  MainWindow& f = form();
  for (const bool modified : {false, true}) {
    textAreaOf(f)->setText("a rather long first line\r\nsecond");
    textAreaOf(f)->setModified(modified);
    textAreaOf(f)->setFocus();
    QTest::keyClick(textAreaOf(f), Qt::Key_F7);
    EXPECT_TRUE(textAreaOf(f)->isWordWrapOn());
    EXPECT_TRUE(f.m_toggleWordWrapAction->isChecked());
    EXPECT_EQ(textAreaOf(f)->text(), "a rather long first line\r\nsecond");
    EXPECT_EQ(textAreaOf(f)->isModified(), modified);

    QTest::keyClick(textAreaOf(f), Qt::Key_F7);
    EXPECT_EQ(textAreaOf(f)->scrollBars(), ScrollBars::Both);
    EXPECT_FALSE(f.m_toggleWordWrapAction->isChecked());
    EXPECT_EQ(textAreaOf(f)->text(), "a rather long first line\r\nsecond");
    EXPECT_EQ(textAreaOf(f)->isModified(), modified);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(workDir.file("Scrivlet.ini"))));
}

TEST_F(Appearance, WordWrapIsOffAfterARestart) {
  showAndActivate();
  QTest::keyClick(textAreaOf(form()), Qt::Key_F7);
  ASSERT_TRUE(textAreaOf(form())->isWordWrapOn());
  ASSERT_TRUE(closeProgram());
  MainWindow& f = startProgram();
  EXPECT_EQ(textAreaOf(f)->scrollBars(), ScrollBars::Both);
  EXPECT_FALSE(f.m_toggleWordWrapAction->isChecked());
}

TEST_F(Appearance, CtrlRTwiceReturnsToTheFormerModeAndARestartKeepsTheLast) {
  showAndActivate();
  {
    MainWindow& f = form();
    textAreaOf(f)->setFocus();
    QTest::keyClick(textAreaOf(f), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(textAreaOf(f)->isReadOnly());
    EXPECT_TRUE(f.state.readOnlyMode);
    EXPECT_FALSE(f.m_toggleEditingAction->isChecked());
    QTest::keyClick(textAreaOf(f), Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(textAreaOf(f)->isReadOnly());
    EXPECT_FALSE(f.state.readOnlyMode);
    EXPECT_TRUE(f.m_toggleEditingAction->isChecked());
    QTest::keyClick(textAreaOf(f), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(closeProgram());
  }
  {
    MainWindow& f = startProgram();
    EXPECT_TRUE(textAreaOf(f)->isReadOnly());
    EXPECT_TRUE(f.state.readOnlyMode);
    EXPECT_FALSE(f.m_toggleEditingAction->isChecked());
    f.toggleEditing();
    ASSERT_TRUE(closeProgram());
  }
  MainWindow& f = startProgram();
  EXPECT_FALSE(textAreaOf(f)->isReadOnly());
  EXPECT_TRUE(f.m_toggleEditingAction->isChecked());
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
  EXPECT_EQ(textAreaOf(f)->textCursor().selectedText(), u"zero\u2029one\u2029two"_s);
}

TEST_F(Appearance, SelectAllGivesTheTextAreaTheFocus) {
  showAndActivate();
  MainWindow& f = form();
  textAreaOf(f)->setText("first\r\nsecond");
  f.bookmarkPanel().show();
  f.bookmarkPanel().list()->setFocus();
  QTest::keyClick(f.bookmarkPanel().list(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(textAreaOf(f)->hasFocus());
  EXPECT_EQ(textAreaOf(f)->textCursor().selectedText(), u"first\u2029second"_s);

  // In the editable text area too, where the text area would take Ctrl+A itself.
  QTextCursor cursor = textAreaOf(f)->textCursor();
  cursor.clearSelection();
  textAreaOf(f)->setTextCursor(cursor);
  QTest::keyClick(textAreaOf(f), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(textAreaOf(f)->textCursor().selectedText(), u"first\u2029second"_s);
  EXPECT_FALSE(textAreaOf(f)->isModified());
}

} // namespace
} // namespace scrivlet::testing
