#pragma once

// Whole encrypted documents, in memory or streamed: the header sealed for the text's
// length class followed by the body enciphered block by block. The command-line tool
// and the encrypted save both write through these, so their files are the same byte
// for byte.

#include "encryption/cipher.h"
#include "platform/error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace scrivlet {

/// The file bytes of an encrypted document holding text: 25 + text.size() bytes,
/// exactly what the encrypted save writes. An empty text gives the header alone.
std::string encryptDocument(const std::shared_ptr<const KeyMaterial>& key, std::string_view text);

struct DecryptedDocument {
  HeaderCheck outcome = HeaderCheck::NotEncrypted;
  std::string text; ///< the deciphered text; empty unless outcome is Good
};

/// Checks the header of an encrypted document's bytes and deciphers its body.
DecryptedDocument decryptDocument(const std::shared_ptr<const KeyMaterial>& key, std::string_view fileBytes);

/// Where a stream's bytes come from: fills the front of the buffer and returns how
/// many bytes it put there; 0 only at the end of the stream. Throws on a read error.
using ByteSource = std::function<std::size_t(std::span<unsigned char> buffer)>;

/// Where a stream's bytes go. Throws on a write error.
using ByteSink = std::function<void(std::span<const unsigned char> bytes)>;

/// Thrown when a stream holds more or fewer bytes than its expected length said: a
/// file that changed size while it was read. Bytes already passed to the sink must
/// be discarded.
class StreamLengthChanged : public ScrivletError {
public:
  StreamLengthChanged();
};

/// Enciphers the text read from source into sink, header first, with memory that
/// does not grow with the text (about 1 MiB of buffer).
///
/// expectedLength is the text's length when it is known beforehand (a regular file's
/// size); the source must then give exactly that many bytes, else StreamLengthChanged.
/// Without it (a pipe) the first 100 bytes are read ahead: the length class is all
/// the header and the long rules need, and a text that ends before them has its
/// exact length. Returns the number of text bytes enciphered.
std::uint64_t encryptStream(const std::shared_ptr<const KeyMaterial>& key, const ByteSource& source,
                            const ByteSink& sink, std::optional<std::uint64_t> expectedLength);

/// Checks the header of an encrypted document read from source and, when it is
/// Good, deciphers the body into sink. Nothing reaches the sink for any other
/// outcome. expectedFileSize works as expectedLength of encryptStream, for the whole
/// file (header included); without it 125 bytes are read ahead to learn the length
/// class.
HeaderCheck decryptStream(const std::shared_ptr<const KeyMaterial>& key, const ByteSource& source,
                          const ByteSink& sink, std::optional<std::uint64_t> expectedFileSize);

/// Checks only the header of an encrypted document read from source, as opening
/// would, without deciphering the body. expectedFileSize as for decryptStream; without
/// it, at most 125 bytes are read.
HeaderCheck checkStream(const std::shared_ptr<const KeyMaterial>& key, const ByteSource& source,
                        std::optional<std::uint64_t> expectedFileSize);

} // namespace scrivlet
