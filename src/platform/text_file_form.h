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
#include <optional>
#include <string>
#include <string_view>

namespace scrivlet {

/// How much memory a document may take: half of the memory the system has available
/// when it is opened, so that no open can drive the machine into swapping or the
/// program out of memory. A document in the text area costs its file's bytes and
/// kBytesPerLine for each line of its index. The open commands check a document's
/// size against it before reading it, and its bytes and lines as they arrive, and
/// refuse a larger one with "Text exceeds memo capacity".
std::uint64_t documentCapacity();

/// The memory each line of a document costs beside its bytes: its place in the index.
inline constexpr std::uint64_t kBytesPerLine = 4;

/// True when a document of these bytes and lines takes more than documentCapacity().
bool exceedsDocumentCapacity(std::uint64_t bytes, std::size_t lines);

/// Makes documentCapacity() half of the memory given rather than of what the system
/// has available, for tests of documents beyond it; nothing gives the system's back.
void assumeAvailableMemoryForTests(std::optional<std::uint64_t> bytes);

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

/// The name under which Save As writes a document: the chosen name itself when its
/// extension is exactly ".txt" (byte for byte), else the name with ".txt" appended.
std::string withTextExtension(std::string_view chosenName);

/// The bytes of a text file for a text area. A file beyond documentCapacity() is
/// refused with ScrivletError "Text exceeds memo capacity": by its size before it is
/// read, and by the read, which stops at the capacity whatever the size said. Anything but a regular file
/// is refused unread; other failures as readWholeFile.
std::string readTextForTextArea(const std::string& path);

/// Reads a text file for a text area a slice at a time, so that a long read can let
/// the window paint between slices, with the rules of readTextForTextArea: the size
/// is checked when the file is opened, the bytes and lines as they arrive.
class TextFileReader {
public:
  explicit TextFileReader(const std::string& path);

  /// Reads parts of the file until the time is spent, the file ends or the next part
  /// would move the contents; at least one.
  void readNextSlice(std::chrono::steady_clock::duration time);
  bool isComplete() const { return m_file.isComplete(); }
  /// True when the next part moves the bytes read so far (WholeFileReader).
  bool nextPartMovesContents() const { return m_file.nextPartMovesContents(); }
  std::size_t readBytes() const { return m_file.readBytes(); }
  std::uint64_t expectedBytes() const { return m_file.expectedSize(); }
  /// True when the file would hold more than a document may take, were the rest of
  /// it like what has been read: its size with as many lines a byte.
  bool looksBeyondCapacity() const;
  /// The bytes read so far (WholeFileReader::contents).
  std::string_view contents() const { return m_file.contents(); }
  std::string takeText() { return m_file.takeContents(); }

private:
  std::uint64_t m_capacity;
  WholeFileReader m_file;
  TextLineCounter m_lines;
};

/// Up to count bytes from the start of a file; fewer when the file is shorter, and
/// empty when it cannot be read or is no regular file. For questions about a file's kind, never for its
/// content.
std::string readFileHead(std::string_view path, std::size_t count);

} // namespace scrivlet
