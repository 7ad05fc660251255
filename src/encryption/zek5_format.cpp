#include "encryption/zek5_format.h"

#include "documents/format_names.h"
#include "encryption/cipher.h"
#include "encryption/format_constants.h"

namespace scrivlet {

namespace {

constexpr std::string_view kEncryptedExtension = ".zek5";

} // namespace

bool Zek5Format::claimsName(std::string_view path, NameCase nameCase) const {
  return hasExtension(path, kEncryptedExtension, nameCase);
}

std::size_t Zek5Format::signatureSize() const {
  return kHeaderSize;
}

bool Zek5Format::claimsContent(std::span<const unsigned char> head) const {
  return format::carriesFileSignature(head);
}

bool Zek5Format::isEncrypted() const {
  return true;
}

std::string Zek5Format::nameWithExtension(std::string_view chosenName) const {
  std::string name(chosenName);
  name += kEncryptedExtension;
  return name;
}

std::u16string_view Zek5Format::dialogFilter() const {
  return u"Зашифрованные файлы|*.zek5|";
}

OpenCommand Zek5Format::openCommand() const {
  return OpenCommand::Encrypted;
}

} // namespace scrivlet
