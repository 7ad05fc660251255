#pragma once

// The plain model a text buffer is checked against: the document's bytes as one
// string, edited by string operations, with undo as whole copies of the text. Its
// encoding and its line splitting are written apart from the buffer's, the simple
// way, so that the two agree only when the buffer is right. Shared by the tests and
// the fuzz target.

#include "platform/text_encoding.h"
#include "textbuffer/text_buffer.h"
#include "textbuffer/undo_grouping.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace scrivlet::model {

inline std::string lineBreakOf(LineBreak lineBreak) {
  switch (lineBreak) {
  case LineBreak::CrLf:
    return "\r\n";
  case LineBreak::Lf:
    return "\n";
  case LineBreak::Cr:
    return "\r";
  }
  return "\r\n";
}

/// Well-formed text in a format: every line end the format's, '?' for a character
/// an 8-bit encoding lacks.
inline std::string encode(QStringView text, const TextFileFormat& format) {
  QString lines = text.toString();
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(u'\r', u'\n');
  const SingleByteCodePage* const codePage = singleByteCodePage(format.encoding);
  std::string bytes;
  const QStringList split = lines.split(u'\n');
  for (qsizetype i = 0; i < split.size(); ++i) {
    if (i > 0) {
      bytes += lineBreakOf(format.lineBreak);
    }
    if (codePage == nullptr) {
      bytes += split[i].toStdString();
      continue;
    }
    for (const char32_t character : split[i].toUcs4()) {
      const std::optional<unsigned char> byte = codePage->byteOf(character);
      bytes += byte ? static_cast<char>(*byte) : '?';
    }
  }
  return bytes;
}

/// The lines of bytes, without their line ends.
inline std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines(1);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\r' || bytes[at] == '\n') {
      if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
        ++at;
      }
      lines.emplace_back();
      continue;
    }
    lines.back() += bytes[at];
  }
  return lines;
}

/// Where each line starts.
inline std::vector<std::size_t> lineStartsOf(const std::string& bytes) {
  std::vector<std::size_t> starts{0};
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\n' || (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n'))) {
      starts.push_back(at + 1);
    }
  }
  return starts;
}

inline QString decode(const std::string& bytes, TextEncoding encoding) {
  const SingleByteCodePage* const codePage = singleByteCodePage(encoding);
  if (codePage == nullptr) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  QString text;
  for (const char byte : bytes) {
    text += QChar(codePage->characterOf(static_cast<unsigned char>(byte)));
  }
  return text;
}

/// A document as one string of bytes.
struct BufferModel {
  TextFileFormat format;
  std::string bytes; ///< the text, without a byte-order mark
  std::vector<std::string> undoTexts;
  std::vector<std::string> redoTexts;
  std::optional<std::size_t> typingEnd;

  void insert(std::size_t position, QStringView text, EditOrigin origin = EditOrigin::Command) {
    position = std::min(position, bytes.size());
    const std::string encoded = encode(text, format);
    if (encoded.empty()) {
      return;
    }
    if (!continuesTyping(typingEnd, origin, position, text) || undoTexts.empty()) {
      undoTexts.push_back(bytes);
    }
    redoTexts.clear();
    bytes.insert(position, encoded);
    typingEnd = origin == EditOrigin::Typing && isOneCharacter(text) ? std::optional(position + encoded.size())
                                                                     : std::nullopt;
  }

  void remove(std::size_t from, std::size_t to) {
    to = std::min(to, bytes.size());
    if (from >= to) {
      return;
    }
    typingEnd.reset();
    undoTexts.push_back(bytes);
    redoTexts.clear();
    bytes.erase(from, to - from);
  }

  /// A removal and an insert as one undo step; a typed character over the removed
  /// bytes starts a run of typing.
  void replace(std::size_t from, std::size_t to, QStringView text, EditOrigin origin = EditOrigin::Command) {
    to = std::min(to, bytes.size());
    if (from >= to) {
      insert(from, text, origin);
      return;
    }
    const std::string encoded = encode(text, format);
    undoTexts.push_back(bytes);
    redoTexts.clear();
    bytes.replace(from, to - from, encoded);
    typingEnd = !encoded.empty() && origin == EditOrigin::Typing && isOneCharacter(text)
                    ? std::optional(from + encoded.size())
                    : std::nullopt;
  }

  void move(std::size_t from, std::size_t to, std::size_t destination) {
    to = std::min(to, bytes.size());
    destination = std::min(destination, bytes.size());
    if (from >= to || (destination >= from && destination <= to)) {
      return;
    }
    typingEnd.reset();
    undoTexts.push_back(bytes);
    redoTexts.clear();
    const std::string moved = bytes.substr(from, to - from);
    bytes.erase(from, to - from);
    bytes.insert(destination > to ? destination - moved.size() : destination, moved);
  }

