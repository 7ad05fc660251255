#include "shell/start_up.h"
#include "support/scripted_dialog_host.h"
#include "support/temp_work_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace scrivlet::testing {
namespace {

using namespace Qt::StringLiterals;

/// The working folder changed to a subfolder of a fresh temporary folder for the life
/// of the object.
class WorkingSubfolder {
public:
  explicit WorkingSubfolder(const QString& name) {
    QDir(QDir::currentPath()).mkdir(name);
    QDir::setCurrent(name);
  }
  ~WorkingSubfolder() { QDir::setCurrent(u".."_s); }
  WorkingSubfolder(const WorkingSubfolder&) = delete;
  WorkingSubfolder& operator=(const WorkingSubfolder&) = delete;
};

TEST(StartUp, RefusesAFolderWhoseNameWindows1251CannotHold) {
  TempWorkDir work;
  for (const QString& name : {u"папка 中文"_s, u"Téléchargements"_s}) {
    WorkingSubfolder folder(name);
    const std::optional<QString> sentence = unusableFolderSentence();
    ASSERT_TRUE(sentence.has_value()) << name.toStdString();
    EXPECT_TRUE(sentence->contains(QDir::currentPath())) << sentence->toStdString();
    EXPECT_TRUE(sentence->contains(u"Запустите программу из другой папки."_s));

    ScriptedDialogHost dialogs;
    reportRefusedStart(*sentence);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{sentence->toStdString()});
  }
}

TEST(StartUp, AcceptsFoldersNamedInWindows1251) {
  TempWorkDir work;
  for (const QString& name : {u"папка"_s, u"[2024] notes"_s, u"Ёлка №1"_s}) {
    WorkingSubfolder folder(name);
    EXPECT_EQ(unusableFolderSentence(), std::nullopt) << name.toStdString();
  }
}

// The real program, started where no window can be shown: one sentence on standard
// error, exit code 2, no core dump and no settings file.
TEST(StartUp, WithoutAnAnsweringDisplayTheProgramSaysSoAndExits) {
  struct Case {
    const char* what;
    QString platform; ///< QT_QPA_PLATFORM, empty for unset
    QString display;
  };
  const Case cases[] = {
      {"X11 chosen by default, no server on the display", {}, u":4093"_s},
      {"X11 named, no server on the display", u"xcb"_s, u":4093"_s},
      {"no DISPLAY at all", {}, {}},
      {"a platform Qt cannot start", u"wayland"_s, u":4093"_s},
  };
  for (const Case& c : cases) {
    TempWorkDir work;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"QT_QPA_PLATFORM"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"DISPLAY"_s);
    if (!c.platform.isEmpty()) {
      environment.insert(u"QT_QPA_PLATFORM"_s, c.platform);
    }
    if (!c.display.isEmpty()) {
      environment.insert(u"DISPLAY"_s, c.display);
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(SCRIVLET_PROGRAM_PATH), {});
    ASSERT_TRUE(program.waitForFinished(30000)) << c.what;
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.what;
    EXPECT_EQ(program.exitCode(), kExitNoDisplay) << c.what;
    EXPECT_TRUE(errors.contains(u"scrivlet: "_s + noDisplaySentence())) << c.what << ": " << errors.toStdString();
    EXPECT_FALSE(QFile::exists(u"Scrivlet.ini"_s)) << c.what;
  }
}

/// The environment of a session with no display at all.
QProcessEnvironment environmentWithoutDisplay() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(u"QT_QPA_PLATFORM"_s);
  environment.remove(u"WAYLAND_DISPLAY"_s);
  environment.remove(u"DISPLAY"_s);
  return environment;
}

// The real program answers --help, --version and a faulty command line on the
// terminal, with no display needed and no window.
TEST(StartUp, AnswersTheCommandLineWithoutADisplay) {
  struct Case {
    QStringList arguments;
    int exitCode;
    QString standardOutputStart; ///< empty: nothing on standard output
    QString standardError;       ///< empty: nothing on standard error
  };
  const Case cases[] = {
      {{u"--help"_s}, 0, u"Использование: scrivlet [ПАРАМЕТРЫ] [ФАЙЛ]\n"_s, {}},
      {{u"-h"_s, u"book.txt"_s}, 0, u"Использование: scrivlet [ПАРАМЕТРЫ] [ФАЙЛ]\n"_s, {}},
      {{u"--version"_s}, 0, u"scrivlet " SCRIVLET_VERSION "\n"_s, {}},
      {{u"--bogus"_s},
       kExitUsage,
       {},
       u"scrivlet: неизвестный параметр \"--bogus\"\nИспользование: scrivlet [ПАРАМЕТРЫ] [ФАЙЛ]\n"
       u"Подробнее: scrivlet --help\n"_s},
      {{u"book.txt"_s, u"-platform"_s},
       kExitUsage,
       {},
       u"scrivlet: после -platform нужно значение\nИспользование: scrivlet [ПАРАМЕТРЫ] [ФАЙЛ]\n"
       u"Подробнее: scrivlet --help\n"_s},
  };
  for (const Case& c : cases) {
    TempWorkDir work;
    QProcess program;
    program.setProcessEnvironment(environmentWithoutDisplay());
    program.start(QStringLiteral(SCRIVLET_PROGRAM_PATH), c.arguments);
    const std::string shown = c.arguments.join(u' ').toStdString();
    ASSERT_TRUE(program.waitForFinished(30000)) << shown;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << shown;
    EXPECT_EQ(program.exitCode(), c.exitCode) << shown;
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    if (c.standardOutputStart.isEmpty()) {
      EXPECT_EQ(output, QString()) << shown;
    } else {
      EXPECT_TRUE(output.startsWith(c.standardOutputStart)) << shown << ": " << output.toStdString();
    }
    EXPECT_EQ(errors, c.standardError) << shown;
    EXPECT_TRUE(QDir::current().isEmpty()) << shown << ": the answer left files behind";
  }
}

// Qt's own options keep working: -platform names a platform that needs no X display,
// so the program starts its window where DISPLAY is not set at all.
TEST(StartUp, QtPlatformOptionIsHonouredByTheDisplayCheck) {
  TempWorkDir work;
  QProcess program;
  program.setProcessEnvironment(environmentWithoutDisplay());
  program.start(QStringLiteral(SCRIVLET_PROGRAM_PATH), {u"-platform"_s, u"offscreen"_s});
  ASSERT_TRUE(program.waitForStarted(30000));
  // Refusals end the program at once; a program that shows its window runs on.
  const bool ended = program.waitForFinished(3000);
  const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
  EXPECT_FALSE(ended) << "exit code " << program.exitCode() << ": " << errors.toStdString();
  EXPECT_FALSE(errors.contains(noDisplaySentence())) << errors.toStdString();
  program.kill();
  program.waitForFinished(30000);
}

} // namespace
} // namespace scrivlet::testing
