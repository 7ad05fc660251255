#pragma once

// Sentences the encrypted commands and the code window show.

#include <QString>

#include <string_view>

namespace scrivlet {

/// A sentence of the encryption core (UTF-8) for a message box.
inline QString sentence(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

/// The code window's save and the encrypted Save As never write over an existing
/// file. The two blanks after "именем" belong to the sentence.
inline QString fileExistsMessage() {
  return QStringLiteral("Файл с таким именем  уже существует. Замените имя файла");
}

} // namespace scrivlet
