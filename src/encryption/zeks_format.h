#pragma once

// Sealed documents in ".zeks" files: Argon2id for the key, an authenticated header
// and an authenticated stream of chunks (doc/zeks-format.md). Opened by
// Шифрование > Открыть and offered first by Шифрование > Сохранить как, read and
// written under the code in force.

#include "documents/document_format.h"
#include "encryption/zeks_key.h"

namespace scrivlet {

class KeyStore;

class ZeksFormat final : public DocumentFormat {
public:
  /// Reads and writes under the code in force in keys as each open or save begins.
  /// A save that needs a new key derives it with newKeyParameters; tests ask for a
  /// cheaper derivation than the default.
  explicit ZeksFormat(const KeyStore& keys, const ZeksKdfParameters& newKeyParameters = {})
      : m_keys(&keys), m_newKeyParameters(newKeyParameters) {}

  /// ".zeks", compared as nameCase says.
  bool claimsName(std::string_view path, NameCase nameCase) const override;
  /// The magic at the start of the header.
  std::size_t signatureSize() const override;
  bool claimsContent(std::span<const unsigned char> head) const override;
  bool isEncrypted() const override;
  /// The chosen name with ".zeks" added, unless it ends in ".zeks" already.
  std::string nameWithExtension(std::string_view chosenName) const override;
  std::u16string_view dialogFilter() const override;
  OpenCommand openCommand() const override;
  /// Takes the code in force; refused, with the sentence that says why, while
  /// there is none or it has a character 1251 lacks.
  TransferStart beginTransfer() const override;

private:
  const KeyStore* m_keys;
  ZeksKdfParameters m_newKeyParameters;
};

} // namespace scrivlet
