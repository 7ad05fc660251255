#pragma once

// The program's INI files in its folder, as every window opens them: a change that
// waits for another window's write keeps this window painting.

#include "platform/ini_file.h"
#include "stores/chosen_encodings.h"
#include "stores/program_state.h"

namespace scrivlet {

/// The settings file, Scrivlet.ini.
IniFile settingsFile(const ProgramState& state);

/// The encodings chosen for documents, Encodings.ini: one section per document path.
ChosenEncodings chosenEncodings(const ProgramState& state);

} // namespace scrivlet
