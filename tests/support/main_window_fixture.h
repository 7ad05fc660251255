#pragma once

// A fresh main window per test, built in a fresh temporary working folder with the
// dialogs answered from a script.

#include "platform/qt_text.h"
#include "reading/appearance.h"
#include "reading/auto_scroll.h"
#include "shell/main_window.h"
#include "support/scripted_dialog_host.h"
#include "support/text_area_probe.h"
#include "support/temp_work_dir.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <memory>
#include <vector>

namespace scrivlet::testing {

/// A part of the main window (an action, a menu, a label of the bottom strip, ...)
/// found by its object name, as a tool that drives the program from outside finds it.
/// Throws when the window has no such part, so that a renamed part fails the test.
template <typename Part>
Part* partOf(const QObject& window, QStringView name) {
  Part* part = window.findChild<Part*>(name.toString());
  if (part == nullptr) {
    throw std::logic_error("the window has no part named " + name.toString().toStdString());
  }
  return part;
}

/// The item of Авт. прокрутка > Интервал for the given seconds (1 to 15).
inline QAction* scrollIntervalAction(const QObject& window, int seconds) {
  return partOf<QAction>(window, QStringLiteral("scrollInterval%1Action").arg(seconds));
}

/// The main window's text area, through its TextView and as the widget it is.
inline TextAreaProbe textAreaOf(const MainWindow& window) {
  return TextAreaProbe(*window.findChild<BufferTextView*>(QStringLiteral("textArea")));
}

/// The entry of ".zek5" files in the save dialog of Шифрование > Сохранить как,
/// which lists the newest encrypted format first. Tests of ".zek5" choose it, as a
/// user who keeps the older format would.
inline constexpr int kZek5SaveEntry = 2;

/// The window's ".zek5" format, for a test that makes a document one of its own.
inline const DocumentFormat& zek5FormatOf(const MainWindow& window) {
  return *window.formats().claimingName("a.zek5", NameCase::Exact);
}

class MainWindowTest : public ::testing::Test {
protected:
  /// Builds the main window (setUp runs). Tests that prepare files in the
  /// working folder first (a settings file, say) call this after preparing them.
  MainWindow& startProgram() {
    m_form = std::make_unique<MainWindow>();
    return *m_form;
  }

  /// The main window, built on first use.
  MainWindow& form() {
    if (!m_form) {
      startProgram();
    }
    return *m_form;
  }

  /// Ends the program as the close box would, and destroys the window when the
  /// close went ahead. Returns true when the window closed.
  bool closeProgram() {
    const bool closed = m_form->close();
    if (closed) {
      m_form.reset();
    }
    return closed;
  }

  /// Shows the main window and makes it active, for tests of focus and keys.
  void showAndActivate() {
    form().show();
    form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  }

  /// Types text (UTF-8, Cyrillic allowed) into a widget, one key event a character.
  static void typeText(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
      QApplication::sendEvent(widget, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
      QApplication::sendEvent(widget, &release);
    }
  }

  /// Runs command and, on each pass of the message loop it lets run, the next
  /// interference; each must find the document busy. Returns how many ran.
  std::size_t runWithInterference(const std::function<void()>& command,
                                  const std::vector<std::function<void()>>& interference) {
    std::size_t done = 0;
    QTimer meddler;
    meddler.setInterval(0);
    QObject::connect(&meddler, &QTimer::timeout, [&] {
      if (done == interference.size()) {
        return;
      }
      EXPECT_TRUE(form().isDocumentBusy()) << "interference " << done;
      interference[done++]();
    });
    meddler.start();
    command();
    meddler.stop();
    return done;
  }

  /// A close asked for while a long command ran has waited for it (closeWentAhead
  /// is what the close returned); with nothing unsaved, it goes ahead at the next
  /// pass of the message loop without a prompt.
  void expectWaitingCloseGoesAheadWithoutAPrompt(bool closeWentAhead) {
    EXPECT_FALSE(closeWentAhead) << "the close waited";
    EXPECT_TRUE(form().isVisible());
    const int modalWindowsBefore = dialogs.modalCount();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(dialogs.modalCount(), modalWindowsBefore);
  }

  /// Tells whether Файл > Открыть asks for a file now, as it does while no path
  /// handed over earlier waits to be opened. The dialog is cancelled, so nothing
  /// opens; the saved-text indicator goes, as with any open.
  bool openAsksForAFile() {
    const std::size_t asked = dialogs.openQuestions().size();
    dialogs.answerOpen(std::nullopt);
    partOf<QAction>(form(), u"openTextFileAction")->trigger();
    return dialogs.openQuestions().size() == asked + 1;
  }

  /// Tells whether Файл > Сохранить как asks for a name now, as it does unless an
  /// earlier Save left it a known path to write to. The dialog is cancelled, so
  /// nothing is written; the saved-text indicator goes, as with any save.
  bool saveAsAsksForAName() {
    const std::size_t asked = dialogs.saveQuestions().size();
    dialogs.answerSave(std::nullopt);
    partOf<QAction>(form(), u"saveTextFileAsAction")->trigger();
    return dialogs.saveQuestions().size() == asked + 1;
  }

  /// The names in the working folder, for checking that nothing else was written.
  QStringList filesInWorkDir() const {
    return QDir(qStringFromPath(workDir.path())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  TempWorkDir workDir;
  ScriptedDialogHost dialogs;

private:
  std::unique_ptr<MainWindow> m_form;
};

} // namespace scrivlet::testing
