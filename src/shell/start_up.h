#pragma once

// What the program checks before it builds its main window, so that it either starts
// completely or refuses with one clear sentence and a non-zero exit code, never half
// set up.

#include "shell/command_line.h"

#include <QString>

#include <optional>

namespace scrivlet {

/// Exit codes of a refused start.
constexpr int kExitUsage = 1;
constexpr int kExitNoDisplay = 2;
constexpr int kExitUnusableFolder = 3;

/// Answers --help and --version on standard output and a faulty command line on
/// standard error, with no display needed. Returns the exit code, or nothing when
/// the program is to start its window.
std::optional<int> answerWithoutWindow(const CommandLine& commandLine);

/// True when a window can be shown: the display Qt will use answers (or a platform
/// other than X11 is named). The platform and display named on the command line
/// come before the environment's, as they do for Qt. Costs one connection to the X
/// server.
bool canShowWindows(const CommandLine& commandLine);

/// The sentence for a start with nowhere to show a window.
QString noDisplaySentence();

/// Prints a sentence that refuses the start on standard error, after the program's name.
void printRefusal(const QString& sentence);

/// Prints the no-display sentence and ends the process with kExitNoDisplay when Qt
/// cannot start its platform after all (a display that went away, a broken Wayland
/// session), instead of Qt's abort and core dump. In force until the guard is stopped.
void guardPlatformStart();
void stopGuardingPlatformStart();

/// The sentence that refuses to start in the working folder, or nothing when the folder
/// can hold the program's settings: the settings and bookmark files live there and
/// their paths are Windows-1251 text, so a folder name that encoding cannot hold
/// would leave the program without them.
std::optional<QString> unusableFolderSentence();

/// Tells the user why the program does not start: on standard error and in a message
/// box (the only thing a user sees when it was started from a file manager).
void reportRefusedStart(const QString& sentence);

} // namespace scrivlet
