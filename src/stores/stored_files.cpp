/*
 * Builds a new store object on each call, from the path that state holds at that moment.
 */
#include "stores/stored_files.h"

#include "platform/window_lock_wait.h"

namespace scrivlet {

IniFile settingsFile(const ProgramState& state) {
  return IniFile(state.settingsPath, SectionNames::CaseBlind, windowLockWait());
}

ChosenEncodings chosenEncodings(const ProgramState& state) {
  return ChosenEncodings(state.encodingsPath, windowLockWait());
}

} // namespace scrivlet
