#pragma once

// What the program knows of one kind of document file: which files are of that kind,
// what extension a new file of it gets, which open command reads it, and how a file
// of it is read and written. No widgets: the window's open and save commands pace a
// transfer and show what it says.

#include "platform/text_encoding.h"
#include "platform/text_file_form.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace scrivlet {

class LockWait;

/// Paces a long read or write of a document file: it reports how far the transfer
/// has come and lets the window answer between two steps.
class TransferPace {
public:
  /// How long a transfer works between two pauses: short enough that the window
  /// answers without a noticeable wait, long enough that the pauses cost little.
  static constexpr std::chrono::milliseconds kWorkBetweenPauses{50};

  virtual ~TransferPace() = default;
  /// done of total bytes are read or written.
  virtual void report(std::uint64_t done, std::uint64_t total) = 0;
  /// Lets the window answer; throws to abandon the transfer when it cannot go on.
  virtual void letPendingMessagesRun() = 0;
  /// How a write waits for the lock of its target's folder.
  virtual const LockWait& lockWait() const = 0;

protected:
  TransferPace() = default;
  TransferPace(const TransferPace&) = default;
  TransferPace& operator=(const TransferPace&) = default;
};

/// Whether a file is to be read, decided before the document on screen changes.
struct ReadCheck {
  bool readable = true;
  std::string refusal; ///< why not, a sentence (UTF-8) for the user; empty: nothing is said
};

/// One open or save in a format, begun as its command starts: it holds what the
/// format took then (an encrypted format's key), so that a change meanwhile reaches
/// no file being read or written. Errors of the file system are thrown as
/// ScrivletError.
class DocumentTransfer {
public:
  virtual ~DocumentTransfer() = default;

  /// Looks at the file at path, which read then reads.
  virtual ReadCheck checkFile(const std::string& path) = 0;
  /// Of the time an open takes, the share that reading the file takes; the rest
  /// goes to putting the text on screen.
  virtual double readShare() const = 0;
  /// The document in the file checked last: its text in its own encoding.
  virtual std::string read(TransferPace& pace) = 0;
  /// For a format whose file is its text as it is: a reader of the file checked
  /// last, a part at a time, so that the start of the text can show while the rest
  /// is read. Nothing for a format whose text is whole before any of it is shown.
  virtual std::unique_ptr<TextFileReader> readInParts() { return nullptr; }
  /// The encoding the file read last states for its text, for a format whose files
  /// record it; nothing for one whose text's encoding must be told from its bytes.
  virtual std::optional<TextEncoding> statedEncoding() const { return std::nullopt; }
  /// Writes a document, its text in the given encoding, to path: into a file with no
  /// name yet that takes the old one's place only when complete. A format whose
  /// files record the encoding writes it with the text.
  virtual void write(const std::string& path, std::string_view text, TextEncoding encoding, TransferPace& pace) = 0;

protected:
  DocumentTransfer() = default;
  DocumentTransfer(const DocumentTransfer&) = default;
  DocumentTransfer& operator=(const DocumentTransfer&) = default;
};

/// A transfer begun, or why it could not begin.
struct TransferStart {
  std::unique_ptr<DocumentTransfer> transfer; ///< none when refused
  std::string refusal;                        ///< why not, a sentence (UTF-8) for the user
};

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

  /// Begins an open or a save in this format.
  virtual TransferStart beginTransfer() const = 0;

protected:
  DocumentFormat() = default;
  DocumentFormat(const DocumentFormat&) = default;
  DocumentFormat& operator=(const DocumentFormat&) = default;
};

} // namespace scrivlet
