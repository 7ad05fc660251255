#pragma once

// The main window's text area as the program reaches it (TextView), over a view of
// our own: the document stays the bytes of its file in a TextBuffer, so a text opens
// as fast as its file is read, costs little more memory than the file, and is written
// back byte for byte when it was not edited.
//
// Positions that TextView hands out and takes count characters as the rest of the
// program has always counted them: UTF-16 units, each line end one character.

#include "bufferview/buffer_view.h"
#include "platform/text_view.h"
#include "textbuffer/original_bytes.h"
#include "textbuffer/text_buffer.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace scrivlet {

class BufferTextView : public BufferView, public TextView {
  Q_OBJECT
public:
  explicit BufferTextView(QWidget* parent = nullptr);
  ~BufferTextView() override;

  QWidget& widget() override { return *this; }
  QWidget& textSurface() override { return *viewport(); }
  TextViewSignals& changes() override { return m_changes; }

  /// The whole text as Windows-1251 bytes, lines joined by CR LF, no break after the
  /// last line. Characters 1251 lacks come out as '?'.
  std::string text() const;
  /// True when the text holds a character that 1251 lacks, which text() gives as '?'.
  bool holdsCharacterBeyond1251() const;
  /// Replaces the whole text with Windows-1251 bytes; not modified afterwards.
  void setText(std::string_view text) { setText(text, TextFileFormat{}); }
  /// The whole text as the bytes of its file: what a save writes.
  std::string fileBytes() const;

  /// For a text that is a secret (a code text), before the view lets it go:
  /// overwrites every copy of the text the view holds (the bytes it was given, what
  /// was typed, the lines laid out for the screen) and leaves it empty, in the same
  /// format and not modified. The reading calls above leave no working copy behind.
  /// A file-bytes reader made earlier keeps the text's bytes until it goes.
  void wipe();

  // TextView
  bool isEmpty() const override;
  int lineCount() const override;
  bool holdsLine(int line) const override;
  QString lineText(int line) const override;
  QString textBetween(qsizetype start, qsizetype end) const override;
  const TextFileFormat& fileFormat() const override { return m_text->format(); }

  void setText(std::string_view fileBytes, const TextFileFormat& format) override;
  std::unique_ptr<TextLoader> beginLoad(std::string fileBytes, const TextFileFormat& format) override;
  std::unique_ptr<TextLoader> beginLoad(std::shared_ptr<ArrivingFileBytes> file, const TextFileFormat& format) override;
  bool isLoading() const override { return m_loading; }
  std::unique_ptr<FileBytesReader> beginFileBytesRead() const override;

  bool isModified() const override;
  void setModified(bool modified) override;
  void setReadOnlyMode(bool readOnly) override;
  bool isReadOnlyMode() const override { return m_readOnlyMode; }
  ScrollBars scrollBars() const override { return m_scrollBars; }
  void setScrollBars(ScrollBars scrollBars) override;
  bool isWordWrapOn() const override { return m_scrollBars == ScrollBars::Vertical; }

  int caretLine() const override;
  void putCaretOnLine(int line) override;
  void stepDown() override;
  void selectAll() override { BufferView::selectAll(); }
  qsizetype selectionStart() const override;
  qsizetype selectionEnd() const override;
  void collapseSelectionToStart() override;
  ReaderPlace readerPlace() const override;
  int topVisibleLine() const override;
  bool isScrolledToEnd() const override;
  void showLineAtTop(int line) override;

  std::optional<DocumentMatch> find(const CaseBlindNeedle& needle, SearchDirection direction,
                                    qsizetype from) override;
  void showMatch(const DocumentMatch& match) override;

  QFont textFont() const override { return font(); }
  void setTextFont(const QFont& font) override { setFont(font); }
  QColor textColour() const override;
  void setTextColour(const QColor& colour) override;
  QColor backgroundColour() const override;
  void setBackgroundColour(const QColor& colour) override;
  void setReadingColumn(int characters) override;

  /// Makes a slice of a load index at most this many bytes, so that a test can watch
  /// what happens between the slices of a long open with a document of a few
  /// megabytes, which otherwise goes in at once.
  void limitLoadSlices(std::size_t bytes) { m_loadSliceLimit = std::max<std::size_t>(bytes, 1); }

  /// The character offset of a byte position, and back.
  qsizetype characterOffsetOf(std::size_t position) const;
  std::size_t positionOfCharacter(qsizetype offset) const;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  friend class BufferTextLoader;
  /// Puts a new document in: the file's bytes, a byte-order mark first when the
  /// format has one.
  void replaceDocument(std::string fileBytes, const TextFileFormat& format);
  void replaceDocument(std::shared_ptr<const OriginalBytes> original, const TextFileFormat& format);
  void setLoading(bool loading);
  /// True for a line of the buffer, an empty last line included; while the index is
  /// built, for a line whose line break has been found.
  bool isLineOfText(int line) const;
  void setPaletteColour(QPalette::ColorRole role, const QColor& colour);
  void placeReadingColumn();

  TextViewSignals m_changes;
  /// The bytes the text was given, which the buffer reads; kept here so that wipe()
  /// can overwrite them.
  std::shared_ptr<StoredOriginalBytes> m_originalBytes;
  std::unique_ptr<TextBuffer> m_text;
  ScrollBars m_scrollBars = ScrollBars::Both;
  bool m_readOnlyMode = false;
  bool m_loading = false;
  /// Set by setModified(true): the text counts as modified until it is marked saved.
  bool m_markedModified = false;
  int m_readingColumnCharacters = 0;
  std::size_t m_loadSliceLimit = std::numeric_limits<std::size_t>::max();
};

} // namespace scrivlet
