// The bookmark store: every document's reading position and named bookmarks, one
// section per document path in Bookmarks.ini, and its occasional purge at start-up,
// which also forgets the encodings chosen for documents that are gone.
#include "bookmarks/bookmark_store.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/qt_text.h"
#include "shell/main_window.h"
#include "stores/stored_files.h"

#include <QListWidget>

#include <fcntl.h>
#include <unistd.h>

namespace scrivlet {
namespace {

/// The purge runs at the start that reads a counter above this.
constexpr int kStartsBetweenPurges = 30;

/// The folder that holds (or would hold) the file at path.
std::string folderOf(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    return ".";
  }
  return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

bool canReadFolder(const std::string& folder) {
  return ::faccessat(AT_FDCWD, nativeFileName(folder).c_str(), R_OK | X_OK, AT_EACCESS) == 0;
}

/// True only when the document is truly gone: no file at path, while the folder
/// that would hold it exists and can be read. A file on a drive that is not mounted,
/// or in a folder this user cannot read, may well still exist.
bool isDocumentGone(const std::string& path) {
  if (fileExists(path)) {
    return false;
  }
  const std::string folder = folderOf(path);
  return folderExists(folder) && canReadFolder(folder);
}

} // namespace

void MainWindow::saveReadingPosition() {
  // Lines count only with word wrap off.
  if (m_textArea->isWordWrapOn()) {
    return;
  }
  if (m_document.path().empty()) {
    return;
  }
  if (m_textArea->isEmpty()) {
    return;
  }
  bookmarkStore(state).writeInteger(m_document.path(), kReadingPositionKey, m_textArea->caretLine());
}

void MainWindow::loadFileBookmarks(FillWhenWrapped fillWhenWrapped) {
  m_bookmarkList->clear();
  if (fillWhenWrapped == FillWhenWrapped::No && m_textArea->isWordWrapOn()) {
    return;
  }
  const IniFile store = bookmarkStore(state);
  if (!store.sectionExists(m_document.path())) {
    return;
  }
  // Every key, the reading position "end" included, in file order.
  for (const std::string& name : store.keyNames(m_document.path())) {
    m_bookmarkList->addItem(qStringFromCp1251(name));
  }
  m_bookmarkList->setCurrentRow(-1);
  // A value that is not a whole number reads as -1, which is no line.
  if (m_textArea->isWordWrapOn()) {
    return;
  }
  if (!store.valueExists(m_document.path(), kReadingPositionKey)) {
    return;
  }
  const int line = store.readInteger(m_document.path(), kReadingPositionKey, -1);
  // Only a line of the text; a last empty line does not count. While the text
  // is still loading, a line yet to come is restored when it arrives.
  if (!m_textArea->holdsLine(line)) {
    if (m_textArea->isLoading() && line >= 0) {
      m_readingPositionToCome = line;
    }
    return;
  }
  putCaretOnReadingPosition(line);
}

void MainWindow::purgeBookmarkStore() {
  int counter = settings().startCounter(0);
  // Sections of documents that are gone.
  if (counter > kStartsBetweenPurges) {
    // One rewrite of the store for all of them, however many there are.
    bookmarkStore(state).eraseSectionsWhere(isDocumentGone);
    // The encodings chosen for documents that are gone, by the same rule.
    chosenEncodings(state).forgetDocuments(isDocumentGone);
    counter = 0;
    m_bookmarkList->clear();
  }
  settings().writeStartCounter(counter + 1);
}

} // namespace scrivlet
