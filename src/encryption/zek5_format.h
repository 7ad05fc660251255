#pragma once

// Encrypted documents in ".zek5" files: the 25-byte header and enciphered body of
// cipher.h, opened by Шифрование > Открыть, read and written under the key in force.

#include "documents/document_format.h"

namespace scrivlet {

class KeyStore;

class Zek5Format final : public DocumentFormat {
public:
  /// Reads and writes under the key in force in keys as each open or save begins.
  explicit Zek5Format(const KeyStore& keys) : m_keys(&keys) {}

  /// ".zek5", byte for byte for a drop, the last file and the bookmarked-files
  /// window; in any case for a file named on the command line.
  bool claimsName(std::string_view path, NameCase nameCase) const override;
  /// The whole header: the signature sits at its end.
  std::size_t signatureSize() const override;
  /// True when the header's plain signature is there, whatever code sealed it.
  bool claimsContent(std::span<const unsigned char> head) const override;
  bool isEncrypted() const override;
  /// The chosen name with ".zek5" added, always: the encrypted save has never looked
  /// at what the user typed, so "a.zek5" becomes "a.zek5.zek5".
  std::string nameWithExtension(std::string_view chosenName) const override;
  std::u16string_view dialogFilter() const override;
  OpenCommand openCommand() const override;
  /// Takes the key in force; refused, with the sentence that says so, while there
  /// is none.
  TransferStart beginTransfer() const override;

private:
  const KeyStore* m_keys;
};

} // namespace scrivlet
