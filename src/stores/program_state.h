#pragma once

// The values all windows of the program share: the paths fixed at start-up and the
// windows open beside the main one. One instance, owned by the main window and
// handed to what needs it; the values kept in the settings file belong to the
// components that use them.

#include <string>

namespace scrivlet {

struct ProgramState {
  // Paths fixed at start-up (1251 strings; "/" separates folders).
  std::string programDir;    ///< working directory at start-up, no trailing "/"
  std::string settingsPath;  ///< programDir + "/Scrivlet.ini"
  std::string bookmarksPath; ///< programDir + "/Bookmarks.ini"
  std::string encodingsPath; ///< programDir + "/Encodings.ini": the encodings chosen for documents

  // Windows open beside the main window.
  bool filesWindowOpen = false;
};

} // namespace scrivlet
