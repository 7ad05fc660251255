#pragma once

// The program's two INI files in its folder, as every window opens them: a change
// that waits for another window's write keeps this window painting.

#include "platform/ini_file.h"
#include "shell/program_state.h"

namespace scrivlet {

/// The settings file, Scrivlet.ini.
IniFile settingsFile(const ProgramState& state);

/// The bookmark store, Bookmarks.ini: one section per document path.
IniFile bookmarkStore(const ProgramState& state);

} // namespace scrivlet
