#pragma once

// The only place where the program's 1251 strings meet QString.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace scrivlet {

/// 1251 bytes as a QString; every byte has a character.
QString qStringFromCp1251(std::string_view text);

/// A QString as 1251 bytes; characters 1251 lacks become '?'.
std::string cp1251FromQString(const QString& text);

/// A native file name (as Qt gives it) as a program path, or nothing when 1251
/// cannot hold it.
std::optional<std::string> pathFromQString(const QString& nativeName);

/// Like pathFromQString; throws ScrivletError with a clear sentence instead.
std::string pathFromQStringOrThrow(const QString& nativeName);

/// A program path as a native file name for Qt.
QString qStringFromPath(std::string_view path);

} // namespace scrivlet
