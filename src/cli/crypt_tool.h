#pragma once

// scrivlet-crypt: encrypted documents from the command line, for scripts, recovery
// and batch work, on the same core as the program, so its files are the program's
// byte for byte.

#include <span>

namespace scrivlet::cli {

/// How the tool ends; the values are its exit codes, listed in its help.
enum class ExitCode : int {
  Done = 0,
  Usage = 1,
  FileError = 2,
  CodeRefused = 3,
  NotEncrypted = 4,
  WrongCode = 5,
  NotText = 6,
  OutputExists = 7,
  InputChanged = 8,
  OutputBusy = 9, ///< another process kept rewriting the output in place past the patience
};

/// Runs the tool with its arguments (without the program name).
ExitCode runCryptTool(std::span<char* const> arguments);

} // namespace scrivlet::cli
