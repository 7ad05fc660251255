#pragma once

// The encodings the user chose under Формат > Кодировка, one for each document, so
// that a document opens again in the encoding chosen for it. They are kept in their
// own INI file in the program folder (Encodings.ini), one section per document path,
// apart from the bookmark store: a document with only a chosen encoding is no
// bookmarked document. The names stored here never change; every store already
// written depends on them.

#include "platform/file_lock.h"
#include "platform/ini_file.h"
#include "platform/text_encoding.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace scrivlet {

/// The key of a document's section that holds the name of its chosen encoding
/// ("Windows-1251", "UTF-8", "KOI8-R" or "CP866", as encodingName gives it).
inline constexpr std::string_view kChosenEncodingKey = "encoding";

class ChosenEncodings {
public:
  /// storePath is the 1251 program path of the file; it need not exist yet.
  /// lockWait is how a change spends the time while another process changes a file
  /// of the same folder (IniFile).
  explicit ChosenEncodings(std::string storePath, LockWait lockWait = {});

  /// The encoding chosen for the document at documentPath, or nothing when none was
  /// chosen, the store cannot be read, or it holds a name this program does not know.
  std::optional<TextEncoding> chosenFor(std::string_view documentPath) const;

  /// Remembers the encoding chosen for the document at documentPath. Throws
  /// ScrivletError "Unable to write to <path>" when the store cannot be written.
  void remember(std::string_view documentPath, TextEncoding encoding);

  /// Forgets the encoding chosen for the document at documentPath, if any; the store
  /// is written only when it held one. Throws ScrivletError as remember does.
  void forget(std::string_view documentPath);

  /// Forgets the encodings of every document for which isGone is true, in one
  /// rewrite of the store (none when nothing is forgotten).
  void forgetDocuments(const std::function<bool(const std::string&)>& isGone);

private:
  /// The store, opened for one operation.
  IniFile store() const;

  std::string m_storePath;
  LockWait m_lockWait;
};

} // namespace scrivlet
