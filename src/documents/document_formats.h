#pragma once

// The registry of document formats: the one place the program asks which format a
// file or a name belongs to. No widgets; the main window owns one and runs the open
// command of the format it answers with.

#include "documents/document_format.h"

#include <memory>
#include <string_view>
#include <vector>

namespace scrivlet {

class DocumentFormats {
public:
  /// plainText is the format of a file named on the command line that no format
  /// claims by name.
  explicit DocumentFormats(std::unique_ptr<DocumentFormat> plainText);

  /// Adds a format; names are asked of the formats in the order they were added,
  /// the plain text format first. Formats are added oldest first.
  void add(std::unique_ptr<DocumentFormat> format);

  /// The format whose extension path ends in, compared as nameCase says; nothing
  /// for a name no format claims. A drop, the last file and the bookmarked-files
  /// window ask with NameCase::Exact and open nothing on no answer.
  const DocumentFormat* claimingName(std::string_view path, NameCase nameCase) const;

  /// The format of a file named on the command line: the one that claims its name
  /// in any case, else plain text.
  const DocumentFormat& forFileNamedAtStart(std::string_view path) const;

  /// The encrypted format whose signature the file at path carries; nothing for a
  /// file that carries none, is missing or cannot be read. The plain save asks this
  /// before it writes over a file, so that no format added later can make it write a
  /// secret in the clear.
  const DocumentFormat* encryptedFormatOfFile(std::string_view path) const;

  /// The oldest format the given open command reads: the one that reads a file no
  /// format of the command claims, and whose refusals say what is wrong with it.
  /// Throws std::logic_error when no such format was added.
  const DocumentFormat& openedBy(OpenCommand command) const;

  /// Every format the command reads, newest first: the order its dialogs list them
  /// in. A new document is saved in the first.
  std::vector<const DocumentFormat*> listedFor(OpenCommand command) const;

  /// The format of the command that reads the file at path: the one whose signature
  /// the file carries, else the one whose extension its name has (in any case),
  /// else openedBy(command).
  const DocumentFormat& readingFile(OpenCommand command, std::string_view path) const;

private:
  /// The first of formats whose signature the file at path carries; nothing when
  /// none does, or the file is missing or cannot be read.
  static const DocumentFormat* claimingContent(const std::vector<const DocumentFormat*>& formats,
                                               std::string_view path);

  std::vector<std::unique_ptr<DocumentFormat>> m_formats;
};

} // namespace scrivlet
