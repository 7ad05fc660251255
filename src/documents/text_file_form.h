#pragma once

// The plain-text document form, without any window: the rules the text open and
// save commands follow for names and sizes. A plain document is its 1251 bytes
// exactly; line breaks are normalised by the text area, not here.

#include <cstddef>
#include <string>
#include <string_view>

namespace scrivlet {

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

/// Up to count bytes from the start of a file; fewer when the file is shorter, and
/// empty when it cannot be read. For questions about a file's kind, never for its
/// content.
std::string readFileHead(std::string_view path, std::size_t count);

} // namespace scrivlet
