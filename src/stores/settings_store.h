#pragma once

// The settings file, Scrivlet.ini in the program folder, read and written one typed
// key at a time. Every read and every write opens the file afresh, as the windows
// always did: a write is on disk when it returns, and a change another window made
// meanwhile is seen by the next read. A write waits for another window's write with
// this window still painting (stores/stored_files.h).

#include "platform/colour.h"
#include "stores/program_state.h"

#include <string>
#include <string_view>

namespace scrivlet {

class SettingsStore {
public:
  /// The settings file at state.settingsPath, as it is when each call is made: the
  /// path may be set after the store is made.
  explicit SettingsStore(const ProgramState& state);

  /// True when the settings file exists.
  bool exists() const;

  // Reads: each gives fallback when the key is missing or the file cannot be read.

  /// The text area's font size in points (0: the platform's default size).
  int fontSize(int fallback) const;
  /// The text area's font styles as a style code (platform/font_style.h).
  int fontStyleCode(int fallback) const;
  /// The text area's font colour.
  ColourNumber fontColour(ColourNumber fallback) const;
  /// The text area's font name, in 1251.
  std::string fontName(std::string_view fallback) const;
  /// The text area's background colour.
  ColourNumber backgroundColour(ColourNumber fallback) const;
  /// The window's width when it was last closed unmaximized.
  int windowWidth(int fallback) const;
  /// The window's height when it was last closed unmaximized.
  int windowHeight(int fallback) const;
  /// 1 when the window was maximized at its last close (any other value is not).
  int maximized(int fallback) const;
  /// The stored read-only value as written; only its lowest byte counts.
  int readOnly(int fallback) const;
  /// The auto-scroll interval in seconds, as stored (it may lie outside 1 to 15).
  int scrollInterval(int fallback) const;
  /// The document last opened or saved, in 1251.
  std::string lastFile(std::string_view fallback) const;
  /// The number of starts since the bookmark store was last purged.
  int startCounter(int fallback) const;
  /// 1 while night mode is on (any other value is not).
  int nightMode(int fallback) const;

  // Writes: each throws ScrivletError "Unable to write to <path>" when the file
  // cannot be written, and writes nothing else.

  void writeFontSize(int pointSize);
  void writeFontStyleCode(int styleCode);
  void writeFontColour(ColourNumber colour);
  void writeFontName(std::string_view name);
  void writeBackgroundColour(ColourNumber colour);
  void writeWindowWidth(int width);
  void writeWindowHeight(int height);
  void writeMaximized(int maximized);
  /// Writes 1 for read-only, 0 for editable.
  void writeReadOnly(bool readOnly);
  void writeScrollInterval(int seconds);
  void writeLastFile(std::string_view path);
  void writeStartCounter(int counter);
  /// Writes 1 for night mode on, 0 for off.
  void writeNightMode(bool on);

private:
  int readInteger(std::string_view key, int fallback) const;
  std::string readString(std::string_view key, std::string_view fallback) const;
  void writeInteger(std::string_view key, int value);
  void writeString(std::string_view key, std::string_view value);

  const ProgramState& m_state;
};

} // namespace scrivlet
