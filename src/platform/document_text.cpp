/*
 * Gives an encoding's caption as a QString and decides from the encoding alone whether line ends
 * are kept.
 */
#include "platform/document_text.h"

namespace scrivlet {

QString encodingCaption(TextEncoding encoding) {
  const std::string_view name = encodingName(encoding);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

bool keepsOwnLineEnds(const TextFileFormat& format) {
  return format.encoding != TextEncoding::Windows1251;
}

} // namespace scrivlet
