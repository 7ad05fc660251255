#pragma once

// What the program knows of one kind of document file: which files are of that kind,
// what extension a new file of it gets, and which open command reads it. No widgets;
// the open and save commands of the window do the reading and writing.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace scrivlet {

/// The open command of the main window that reads a format's files.
enum class OpenCommand {
  PlainText, ///< Файл > Открыть
  Encrypted, ///< Шифрование > Открыть
};

/// How a name is compared with a format's extension.
enum class NameCase {
  /// Byte for byte: ".TXT" is not ".txt". A drop, the last file and the
  /// bookmarked-files window ask this way.
  Exact,
  /// In any case: a file named on the command line, whose case the user chose and
  /// which says nothing about what the file holds.
  Any,
};

/// One kind of document file. Implementations hold no state, so one object serves
/// the whole program.
class DocumentFormat {
public:
  virtual ~DocumentFormat() = default;

  /// True when the name of path ends in this format's extension, compared as
  /// nameCase says. Only the file name counts, never a folder's dot.
  virtual bool claimsName(std::string_view path, NameCase nameCase) const = 0;

  /// How many first bytes of a file claimsContent needs; 0 for a format that has
  /// no signature.
  virtual std::size_t signatureSize() const = 0;

  /// True when the first bytes of a file (up to signatureSize; fewer when the file
  /// is shorter) carry this format's signature.
  virtual bool claimsContent(std::span<const unsigned char> head) const = 0;

  /// True for a format whose files hold their text enciphered: the plain save never
  /// writes over such a file, and a file named on the command line asks for the code
  /// first.
  virtual bool isEncrypted() const = 0;

  /// The name a save of this format writes to, from the name the user chose in the
  /// save dialog.
  virtual std::string nameWithExtension(std::string_view chosenName) const = 0;

  /// The filter of the open and save dialogs, in the platform's "Desc|*.ext|..."
  /// form.
  virtual std::u16string_view dialogFilter() const = 0;

  /// The command of the main window that opens this format's files.
  virtual OpenCommand openCommand() const = 0;

protected:
  DocumentFormat() = default;
  DocumentFormat(const DocumentFormat&) = default;
  DocumentFormat& operator=(const DocumentFormat&) = default;
};

} // namespace scrivlet
