#pragma once

// The multi-line text area of the program's windows, over QPlainTextEdit, with the
// operations the program's commands use: 1251 text with CR LF line breaks, a
// document's text in the encoding and line ends of its file, the line count and caret
// line, the modified and read-only switches, and the scroll-bar style that carries
// the word-wrap state.

#include "platform/text_encoding.h"

#include <QPlainTextEdit>

#include <cstdint>
#include <string>
#include <string_view>

namespace scrivlet {

/// Both scroll bars mean word wrap is off; the vertical one alone means it is on.
enum class ScrollBars { Both, Vertical };

class Memo : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit Memo(QWidget* parent = nullptr);

  /// The whole text as 1251 bytes, lines joined by CR LF, no break after the last
  /// line. Characters 1251 lacks come out as '?'. Taken from the raw text, so a
  /// no-break space stays a no-break space.
  std::string text() const;

  /// Replaces the whole text with 1251 bytes. CR LF, a lone CR and a lone LF each
  /// end a line. Leaves the text marked as not modified.
  void setText(std::string_view text);

  /// Replaces the whole text with a document's text in the format its file has (the
  /// file's bytes without their byte-order mark), as setText does for 1251 bytes. The
  /// format stays with the text: fileBytes() writes it back in it, and typed
  /// characters its encoding lacks become '?'. setText(text) gives the 1251 format.
  void setText(std::string_view text, const TextFileFormat& format);

  /// The format of the text's file: the one given with the text last put in.
  const TextFileFormat& fileFormat() const { return m_fileFormat; }

  /// The whole text as the bytes of its file, in fileFormat(): for 1251 exactly
  /// text().
  std::string fileBytes() const;

  /// True when the text area holds no character at all (a line break counts).
  bool isEmpty() const;

  /// The number of lines, not counting a last line that is empty.
  int lineCount() const;

  /// The line (from 0) of the caret, or of the start of the selection.
  int caretLine() const;

  /// Puts the caret at the start of line n (0 <= n < block count) and scrolls it
  /// into view. The text and its modified flag are left as they were.
  void putCaretOnLine(int line);

  bool isModified() const;
  void setModified(bool modified);

  /// Read-only still lets the caret move and the text be selected.
  void setReadOnlyMode(bool readOnly);

  ScrollBars scrollBars() const { return m_scrollBars; }
  void setScrollBars(ScrollBars scrollBars);
  bool isWordWrapOn() const { return m_scrollBars == ScrollBars::Vertical; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

private:
  ScrollBars m_scrollBars = ScrollBars::Both;
  TextFileFormat m_fileFormat;
};

} // namespace scrivlet
