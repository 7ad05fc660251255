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
  TForm1& f = form();
  for (const Case& c : cases) {
    const FontChoice choice{installedFamily(), 14, colourNumber(10, 20, 30), c.styles};
    dialogs.answerFont(choice);
    f.mm8Click();
    EXPECT_EQ(settingsInteger("ab1"), 14) << c.what;
    EXPECT_EQ(settingsInteger("ab2"), colourNumber(10, 20, 30)) << c.what;
    EXPECT_EQ(settingsInteger("ab4"), c.code) << c.what;
    EXPECT_EQ(settings().readString("fon1", "ab3", ""), installedFamily().toStdString()) << c.what;
    EXPECT_EQ(f.currentTextFont().styles, c.styles) << c.what;
  }
  EXPECT_EQ(settings().keyNames("fon1"), (std::vector<std::string>{"ab1", "ab2", "ab4", "ab3"}));
}

TEST_F(Appearance, TheFontDialogStartsWithTheTextAreasFont) {
  TForm1& f = form();
  const FontChoice choice{installedFamily(), 17, colourNumber(200, 0, 0), {.italic = true}};
  dialogs.answerFont(choice);
  f.mm8Click();
  dialogs.answerFont(std::nullopt);
  f.mm8Click();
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
    TForm1& f = form();
    dialogs.answerFont(choice);
    f.mm8Click();
    dialogs.answerColour(colourNumber(250, 240, 200));
    f.mm9Click();
    EXPECT_EQ(settingsInteger("ab5"), colourNumber(250, 240, 200));
    EXPECT_EQ(f.Memo1->palette().color(QPalette::Base), QColor(250, 240, 200));
    return f.Memo1->font();
  }();
  ASSERT_TRUE(closeProgram());

  TForm1& f = startProgram();
  const QFont after = f.Memo1->font();
  EXPECT_EQ(after.family(), before.family());
  EXPECT_EQ(after.pointSize(), 15);
  EXPECT_TRUE(after.bold());
  EXPECT_TRUE(after.underline());
  EXPECT_FALSE(after.italic());
  EXPECT_FALSE(after.strikeOut());
  EXPECT_EQ(f.Memo1->palette().color(QPalette::Text), QColor(0, 100, 0));
  EXPECT_EQ(f.Memo1->palette().color(QPalette::Base), QColor(250, 240, 200));
}

TEST_F(Appearance, CancelledDialogsChangeAndWriteNothing) {
  TForm1& f = form();
  const QFont font = f.Memo1->font();
  const QPalette palette = f.Memo1->palette();
  dialogs.answerFont(std::nullopt);
  f.mm8Click();
  dialogs.answerColour(std::nullopt);
  f.mm9Click();
  EXPECT_EQ(f.Memo1->font(), font);
  EXPECT_EQ(f.Memo1->palette(), palette);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(workDir.file("Scrivlet.ini"))));
}

TEST_F(Appearance, AFailedSettingsWriteLeavesTheTextAreaAsItWas) {
  blockSettingsFile();
  TForm1& f = form();
  const QFont font = f.Memo1->font();
  const QPalette palette = f.Memo1->palette();

  dialogs.answerFont(FontChoice{installedFamily(), 30, colourNumber(255, 0, 0), {.bold = true}});
  f.mm8->trigger();
  dialogs.answerColour(colourNumber(0, 0, 255));
  f.mm9->trigger();

  const std::string failure = "Unable to write to " + workDir.file("Scrivlet.ini");
  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{failure, failure}));
  EXPECT_EQ(f.Memo1->font(), font);
  EXPECT_EQ(f.Memo1->palette(), palette);
}

