/*
 * Keeps one encoding name per document path in an INI file, building a new IniFile for each call
 * so that no contents are held between calls.
 */
#include "stores/chosen_encodings.h"

#include <utility>

namespace scrivlet {

ChosenEncodings::ChosenEncodings(std::string storePath, LockWait lockWait)
    : m_storePath(std::move(storePath)), m_lockWait(std::move(lockWait)) {}

// Sections are document paths, which compare byte for byte, as in the bookmark store.
IniFile ChosenEncodings::store() const {
  return IniFile(m_storePath, SectionNames::AsFileNames, m_lockWait);
}

std::optional<TextEncoding> ChosenEncodings::chosenFor(std::string_view documentPath) const {
  // A missing key reads as an empty name, which gives no encoding, just as an unknown name does.
  return encodingNamed(store().readString(documentPath, kChosenEncodingKey, {}));
}

void ChosenEncodings::remember(std::string_view documentPath, TextEncoding encoding) {
  store().writeString(documentPath, kChosenEncodingKey, encodingName(encoding));
}

void ChosenEncodings::forget(std::string_view documentPath) {
  store().eraseSection(documentPath);
}

void ChosenEncodings::forgetDocuments(const std::function<bool(const std::string&)>& isGone) {
  // isGone is asked about section names, which here are the document paths themselves.
  store().eraseSectionsWhere(isGone);
}

} // namespace scrivlet
