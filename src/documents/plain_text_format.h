#pragma once

// Plain text documents: ".txt" files, opened by Файл > Открыть.

#include "documents/document_format.h"

namespace scrivlet {

class PlainTextFormat final : public DocumentFormat {
public:
  /// ".txt", byte for byte for a drop, the last file and the bookmarked-files
  /// window (".TXT" opens nothing there); in any case for a file named on the
  /// command line. A name no format claims is opened as plain text from the command
  /// line all the same: the registry falls back to this format there.
  bool claimsName(std::string_view path, NameCase nameCase) const override;
  /// Plain text has no signature: 0.
  std::size_t signatureSize() const override;
  /// Always false: any bytes may be plain text, so no file is claimed by its content.
  bool claimsContent(std::span<const unsigned char> head) const override;
  bool isEncrypted() const override;
  /// The chosen name when its extension is exactly ".txt", else with ".txt" added.
  std::string nameWithExtension(std::string_view chosenName) const override;
  std::u16string_view dialogFilter() const override;
  OpenCommand openCommand() const override;
  /// Always begins: plain text needs nothing but its file.
  TransferStart beginTransfer() const override;
};

} // namespace scrivlet