TEST_F(Appearance, WordWrapTwiceKeepsTheTextAndItsModifiedFlag) {
  showAndActivate();
  TForm1& f = form();
  for (const bool modified : {false, true}) {
    f.Memo1->setText("a rather long first line\r\nsecond");
    f.Memo1->setModified(modified);
    f.Memo1->setFocus();
    QTest::keyClick(f.Memo1, Qt::Key_F7);
    EXPECT_TRUE(f.Memo1->isWordWrapOn());
    EXPECT_TRUE(f.mm10->isChecked());
    EXPECT_EQ(f.Memo1->text(), "a rather long first line\r\nsecond");
    EXPECT_EQ(f.Memo1->isModified(), modified);

    QTest::keyClick(f.Memo1, Qt::Key_F7);
    EXPECT_EQ(f.Memo1->scrollBars(), ScrollBars::Both);
    EXPECT_FALSE(f.mm10->isChecked());
    EXPECT_EQ(f.Memo1->text(), "a rather long first line\r\nsecond");
    EXPECT_EQ(f.Memo1->isModified(), modified);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(workDir.file("Scrivlet.ini"))));
}

TEST_F(Appearance, WordWrapIsOffAfterARestart) {
  showAndActivate();
  QTest::keyClick(form().Memo1, Qt::Key_F7);
  ASSERT_TRUE(form().Memo1->isWordWrapOn());
  ASSERT_TRUE(closeProgram());
  TForm1& f = startProgram();
  EXPECT_EQ(f.Memo1->scrollBars(), ScrollBars::Both);
  EXPECT_FALSE(f.mm10->isChecked());
}

TEST_F(Appearance, CtrlRTwiceReturnsToTheFormerModeAndARestartKeepsTheLast) {
  showAndActivate();
  {
    TForm1& f = form();
    f.Memo1->setFocus();
    QTest::keyClick(f.Memo1, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(f.Memo1->isReadOnly());
    EXPECT_TRUE(f.state.ReadOnlyMode);
    EXPECT_FALSE(f.mm22->isChecked());
    QTest::keyClick(f.Memo1, Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(f.Memo1->isReadOnly());
    EXPECT_FALSE(f.state.ReadOnlyMode);
    EXPECT_TRUE(f.mm22->isChecked());
    QTest::keyClick(f.Memo1, Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(closeProgram());
  }
  {
    TForm1& f = startProgram();
    EXPECT_TRUE(f.Memo1->isReadOnly());
    EXPECT_TRUE(f.state.ReadOnlyMode);
    EXPECT_FALSE(f.mm22->isChecked());
    f.mm22Click();
    ASSERT_TRUE(closeProgram());
  }
  TForm1& f = startProgram();
  EXPECT_FALSE(f.Memo1->isReadOnly());
  EXPECT_TRUE(f.mm22->isChecked());
}

TEST_F(Appearance, ReadOnlyLetsTheCaretMoveAndSelectAllButRefusesTyping) {
  showAndActivate();
  TForm1& f = form();
  f.Memo1->setText("zero\r\none\r\ntwo");
  f.Memo1->putCaretOnLine(0);
  f.Memo1->setFocus();
  QTest::keyClick(f.Memo1, Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(f.Memo1->isReadOnly());

  QTest::keyClick(f.Memo1, Qt::Key_Down);
  EXPECT_EQ(f.Memo1->caretLine(), 1);
  typeText(f.Memo1, u"xyz"_s);
  QTest::keyClick(f.Memo1, Qt::Key_Return);
  QTest::keyClick(f.Memo1, Qt::Key_Delete);
  EXPECT_EQ(f.Memo1->text(), "zero\r\none\r\ntwo");
  EXPECT_FALSE(f.Memo1->isModified());

  QTest::keyClick(f.Memo1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(f.Memo1->textCursor().selectedText(), u"zero\u2029one\u2029two"_s);
}

TEST_F(Appearance, SelectAllGivesTheTextAreaTheFocus) {
  showAndActivate();
  TForm1& f = form();
  f.Memo1->setText("first\r\nsecond");
  f.Panel3->show();
  f.ListBox1->setFocus();
  QTest::keyClick(f.ListBox1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(f.Memo1->hasFocus());
  EXPECT_EQ(f.Memo1->textCursor().selectedText(), u"first\u2029second"_s);

  // In the editable text area too, where the text area would take Ctrl+A itself.
  QTextCursor cursor = f.Memo1->textCursor();
  cursor.clearSelection();
  f.Memo1->setTextCursor(cursor);
  QTest::keyClick(f.Memo1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(f.Memo1->textCursor().selectedText(), u"first\u2029second"_s);
  EXPECT_FALSE(f.Memo1->isModified());
}

} // namespace
} // namespace scrivlet::testing
