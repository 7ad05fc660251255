#pragma once

// Writing and reading a ".zeks" file as a stream, one chunk at a time, so that memory
// stays at a chunk or two whatever the text's length, and a caller can pace its work
// (or stop) between chunks.

#include "encryption/document_crypt.h"
#include "encryption/secret_bytes.h"
#include "encryption/zeks_header.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace scrivlet {

/// Writes the header at once, then the text in chunks as it comes; finish() writes
/// the FINAL chunk. A writer that is destroyed unfinished leaves a cut file behind,
/// which every reader refuses.
class ZeksWriter {
public:
  ZeksWriter(std::shared_ptr<const ZeksKey> key, TextEncoding encoding, ByteSink sink,
             std::uint32_t chunkSize = zeks::kDefaultChunkSize);

  /// For known-answer tests only: the stream header is given instead of drawn at
  /// random, which a real file must never do.
  ZeksWriter(std::shared_ptr<const ZeksKey> key, TextEncoding encoding, ByteSink sink, std::uint32_t chunkSize,
             const ZeksStreamHeader& fixedStreamHeader);

  ~ZeksWriter();
  ZeksWriter(const ZeksWriter&) = delete;
  ZeksWriter& operator=(const ZeksWriter&) = delete;

  /// More text; full chunks go to the sink, the rest waits for more or for finish.
  void write(std::span<const unsigned char> text);

  /// Writes the last chunk, tagged FINAL (empty when the text filled its chunks).
  void finish();

private:
  ZeksWriter(std::shared_ptr<const ZeksKey> key, TextEncoding encoding, ByteSink sink, std::uint32_t chunkSize,
             const std::optional<ZeksStreamHeader>& fixedStreamHeader);
  /// Seals the text waiting in m_plain as one chunk, and wipes it.
  void writeWaitingChunk(unsigned char tag);
  void writeChunk(std::span<const unsigned char> plain, unsigned char tag);

  std::shared_ptr<const ZeksKey> m_key;
  ByteSink m_sink;
  std::uint32_t m_chunkSize;
  SecretBytes m_state;
  std::vector<unsigned char> m_plain;
  std::vector<unsigned char> m_cipher;
  bool m_finished = false;
};

/// Reads a ".zeks" file from a byte source in three steps: readHeader (everything
/// the header says without a key), authenticate (the MAC under the key the caller
/// derived from the header's salt and parameters), then nextChunk until atEnd. A
/// chunk's plain text is handed out only once the chunk has authenticated; the FINAL
/// chunk's only once no byte follows it. After a refusal, every step repeats it.
class ZeksReader {
public:
  explicit ZeksReader(ByteSource source);
  ~ZeksReader();
  ZeksReader(const ZeksReader&) = delete;
  ZeksReader& operator=(const ZeksReader&) = delete;

  /// Reads and checks the header: NotZeks, CutFile, DamagedHeader, NewerVersion,
  /// OverCaps or Good.
  ZeksRead readHeader();

  /// The header's fields, after readHeader gave Good.
  const ZeksHeader& header() const { return m_header; }

  /// Checks the header's MAC under a key derived with the header's salt and
  /// parameters: WrongCode or Good. A null key, or one derived with another salt or
  /// other parameters, is refused as a wrong code.
  ZeksRead authenticate(std::shared_ptr<const ZeksKey> key);

  /// The next chunk's plain text into text (resized to it): Good, DamagedChunk,
  /// CutFile or BytesAfterEnd. text is left empty by a refusal.
  ZeksRead nextChunk(std::vector<unsigned char>& text);

  /// True once the FINAL chunk has been handed out.
  bool atEnd() const { return m_atEnd; }

  /// The refusal so far, with the chunk it concerns; outcome Good when none.
  const ZeksFailure& failure() const { return m_failure; }

private:
  ZeksRead refuse(ZeksRead outcome);
  std::size_t readUpTo(std::span<unsigned char> buffer);
  bool isFollowedByMoreBytes();

  ByteSource m_source;
  ZeksHeader m_header;
  ZeksHeaderBytes m_headerBytes{};
  SecretBytes m_state;
  std::vector<unsigned char> m_cipher;
  std::uint64_t m_position = 0;
  std::uint64_t m_chunkNumber = 0;
  ZeksFailure m_failure;
  bool m_headerRead = false;
  bool m_authenticated = false;
  bool m_atEnd = false;
};

/// Gives the key for a header's salt and parameters (a stored one when they match,
/// else a fresh derivation); nullptr stops the read as a wrong code would.
using ZeksKeyForHeader = std::function<std::shared_ptr<const ZeksKey>(const ZeksHeader&)>;

/// Reads a whole ".zeks" stream, passing each checked chunk's text to the sink.
/// Returns the refusal, or outcome Good once the FINAL chunk checked and nothing
/// followed it. The sink may have received text before a refusal: a caller that
/// must not keep unchecked text keeps it pending until this returns Good.
ZeksFailure readZeksStream(const ByteSource& source, const ZeksKeyForHeader& keyForHeader, const ByteSink& sink);

} // namespace scrivlet
