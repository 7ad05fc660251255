#pragma once

// The paths all windows of the program share, fixed at start-up. One instance,
// owned by the main window and handed to what needs it; the values kept in the
// settings file belong to the components that use them.

#include <string>

namespace scrivlet {

struct ProgramState {
  // Paths fixed at start-up (1251 strings; "/" separates folders).
  std::string programDir;    ///< working directory at start-up, no trailing "/"
  std::string settingsPath;  ///< programDir + "/Scrivlet.ini"
  std::string bookmarksPath; ///< programDir + "/Bookmarks.ini"
  std::string encodingsPath; ///< programDir + "/Encodings.ini": the encodings chosen for documents

};

} // namespace scrivlet
