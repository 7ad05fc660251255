#pragma once

// The values all windows of the program share: the paths fixed at start-up, the
// document on screen, the hand-overs between commands and the values loaded from the
// settings file. One instance, owned by the main window; the other windows reach it
// through their owner.

#include <cstdint>
#include <memory>
#include <string>

namespace scrivlet {

class KeyMaterial;

/// The answer of the save-changes prompt, and the outcome of the save it asks for.
enum class CloseReply : std::uint8_t {
  None = 0,              ///< no answer yet
  Cancel = 1,            ///< keep the window open
  CloseWithoutSaving = 2,
  SaveBeforeClosing = 3, ///< still 3 after the save returned: nothing was written
};

struct ProgramState {
  // Paths fixed at start-up (1251 strings; "/" separates folders).
  std::string ProgramDir;    ///< working directory at start-up, no trailing "/"
  std::string SettingsPath;  ///< ProgramDir + "/Scrivlet.ini"
  std::string BookmarksPath; ///< ProgramDir + "/Bookmarks.ini"

  // The document on screen and its files.
  std::string CurrentFile;      ///< names its bookmark section; remembered as the last file
  std::string SavePath;         ///< the document last opened; the Save commands write there
  bool HasSavePath = false;     ///< true once SavePath holds a path
  bool SaveToKnownPath = false; ///< one-shot request from Save to its Save As
  bool IsEncrypted = false;     ///< last opened from, or saved to, an encrypted file
  bool KeyMissing = true;       ///< no key material yet: the encrypted commands refuse

  /// Key material derived from the code text; read only while KeyMissing is false.
  /// Shared and immutable, so a running transform keeps the key it started with.
  std::shared_ptr<const KeyMaterial> KeyDigits;

  // Hand-overs between commands.
  std::string PendingPath;  ///< a path handed to an open command
  bool OpenPending = false; ///< the next open command takes PendingPath, no dialog
  CloseReply CloseAnswer = CloseReply::None;
  bool FilesWindowOpen = false;

  // Loaded from the settings file at start-up, compared or written back at close.
  bool ReadOnlyMode = false;
  bool ReadOnlyAtStart = false;
  int WindowWidth = 0;
  int WindowHeight = 0;
  int WasMaximized = 0; ///< only 1 means maximized
  int ScrollSeconds = 3;
};

} // namespace scrivlet
