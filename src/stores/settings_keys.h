#pragma once

// The names stored in the settings file (Scrivlet.ini in the program folder). Every
// settings file already written depends on them, so they never change.

#include <string_view>

namespace scrivlet {

/// The one section of the settings file; it holds every key below.
inline constexpr std::string_view kSettingsSection = "fon1";
/// The text area's font size in points (0: the platform's default size).
inline constexpr std::string_view kFontSizeKey = "ab1";
/// The text area's font colour, as a colour number (red in the low byte).
inline constexpr std::string_view kFontColourKey = "ab2";
/// The text area's font name.
inline constexpr std::string_view kFontNameKey = "ab3";
/// The text area's font styles, as a style code from 1 to 16 (platform/font_style.h).
inline constexpr std::string_view kFontStyleKey = "ab4";
/// The text area's background colour, as a colour number.
inline constexpr std::string_view kBackgroundColourKey = "ab5";
/// The window's width in pixels when it was last closed unmaximized.
inline constexpr std::string_view kWindowWidthKey = "ab7";
/// The window's height in pixels when it was last closed unmaximized.
inline constexpr std::string_view kWindowHeightKey = "ab8";
/// The path of the document last opened or saved, for Последний файл.
inline constexpr std::string_view kLastFileKey = "ab9";
/// 1 when the window was maximized at its last close, else 0.
inline constexpr std::string_view kMaximizedKey = "ab10";
/// Non-zero (in its lowest byte) when the text is read-only.
inline constexpr std::string_view kReadOnlyKey = "red";
/// The auto-scroll interval in seconds.
inline constexpr std::string_view kScrollIntervalKey = "prok";
/// The number of starts since the bookmark store was last purged.
inline constexpr std::string_view kStartCounterKey = "sak1";
/// 1 while night mode (light text on dark panels) is on, else 0.
inline constexpr std::string_view kNightModeKey = "night";

} // namespace scrivlet
