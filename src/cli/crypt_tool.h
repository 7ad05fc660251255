#pragma once

// scrivlet-crypt: encrypted documents from the command line, for scripts, recovery
// and batch work, on the same core as the program, so its files are the program's
// byte for byte.

#include "encryption/zeks_key.h"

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
  DamagedHeader = 10, ///< a ".zeks" header that its CRC or its fields show damaged
  DamagedChunk = 11,  ///< a ".zeks" chunk that does not authenticate
  CutFile = 12,       ///< a ".zeks" file that ends before its FINAL chunk
  BytesAfterEnd = 13, ///< bytes after a ".zeks" file's FINAL chunk
  NewerVersion = 14,  ///< a ".zeks" file of a later layout
  OverCaps = 15,      ///< a ".zeks" key cost beyond what a reader allows
  OutOfMemory = 16,   ///< the key derivation could not have its memory
};

/// Runs the tool with its arguments (without the program name). A new ".zeks" file's
/// key costs the format's default Argon2id parameters.
ExitCode runCryptTool(std::span<char* const> arguments);

/// The same with another Argon2id cost for each new ".zeks" file's key. Only a test
/// build of the tool passes a cost: it makes thousands of files, and the cost of
/// reading one comes from its header anyway. The tool itself never offers a weaker
/// key to its users.
ExitCode runCryptTool(std::span<char* const> arguments, const ZeksKdfParameters& newFileCost);

} // namespace scrivlet::cli
