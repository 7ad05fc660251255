#pragma once

// The multi-line text area of the program's windows, over QPlainTextEdit: the
// TextView the program reaches the main window's text through, and for the other
// windows' text areas, 1251 text with CR LF line breaks. It keeps a copy of its text
// for the search (DocumentSearch), so that a search costs only a scan.
//
// Each line of a document in UTF-8, KOI8-R or CP866 keeps the line end it has in its
// file: a line whose end is not the file's usual one (TextFileFormat::lineBreak)
// remembers it in its block's user state, and lines the user makes take the usual
// one. When the user splits a line, its end stays after the part that it still
// follows; a line the user adds after a line's end takes the usual one; when the
// user joins two lines, the joined line ends as the second did.

#include "platform/document_text.h"
#include "platform/text_encoding.h"
#include "platform/text_search.h"
#include "platform/text_view.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivlet {

class Memo : public QPlainTextEdit, public TextView {
  Q_OBJECT
public:
  explicit Memo(QWidget* parent = nullptr);

  QWidget& widget() override { return *this; }
  QWidget& textSurface() override { return *viewport(); }
  TextViewSignals& changes() override { return m_changes; }

  /// The whole text as 1251 bytes, lines joined by CR LF, no break after the last
  /// line. Characters 1251 lacks come out as '?'. Taken from the raw text, so a
  /// no-break space stays a no-break space.
  std::string text() const;

  /// True when the text holds a character that 1251 lacks, which text() gives as '?'.
  bool holdsCharacterBeyond1251() const;

  /// Replaces the whole text with 1251 bytes. CR LF, a lone CR and a lone LF each
  /// end a line. Leaves the text marked as not modified.
  void setText(std::string_view text);

  /// Replaces the whole text with a document's text in the format its file has (the
  /// file's bytes without their byte-order mark), as setText does for 1251 bytes. The
  /// format stays with the text: fileBytes() writes it back in it, and typed
  /// characters its encoding lacks become '?'. setText(text) gives the 1251 format.
  void setText(std::string_view text, const TextFileFormat& format) override;

  /// The format of the text's file: the one given with the text last put in.
  const TextFileFormat& fileFormat() const override { return m_fileFormat; }

  /// The whole text as the bytes of its file, in fileFormat(), each line with its own
  /// line end: for 1251 exactly text(). A text put in and not edited comes back as the
  /// bytes it came from.
  std::string fileBytes() const;

  std::unique_ptr<TextLoader> beginLoad(std::string fileBytes, const TextFileFormat& format) override;
  std::unique_ptr<FileBytesReader> beginFileBytesRead() const override;

  /// The end line n keeps from its file when it is not the file's usual one.
  std::optional<LineEnd> ownLineEnd(int line) const;

  /// True when the text came from UTF-8 that holds U+2028, U+2029, U+FDD0 or U+FDD1,
  /// which the text area shows as line breaks. They are written back where they were,
  /// but a copy of one pastes as a plain line break.
  bool holdsUnicodeBreakCharacters() const override { return m_holdsUnicodeBreakCharacters; }

  /// True when the text area holds no character at all (a line break counts).
  bool isEmpty() const override;

  /// The number of lines, not counting a last line that is empty.
  int lineCount() const override;

  QString lineText(int line) const override;
  QString textBetween(qsizetype start, qsizetype end) const override;

  /// The line (from 0) of the caret, or of the start of the selection.
  int caretLine() const override;

  /// Puts the caret at the start of line n (0 <= n < block count) and scrolls it
  /// into view. The text and its modified flag are left as they were.
  void putCaretOnLine(int line) override;

  /// One press and release of the Down key, as if the user had pressed it here.
  void stepDown() override;
  void selectAll() override { QPlainTextEdit::selectAll(); }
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
  /// The search with its copy of the text, kept in step with every load and edit.
  DocumentSearch& search() { return m_search; }

  bool isModified() const override;
  void setModified(bool modified) override;

  /// Read-only still lets the caret move and the text be selected. While a text is
  /// being loaded the text area takes no edits whatever the mode; the mode chosen
  /// meanwhile holds once the whole text is in.
  void setReadOnlyMode(bool readOnly) override;
  /// The read-only mode as last chosen, also while a text is being loaded.
  bool isReadOnlyMode() const override { return m_readOnlyMode; }

  /// True while a MemoLoader is putting a text in.
  bool isLoading() const override { return m_loading; }
  /// True when line n is in the text: a line of lineCount(), or while a text is
  /// being loaded, a line whose line break has arrived, so that it is sure to be a
  /// line of the whole text.
  bool holdsLine(int line) const override;

