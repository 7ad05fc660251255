/*
 * Converts text one UTF-16 unit to one byte and back, so lengths match in both directions, and
 * passes file names to the path functions.
 */
#include "platform/qt_text.h"

#include "platform/code_page.h"
#include "platform/file_names.h"

namespace scrivlet {

QString qStringFromCp1251(std::string_view text) {
  // Left unfilled because the loop writes every character.
  QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* out = result.data();
  for (const char byte : text) {
    *out++ = QChar(unicodeFromCp1251(static_cast<unsigned char>(byte)));
  }
  return result;
}

std::string cp1251FromQString(const QString& text) {
  std::string result(static_cast<std::size_t>(text.size()), '\0');
  auto out = result.begin();
  for (const QChar character : text) {
    // A character beyond U+FFFF is two units here, so it gives two replacement bytes.
    const auto byte = cp1251FromUnicode(character.unicode());
    *out++ = byte ? static_cast<char>(*byte) : kReplacementByte;
  }
  return result;
}

std::optional<std::string> pathFromQString(const QString& nativeName) {
  // toStdString gives the name as UTF-8.
  return programPathFromNative(nativeName.toStdString());
}

std::string pathFromQStringOrThrow(const QString& nativeName) {
  return programPathOrThrow(nativeName.toStdString());
}

QString qStringFromPath(std::string_view path) {
  return qStringFromCp1251(path);
}

} // namespace scrivlet
