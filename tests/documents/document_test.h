#pragma once

// A main window in a fresh working folder, with helpers to put documents on disk
// and open them the two ways the program does: through the open dialog and by a
// hand-over of a known path.

#include "platform/code_page.h"
#include "platform/guard.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QLabel>

#include <string>

namespace scrivlet::testing {

class DocumentTest : public MainWindowTest {
protected:
  /// Writes a document into the working folder; returns its program path.
  std::string document(const std::string& name, const std::string& bytes) {
    const std::string path = workDir.file(name);
    writeBytes(path, bytes);
    return path;
  }

  /// Файл > Открыть with the dialog answered by path; errors go to the report.
  void openByDialog(const std::string& path) {
    dialogs.answerOpen(path);
    partOf<QAction>(form(), u"openTextFileAction")->trigger();
  }

  /// The text open with a known path, as a drop or the last-file command runs it.
  /// Errors go to the report, as from any entry of the event loop.
  void openByHandOver(const std::string& path) {
    runGuarded([this, &path] { form().openTextFile(path); });
  }

  std::string shownText() { return textAreaOf(form())->text(); }
  std::string shownFileName() { return cp1251FromUtf8(partOf<QLabel>(form(), u"fileNameLabel")->text().toStdString()); }
};

} // namespace scrivlet::testing
