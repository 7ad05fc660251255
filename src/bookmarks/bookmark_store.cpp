// The bookmark store: every document's reading position and named bookmarks, one
// section per document path in Bookmarks.ini, and its occasional purge at start-up,
// which also forgets the encodings chosen for documents that are gone.
#include "bookmarks/bookmark_store.h"

#include "platform/file_names.h"
#include "platform/window_lock_wait.h"
#include "stores/settings_store.h"
#include "stores/stored_files.h"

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

BookmarkStore::BookmarkStore(std::string path, LockWait lockWait)
    : m_file(std::move(path), SectionNames::AsFileNames, std::move(lockWait)) {}

bool BookmarkStore::hasDocument(std::string_view document) const {
  return m_file.sectionExists(document);
}

std::vector<std::string> BookmarkStore::bookmarkNames(std::string_view document) const {
  if (!m_file.sectionExists(document)) {
    return {};
  }
  return m_file.keyNames(document);
}

std::optional<int> BookmarkStore::bookmarkLine(std::string_view document, std::string_view name) const {
  if (!m_file.sectionExists(document) || !m_file.valueExists(document, name)) {
    return std::nullopt;
  }
  return m_file.readInteger(document, name, -1);
}

void BookmarkStore::writeBookmarkLine(std::string_view document, std::string_view name, int line) {
  m_file.writeInteger(document, name, line);
}

void BookmarkStore::deleteBookmark(std::string_view document, std::string_view name) {
  if (m_file.sectionExists(document) && m_file.valueExists(document, name)) {
    m_file.deleteKey(document, name);
  }
}

std::optional<int> BookmarkStore::readingPosition(std::string_view document) const {
  return bookmarkLine(document, kReadingPositionKey);
}

void BookmarkStore::writeReadingPosition(std::string_view document, int line) {
  m_file.writeInteger(document, kReadingPositionKey, line);
}

std::vector<std::string> BookmarkStore::documents() const {
  return m_file.sectionNames();
}

void BookmarkStore::forgetDocument(std::string_view document) {
  m_file.eraseSection(document);
}

void BookmarkStore::forgetDocumentsGone() {
  // One rewrite of the store for all of them, however many there are.
  m_file.eraseSectionsWhere(isDocumentGone);
}

BookmarkStore bookmarkStore(const ProgramState& state) {
  return BookmarkStore(state.bookmarksPath, windowLockWait());
}

StartPurge countStartAndPurgeStores(const ProgramState& state) {
  SettingsStore settings(state);
  const int counter = settings.startCounter(0);
  if (counter <= kStartsBetweenPurges) {
    settings.writeStartCounter(counter + 1);
    return StartPurge::NotDue;
  }
  // Sections of documents that are gone, and the encodings chosen for them, by the
  // same rule.
  bookmarkStore(state).forgetDocumentsGone();
  chosenEncodings(state).forgetDocuments(isDocumentGone);
  settings.writeStartCounter(1);
  return StartPurge::Done;
}

} // namespace scrivlet
