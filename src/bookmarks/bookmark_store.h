#pragma once

// The bookmark store, Bookmarks.ini in the program folder: every document's named
// bookmarks and its reading position, one section per document path, one key per
// bookmark name with its line as the value. No widgets; the bookmark panel and the
// bookmarked-files window show what it holds. The names stored in it never change:
// every store already written depends on them.

#include "platform/file_lock.h"
#include "platform/ini_file.h"
#include "stores/program_state.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivlet {

/// The key of a document's section that holds its reading position, the caret line
/// when the document was left; a bookmark may not take this name.
inline constexpr std::string_view kReadingPositionKey = "end";

/// Document paths and bookmark names are 1251 strings, as the store spells them.
/// Every operation reads or writes the file at once (see platform/ini_file.h); a
/// change that cannot be written throws ScrivletError.
class BookmarkStore {
public:
  /// The store in the file at path (a 1251 program path); a change waits for another
  /// process's write as lockWait says.
  explicit BookmarkStore(std::string path, LockWait lockWait = {});

  const std::string& path() const { return m_file.path(); }

  /// True when the store holds at least one bookmark (or the reading position) of
  /// the document.
  bool hasDocument(std::string_view document) const;
  /// The document's bookmark names in file order, the reading position's key among
  /// them; none for a document the store does not hold.
  std::vector<std::string> bookmarkNames(std::string_view document) const;
  /// The line of a bookmark; nothing when the store holds no such bookmark. A value
  /// that is not a whole number reads as -1, which is no line.
  std::optional<int> bookmarkLine(std::string_view document, std::string_view name) const;
  /// Sets a bookmark's line; an existing key (letter case aside) gets the new line.
  void writeBookmarkLine(std::string_view document, std::string_view name, int line);
  /// Deletes a bookmark, when the store holds it.
  void deleteBookmark(std::string_view document, std::string_view name);

  /// The document's reading position, as bookmarkLine reads it.
  std::optional<int> readingPosition(std::string_view document) const;
  void writeReadingPosition(std::string_view document, int line);

  /// Every document with bookmarks, in file order.
  std::vector<std::string> documents() const;
  /// Erases a document's section with all its bookmarks.
  void forgetDocument(std::string_view document);
  /// Erases, in one rewrite of the store, the sections of documents that are truly
  /// gone: no file at the path, while the folder that would hold it exists and can
  /// be read. A file on a drive that is not mounted, or in a folder this user cannot
  /// read, may well still exist and keeps its bookmarks.
  void forgetDocumentsGone();

private:
  IniFile m_file;
};

/// The program's bookmark store in its folder, as the windows open it: a change that
/// waits for another window's write keeps the windows painting.
BookmarkStore bookmarkStore(const ProgramState& state);

/// Whether a start of the program purged the stores.
enum class StartPurge { NotDue, Done };

/// Counts a start of the program in the settings file. At a start that reads a count
/// above 30 the bookmarks and the chosen encodings of documents that are gone are
/// forgotten, and the count starts again. A settings file that cannot be written
/// throws ScrivletError.
StartPurge countStartAndPurgeStores(const ProgramState& state);

} // namespace scrivlet
