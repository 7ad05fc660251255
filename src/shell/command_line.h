#pragma once

// The program's command line: `scrivlet [FILE]`, --help and --version, read before
// anything needs a display. Qt's own options (-platform, -style, -display, ...) are
// known here only to be stepped over with their values and left for Qt.

#include <optional>
#include <span>
#include <string>

namespace scrivlet {

/// What the command line asks of the program.
enum class StartRequest {
  OpenWindow,   ///< start as usual, opening the file named, if any
  PrintHelp,    ///< --help or -h
  PrintVersion, ///< --version
  RefuseUsage,  ///< an option nobody knows, or one of Qt's without its value
};

struct CommandLine {
  StartRequest request = StartRequest::OpenWindow;
  /// The first file named, exactly as given (a native name, maybe relative). Further
  /// names are ignored, as further files of a drop are.
  std::optional<std::string> file;
  /// For RefuseUsage: what is wrong, as a Russian phrase (UTF-8).
  std::string problem;
  /// The values of Qt's -platform and -display, which decide where the window goes.
  std::optional<std::string> platform;
  std::optional<std::string> display;
};

/// Reads the arguments that follow the program's name, left to right; the first
/// request for help or the version, or the first fault, decides. After "--" every
/// argument is a file name. Qt's options are recognised with one dash or two (Qt
/// takes both), their values as the next argument or after "=" where Qt allows it.
CommandLine parseCommandLine(std::span<const char* const> arguments);

/// The text of --help, UTF-8, ending with a line break.
std::string helpText();

/// The text of --version, UTF-8, ending with a line break.
std::string versionText();

/// The short usage printed for a fault of the command line, UTF-8, ending with a
/// line break.
std::string usageText(const std::string& problem);

} // namespace scrivlet
