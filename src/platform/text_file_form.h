#pragma once

// The plain-text document form, without any window: the rules the text open and
// save commands follow for names and sizes. A plain document is its 1251 bytes
// exactly; line breaks are normalised by the text area, not here.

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

/// True when the bytes would make more lines than a text area takes.
bool exceedsTextLines(std::string_view bytes);

/// The name under which Save As writes a document: the chosen name itself when its
/// extension is exactly ".txt" (byte for byte), else the name with ".txt" appended.
std::string withTextExtension(std::string_view chosenName);

/// The bytes of a text file for a text area. A file larger than the text area takes
/// (kMemoCapacity bytes or kMaxTextLines lines) is refused with ScrivletError
/// "Text exceeds memo capacity": by its size before it is read, and again after
/// reading in case it grew meanwhile. Other failures as readWholeFile.
std::string readTextForTextArea(const std::string& path);

/// Up to count bytes from the start of a file; fewer when the file is shorter, and
/// empty when it cannot be read. For questions about a file's kind, never for its
/// content.
std::string readFileHead(std::string_view path, std::size_t count);

} // namespace scrivlet
