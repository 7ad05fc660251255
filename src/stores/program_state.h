#pragma once

// The values all windows of the program share: the paths fixed at start-up, the
// windows open beside the main one and the values loaded from the settings file.
// One instance, owned by the main window; the other windows reach it through their
// owner.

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

  // Loaded from the settings file at start-up, compared or written back at close.
  bool readOnlyMode = false;
  bool readOnlyAtStart = false;
  int windowWidth = 0;
  int windowHeight = 0;
  int wasMaximized = 0; ///< only 1 means maximized
  int scrollSeconds = 3;
};

} // namespace scrivlet
