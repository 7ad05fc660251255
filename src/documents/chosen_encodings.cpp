/*
 * Keeps the encoding chosen for each document in an ini file, with one section per document path.
 * Only the store's path is held between calls: each method opens the store anew through storeAt.
 */
#include "documents/chosen_encodings.h"

#include "platform/ini_file.h"

#include <utility>
#include <vector>

namespace scrivlet {
namespace {

/// Sections are document paths, which compare byte for byte, as in the bookmark store.
IniFile storeAt(const std::string& path) {
  return IniFile(path, SectionNames::AsFileNames);
}

} // namespace

ChosenEncodings::ChosenEncodings(std::string storePath) : m_storePath(std::move(storePath)) {}

std::optional<TextEncoding> ChosenEncodings::chosenFor(std::string_view documentPath) const {
  return encodingNamed(storeAt(m_storePath).readString(documentPath, kChosenEncodingKey, {}));
}

void ChosenEncodings::remember(std::string_view documentPath, TextEncoding encoding) {
  storeAt(m_storePath).writeString(documentPath, kChosenEncodingKey, encodingName(encoding));
}

void ChosenEncodings::forget(std::string_view documentPath) {
  storeAt(m_storePath).eraseSection(documentPath);
}

void ChosenEncodings::forgetDocuments(const std::function<bool(const std::string&)>& isGone) {
  IniFile store = storeAt(m_storePath);
  const std::vector<std::string> documents = store.sectionNames();
  // These views point into the strings of documents, which must stay alive and unchanged until
  // eraseSections returns. Nothing is erased until isGone has answered for every section.
  std::vector<std::string_view> gone;
  for (const std::string& document : documents) {
    if (isGone(document)) {
      gone.push_back(document);
    }
  }
  store.eraseSections(gone);
}

} // namespace scrivlet
