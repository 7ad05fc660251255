#pragma once

// Conversion between the program's 1251 paths and the native (UTF-8) names of the
// file system, and the small questions the program asks of a path.

#include <optional>
#include <string>
#include <string_view>

namespace scrivlet {

/// The native name of a 1251 path. Every 1251 path has one.
std::string nativeFileName(std::string_view path);

/// The 1251 path of a native name, or nothing when 1251 cannot hold the name
/// (or it is not valid UTF-8). Such a name is refused, never mangled.
std::optional<std::string> programPathFromNative(std::string_view nativeName);

/// Like programPathFromNative, but throws ScrivletError with a clear sentence
/// naming the file when the name cannot be held.
std::string programPathOrThrow(std::string_view nativeName);

/// The extension of a path: from its last dot on, dot included, when no "/" follows
/// that dot; else empty. ".TXT" and ".txt" are different extensions.
std::string_view extensionOf(std::string_view path);

/// The file name of a path: what follows its last "/".
std::string_view fileNameOf(std::string_view path);

/// True when the path names an existing file (a folder does not count).
bool fileExists(std::string_view path);

/// True when the path names an existing folder.
bool folderExists(std::string_view path);

} // namespace scrivlet
