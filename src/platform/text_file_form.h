#pragma once

// The plain-text file form, without any window: the rules for names and sizes that
// every command putting a text file into a text area or writing one follows (the
// text open and save, the code window's code files, the encrypted open's size
// checks). A plain text file is its 1251 bytes exactly; line breaks are normalised
// by the text area, not here.

#include "platform/file_io.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace scrivlet {

/// The largest text, in bytes, that a text area takes. The open commands check a
/// document's size against it before reading it and refuse a larger one with
/// "Text exceeds memo capacity". A text area holds about eight bytes of memory per
/// byte of text, so 256 MiB of text is some 2 GB in memory; Qt's text positions
/// would allow up to 2^31 characters.
inline constexpr std::uint64_t kMemoCapacity = std::uint64_t{256} * 1024 * 1024;

/// The most lines a text area takes. Besides its bytes, every line costs the text
/// area about a hundred bytes of memory and a few microseconds to lay in, so a file
/// of nothing but line breaks within the byte capacity would need tens of gigabytes
/// and minutes; this many lines stay near half a gigabyte and seconds.
inline constexpr std::size_t kMaxTextLines = std::size_t{1} << 22;

/// The number of lines the text area makes of 1251 bytes: one more than the line
/// ends, where CR LF, a lone CR and a lone LF each end a line.
std::size_t countTextLines(std::string_view bytes);

/// Counts the lines of a text that arrives in parts, as countTextLines counts them
/// for the whole: a CR LF split between two parts is one line end.
class TextLineCounter {
public:
  void count(std::string_view part);
  /// The lines of the parts so far, as countTextLines would count their sum.
  std::size_t lines() const { return m_lineEnds + (m_crAtEnd ? 1 : 0) + 1; }

private:
  std::size_t m_lineEnds = 0;
  bool m_crAtEnd = false; ///< the last part ended in a CR whose LF may follow
};

/// True when the bytes would make more lines than a text area takes.
bool exceedsTextLines(std::string_view bytes);

/// The name under which Save As writes a document: the chosen name itself when its
/// extension is exactly ".txt" (byte for byte), else the name with ".txt" appended.
std::string withTextExtension(std::string_view chosenName);

/// The bytes of a text file for a text area. A file larger than the text area takes
/// (kMemoCapacity bytes or kMaxTextLines lines) is refused with ScrivletError
/// "Text exceeds memo capacity": by its size before it is read, and by the read,
/// which stops at the capacity whatever the size said. Anything but a regular file
/// is refused unread; other failures as readWholeFile.
std::string readTextForTextArea(const std::string& path);

/// Reads a text file for a text area a slice at a time, so that a long read can let
/// the window paint between slices, with the rules of readTextForTextArea: the size
/// is checked when the file is opened, the bytes and lines as they arrive.
class TextFileReader {
public:
  explicit TextFileReader(const std::string& path);

  /// Reads parts of the file until the time is spent or the file ends, at least one.
  void readNextSlice(std::chrono::steady_clock::duration time);
  bool isComplete() const { return m_file.isComplete(); }
  std::size_t readBytes() const { return m_file.readBytes(); }
  std::uint64_t expectedBytes() const { return m_file.expectedSize(); }
  std::string takeText() { return m_file.takeContents(); }

private:
  WholeFileReader m_file;
  TextLineCounter m_lines;
};

/// Up to count bytes from the start of a file; fewer when the file is shorter, and
/// empty when it cannot be read or is no regular file. For questions about a file's kind, never for its
/// content.
std::string readFileHead(std::string_view path, std::size_t count);

} // namespace scrivlet
