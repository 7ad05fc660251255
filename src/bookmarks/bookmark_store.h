#pragma once

// The names stored in the bookmark store (Bookmarks.ini in the program folder): one
// section per document path, one key per bookmark name with its line as the value.
// Every store already written depends on them, so they never change.

#include <string_view>

namespace scrivlet {

/// The key of a document's section that holds its reading position, the caret line
/// when the document was left; a bookmark may not take this name.
inline constexpr std::string_view kReadingPositionKey = "end";

} // namespace scrivlet
