#pragma once

// A fresh main window per test, built in a fresh temporary working folder with the
// dialogs answered from a script.

#include "shell/main_window.h"
#include "support/scripted_dialog_host.h"
#include "support/temp_work_dir.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace scrivlet::testing {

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

  TempWorkDir workDir;
  ScriptedDialogHost dialogs;

private:
  std::unique_ptr<MainWindow> m_form;
};

} // namespace scrivlet::testing
