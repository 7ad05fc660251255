#include "documents/plain_text_format.h"

#include "documents/format_names.h"
#include "platform/text_file_form.h"

namespace scrivlet {

namespace {

constexpr std::string_view kTextExtension = ".txt";

} // namespace

bool PlainTextFormat::claimsName(std::string_view path, NameCase nameCase) const {
  return hasExtension(path, kTextExtension, nameCase);
}

std::size_t PlainTextFormat::signatureSize() const {
  return 0;
}

bool PlainTextFormat::claimsContent(std::span<const unsigned char> /*head*/) const {
  return false;
}

bool PlainTextFormat::isEncrypted() const {
  return false;
}

std::string PlainTextFormat::nameWithExtension(std::string_view chosenName) const {
  return withTextExtension(chosenName);
}

std::u16string_view PlainTextFormat::dialogFilter() const {
  return u"Текстовые файлы|*.txt|Текстовые файлы|*.TXT";
}

OpenCommand PlainTextFormat::openCommand() const {
  return OpenCommand::PlainText;
}

} // namespace scrivlet