  ScrollBars scrollBars() const override { return m_scrollBars; }
  void setScrollBars(ScrollBars scrollBars) override;
  bool isWordWrapOn() const override { return m_scrollBars == ScrollBars::Vertical; }

  QFont textFont() const override { return font(); }
  void setTextFont(const QFont& font) override { setFont(font); }
  QColor textColour() const override;
  void setTextColour(const QColor& colour) override;
  QColor backgroundColour() const override;
  void setBackgroundColour(const QColor& colour) override;
  void setReadingColumn(int characters) override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

private:
  friend class MemoLoader;
  friend class MemoTextReader;
  void setLoading(bool loading);
  /// After an edit: the end of a line the edit split goes to its last part.
  void keepLineEndAfterSplit(int position, int added);
  /// The lines that keep their own line end, in order.
  std::vector<OwnLineEnd> ownLineEnds() const;
  void setPaletteColour(QPalette::ColorRole role, const QColor& colour);
  /// Sets the side margins that centre the reading column in the present width.
  void placeReadingColumn();

  TextViewSignals m_changes;
  DocumentSearch m_search;
  ScrollBars m_scrollBars = ScrollBars::Both;
  TextFileFormat m_fileFormat;
  bool m_readOnlyMode = false;
  bool m_loading = false;
  bool m_hasOwnLineEnds = false; ///< some block has remembered its line end
  bool m_holdsUnicodeBreakCharacters = false;
  int m_readingColumnCharacters = 0; ///< 0: the text takes the whole width
};

/// Puts a text into a text area a slice at a time, so that the window can paint and
/// the reader can read what is already in while the rest goes in. The text area is
/// emptied first; until the loader ends, it takes no edits and keeps no undo steps.
/// After every slice the text counts as not modified.
class MemoLoader : public TextLoader {
public:
  /// Empties the text area and gives it the format, as Memo::setText does. The bytes
  /// must stay alive while slices are loaded.
  MemoLoader(Memo& memo, std::string_view text, const TextFileFormat& format = {});
  /// Ends the loading, complete or not: edits and undo are as they were before. A
  /// text area destroyed meanwhile is left alone.
  ~MemoLoader() override;
  MemoLoader(const MemoLoader&) = delete;
  MemoLoader& operator=(const MemoLoader&) = delete;

  /// Appends the next part of the text: pieces of it until the time is spent, at
  /// least one piece. After the first slice the caret is at the start of the text.
  void loadNextSlice(std::chrono::steady_clock::duration time) override;
  bool isComplete() const override { return m_decoder.atEnd(); }
  std::size_t loadedBytes() const override { return m_decoder.decodedBytes(); }
  std::size_t totalBytes() const override { return m_decoder.totalBytes(); }

  /// A piece is small enough that a slice ends close to its time, and large enough
  /// that the calls around it cost nothing beside the text area's own work.
  static constexpr std::size_t kPieceBytes = std::size_t{32} << 10;

private:
  /// Gives the lines of the piece just put in that end otherwise than usual their
  /// own end; firstBlock: the block the piece's first character went into.
  void rememberOwnLineEnds(Memo& memo, int firstBlock);

  QPointer<Memo> m_memo;
  TextAreaDecoder m_decoder;
  QTextCursor m_end;
  QString m_piece;
  bool m_undoRedo;
};

/// The text of a text area as the bytes of its file, as Memo::fileBytes gives it,
/// taken a slice at a time so that a long save can let the window paint between
/// slices. The text is the one in the text area when the reader is made: edits made
/// later do not reach it.
class MemoTextReader : public FileBytesReader {
public:
  explicit MemoTextReader(const Memo& memo);

  /// Converts the next part of the text: pieces of it until the time is spent, at
  /// least one piece.
  void readNextSlice(std::chrono::steady_clock::duration time) override;
  bool isComplete() const override { return m_done == m_characters.size(); }
  std::size_t readCharacters() const override { return static_cast<std::size_t>(m_done); }
  std::size_t totalCharacters() const override { return static_cast<std::size_t>(m_characters.size()); }
  /// The bytes converted so far; the whole text once complete.
  std::string takeBytes() override { return std::move(m_text); }

private:
  QString m_characters;
  TextAreaEncoder m_encoder;
  qsizetype m_done = 0;
  std::string m_text;
};

} // namespace scrivlet
