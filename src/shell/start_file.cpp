// A file named on the command line (a double-click in a file manager), opened at
// start-up through the same open commands as a drop.
#include "platform/file_io.h"
#include "platform/guard.h"
#include "platform/qt_text.h"
#include "shell/main_window.h"

#include <QDir>

namespace scrivlet {

void MainWindow::openFileNamedAtStart(const QString& fileName) {
  runGuarded([this, &fileName] {
    // The bookmark store names a document by its full path, as a drop gives it.
    const std::string path = pathFromQStringOrThrow(QDir::cleanPath(QDir::current().absoluteFilePath(fileName)));
    // A missing or unreadable file, or a folder, is reported before anything else,
    // so that no code window is asked for a file that cannot be opened.
    checkReadableRegularFile(path);
    // Here the name counts in any case: the user named the file, so its case says
    // nothing about what it holds. A name no format claims opens as plain text.
    const DocumentFormat& format = m_formats.forFileNamedAtStart(path);
    if (format.isEncrypted() && !m_keys.hasKey()) {
      // The code first; closing its window without a key ends in the encrypted
      // open's own refusal.
      showCodeWindow();
    }
    handOverToOpenCommand(format.openCommand(), path);
  });
}

} // namespace scrivlet
