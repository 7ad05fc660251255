#pragma once

// The values all windows of the program share: the paths fixed at start-up, the
// document on screen, the hand-overs between commands and the values loaded from the
// settings file. One instance, owned by the main window; the other windows reach it
// through their owner.

#include <cstdint>
#include <string>

namespace scrivlet {

/// The answer of the save-changes prompt, and the outcome of the save it asks for.
enum class CloseReply : std::uint8_t {
  None = 0,              ///< no answer yet
  Cancel = 1,            ///< keep the window open
  CloseWithoutSaving = 2,
  SaveBeforeClosing = 3, ///< still 3 after the save returned: nothing was written
};

struct ProgramState {
  // Paths fixed at start-up (1251 strings; "/" separates folders).
  std::string programDir;    ///< working directory at start-up, no trailing "/"
  std::string settingsPath;  ///< programDir + "/Scrivlet.ini"
  std::string bookmarksPath; ///< programDir + "/Bookmarks.ini"
  std::string encodingsPath; ///< programDir + "/Encodings.ini": the encodings chosen for documents

  // The document on screen and its files.
  std::string currentFile;      ///< names its bookmark section; remembered as the last file
  std::string savePath;         ///< the document last opened; the Save commands write there
  bool hasSavePath = false;     ///< true once savePath holds a path
  bool saveToKnownPath = false; ///< one-shot request from Save to its Save As
  bool isEncrypted = false;     ///< last opened from, or saved to, an encrypted file

  // Hand-overs between commands.
  CloseReply closeAnswer = CloseReply::None;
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