  void undo() {
    typingEnd.reset();
    if (undoTexts.empty()) {
      return;
    }
    redoTexts.push_back(bytes);
    bytes = undoTexts.back();
    undoTexts.pop_back();
  }

  void redo() {
    typingEnd.reset();
    if (redoTexts.empty()) {
      return;
    }
    undoTexts.push_back(bytes);
    bytes = redoTexts.back();
    redoTexts.pop_back();
  }

  std::string written() const { return (format.byteOrderMark ? std::string(kUtf8ByteOrderMark) : std::string()) + bytes; }
};

/// A character of a document for the reference search: its bytes and its fold, a
/// line end as '\n'.
struct ReferenceCharacter {
  std::size_t start;
  std::size_t end;
  QString folded;
};

/// The characters of bytes, read the simple way.
inline std::vector<ReferenceCharacter> referenceCharacters(const std::string& bytes, TextEncoding encoding) {
  std::vector<ReferenceCharacter> characters;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = at + 1;
    if (bytes[at] == '\r' && end < bytes.size() && bytes[end] == '\n') {
      ++end;
    }
    if (encoding == TextEncoding::Utf8) {
      while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
        ++end;
      }
    }
    const bool lineEnd = bytes[at] == '\r' || bytes[at] == '\n';
    const QString character = lineEnd ? QStringLiteral("\n") : decode(bytes.substr(at, end - at), encoding);
    characters.push_back({at, end, character.toCaseFolded()});
    at = end;
  }
  return characters;
}

/// Every match of a needle in bytes, case-blind, by trying each character as a start:
/// the search a buffer's find must agree with, for text whose characters are whole.
inline std::vector<ByteRange> matchesOf(const std::string& bytes, TextEncoding encoding, const QString& needle) {
  QString lines = needle;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(u'\r', u'\n');
  const QString folded = lines.toCaseFolded();
  const std::vector<ReferenceCharacter> characters = referenceCharacters(bytes, encoding);
  std::vector<ByteRange> matches;
  for (std::size_t first = 0; first < characters.size() && !folded.isEmpty(); ++first) {
    QString read;
    std::size_t next = first;
    while (read.size() < folded.size() && next < characters.size()) {
      read += characters[next++].folded;
    }
    if (read == folded) {
      matches.push_back({characters[first].start, characters[next - 1].end});
    }
  }
  return matches;
}

/// The bytes a buffer writes, gathered.
inline std::string writtenBytes(const TextBuffer& buffer) {
  std::string bytes;
  buffer.write([&bytes](std::string_view piece) { bytes += piece; });
  return bytes;
}

/// Where a buffer and its model first disagree, in words; empty when they agree on the
/// bytes written, the line count, every line's start, end and characters, the whole
/// text's characters, the line of every position and the undo and redo states.
inline std::string disagreement(const TextBuffer& buffer, const BufferModel& model) {
  if (writtenBytes(buffer) != model.written()) {
    return "written bytes differ";
  }
  if (buffer.size() != model.bytes.size()) {
    return "sizes differ";
  }
  const std::vector<std::string> lines = linesOf(model.bytes);
  const std::vector<std::size_t> starts = lineStartsOf(model.bytes);
  if (buffer.lineCount() != lines.size()) {
    return "line counts differ: " + std::to_string(buffer.lineCount()) + " against " + std::to_string(lines.size());
  }
  for (std::size_t line = 0; line < lines.size(); ++line) {
    if (buffer.lineStart(line) != starts[line]) {
      return "start of line " + std::to_string(line) + " differs";
    }
    if (buffer.lineEnd(line) != starts[line] + lines[line].size()) {
      return "end of line " + std::to_string(line) + " differs";
    }
    if (buffer.lineText(line) != decode(lines[line], model.format.encoding)) {
      return "text of line " + std::to_string(line) + " differs";
    }
  }
  QString whole;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    whole += (line > 0 ? QStringLiteral("\n") : QString()) + decode(lines[line], model.format.encoding);
  }
  if (buffer.text(0, buffer.size()) != whole) {
    return "whole text differs";
  }
  for (std::size_t position = 0, line = 0; position <= model.bytes.size(); ++position) {
    while (line + 1 < starts.size() && starts[line + 1] <= position) {
      ++line;
    }
    if (buffer.lineOf(position) != line) {
      return "line of position " + std::to_string(position) + " differs";
    }
  }
  if (buffer.canUndo() != !model.undoTexts.empty() || buffer.canRedo() != !model.redoTexts.empty()) {
    return "undo or redo state differs";
  }
  return {};
}

} // namespace scrivlet::model
