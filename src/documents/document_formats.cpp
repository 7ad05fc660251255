/*
 * Owns the document formats and picks one by a file's first bytes, its name or the command that
 * opens it. The order of m_formats decides between several matches: forward searches find the
 * oldest format, while listedFor walks backwards to put the newest first. The pointers and
 * references handed out stay valid when more formats are added, since the vector holds owning
 * pointers, but not beyond the registry's life.
 */
#include "documents/document_formats.h"

#include "platform/text_file_form.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace scrivlet {

DocumentFormats::DocumentFormats(std::unique_ptr<DocumentFormat> plainText) {
  m_formats.push_back(std::move(plainText));
}

void DocumentFormats::add(std::unique_ptr<DocumentFormat> format) {
  m_formats.push_back(std::move(format));
}

const DocumentFormat* DocumentFormats::claimingName(std::string_view path, NameCase nameCase) const {
  for (const auto& format : m_formats) {
    if (format->claimsName(path, nameCase)) {
      return format.get();
    }
  }
  return nullptr;
}

const DocumentFormat& DocumentFormats::forFileNamedAtStart(std::string_view path) const {
  if (const DocumentFormat* format = claimingName(path, NameCase::Any)) {
    return *format;
  }
  // The constructor puts plain text in first, so front always exists.
  return *m_formats.front();
}

// The name plays no part, so an encrypted file is still recognised under another extension.
const DocumentFormat* DocumentFormats::encryptedFormatOfFile(std::string_view path) const {
  std::vector<const DocumentFormat*> encrypted;
  for (const auto& format : m_formats) {
    if (format->isEncrypted()) {
      encrypted.push_back(format.get());
    }
  }
  return claimingContent(encrypted, path);
}

const DocumentFormat& DocumentFormats::openedBy(OpenCommand command) const {
  for (const auto& format : m_formats) {
    if (format->openCommand() == command) {
      return *format;
    }
  }
  throw std::logic_error("no document format is opened by this command");
}

std::vector<const DocumentFormat*> DocumentFormats::listedFor(OpenCommand command) const {
  std::vector<const DocumentFormat*> listed;
  for (auto format = m_formats.rbegin(); format != m_formats.rend(); ++format) {
    if ((*format)->openCommand() == command) {
      listed.push_back(format->get());
    }
  }
  return listed;
}

// Content goes before name: a file with one format's signature and another's extension is read by
// the first. When several match, the newest wins, as listed runs newest first.
const DocumentFormat& DocumentFormats::readingFile(OpenCommand command, std::string_view path) const {
  const std::vector<const DocumentFormat*> listed = listedFor(command);
  if (const DocumentFormat* format = claimingContent(listed, path)) {
    return *format;
  }
  for (const DocumentFormat* format : listed) {
    if (format->claimsName(path, NameCase::Any)) {
      return *format;
    }
  }
  return openedBy(command);
}

const DocumentFormat* DocumentFormats::claimingContent(const std::vector<const DocumentFormat*>& formats,
                                                       std::string_view path) {
  std::size_t headSize = 0;
  for (const DocumentFormat* format : formats) {
    headSize = std::max(headSize, format->signatureSize());
  }
  // Without any signature to look for, the file is not read at all.
  if (headSize == 0) {
    return nullptr;
  }
  // One read serves every format: each looks at as much of the head as it needs.
  const std::string head = readFileHead(path, headSize);
  const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
  for (const DocumentFormat* format : formats) {
    // With signatures of 4 and 8 bytes, 8 are read and the first format is given 4 of them; a file
    // of 3 bytes gives both formats 3.
    const std::size_t size = std::min(head.size(), format->signatureSize());
    if (format->signatureSize() != 0 && format->claimsContent(std::span<const unsigned char>(bytes, size))) {
      return format;
    }
  }
  return nullptr;
}

} // namespace scrivlet
