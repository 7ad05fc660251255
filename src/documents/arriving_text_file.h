#pragma once

// A text file whose start is on screen while the rest is read. Its format is told
// from its first part, which is enough for almost every file; the format of the whole,
// as an open of the whole file would tell it, is worked out on a thread of its own as
// the rest arrives (ArrivingTextFormat), and the text is complete only when that is
// known. Should the two differ (a start in plain ASCII before UTF-8, a UTF-8 start
// before bytes that are not), the opener puts the whole text in again in the format
// of the whole.

#include "platform/arriving_file_bytes.h"
#include "platform/text_encoding.h"
#include "platform/text_file_form.h"

#include <future>
#include <memory>
#include <optional>
#include <string>

namespace scrivlet {

class ArrivingTextFile final : public ArrivingFileBytes {
public:
  /// How much of a file is read before its format is told and its start shown: a
  /// few milliseconds' reading, many screens of text.
  static constexpr std::size_t kHeadBytes = std::size_t{1} << 20;

  /// Reads the head of the file reader reads. The encodings are tried in order
  /// before the format the bytes tell, as readTextFileInFirstOf does.
  ArrivingTextFile(std::unique_ptr<TextFileReader> reader, std::optional<TextEncoding> chosen);
  /// Waits for the work on the format, which reads the bytes.
  ~ArrivingTextFile() override;
  ArrivingTextFile(const ArrivingTextFile&) = delete;
  ArrivingTextFile& operator=(const ArrivingTextFile&) = delete;

  /// The format the head tells: the one to show the text in while it arrives.
  const TextFileFormat& headFormat() const { return m_format.headFormat(); }
  /// True when the head is the whole file.
  bool isReadWhole() const { return m_reader->isComplete(); }
  /// True when the whole file, were it like its head, would hold more than a
  /// document may take (TextFileReader::looksBeyondCapacity).
  bool looksBeyondCapacity() const { return m_reader->looksBeyondCapacity(); }

  std::string_view arrived() const override { return m_reader->contents(); }
  bool isComplete() const override { return m_complete; }
  /// Reads the next parts; once the file is read, waits (for at most the time given,
  /// or a moment) for the format of the whole.
  void readMore(std::chrono::steady_clock::duration time) override;
  std::uint64_t expectedSize() const override { return m_reader->expectedBytes(); }

  /// True when reading the file failed: what arrived is only part of it.
  bool hasFailed() const { return m_failed; }
  /// The format of the whole file; once complete, or when the head is the whole.
  const TextFileFormat& wholeFormat() const { return m_wholeFormat; }
  /// Every byte of the file; leaves the reader empty. Once complete.
  std::string takeBytes() { return m_reader->takeText(); }

private:
  /// Reads the next parts, and has the format follow them.
  void readNextSlice(std::chrono::steady_clock::duration time);
  /// Waits until the format has followed the bytes it was given last.
  void waitForFollowing();

  /// How much more must arrive before the format follows: a few milliseconds' work on
  /// its thread, and few threads for a large file.
  static constexpr std::size_t kFollowPiece = std::size_t{4} << 20;

  std::unique_ptr<TextFileReader> m_reader;
  /// Worked on by one thread at a time: m_following's or m_telling's while one runs.
  ArrivingTextFormat m_format;
  std::size_t m_givenToFormat = 0; ///< how much of the file the format was given
  TextFileFormat m_wholeFormat;
  bool m_complete = false;
  bool m_failed = false;
  // Last, so that they are waited for before what they use goes.
  std::future<void> m_following;
  std::future<TextFileFormat> m_telling;
};

} // namespace scrivlet
