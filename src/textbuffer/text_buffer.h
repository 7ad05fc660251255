#pragma once

// The text of a document for a view of our own: a piece table over the bytes the
// document was opened from, which are never copied or changed, and an append-only
// buffer of what was typed. It keeps the document in its own encoding (one byte a
// character for Windows-1251, KOI8-R and CP866; UTF-8 as UTF-8), so a document costs
// little more memory than its file, and one that was not edited writes back byte for
// byte; an edited one keeps the line ends of every line the edits did not touch.
//
// Positions are byte offsets into the document's text (the bytes after a byte-order
// mark), from 0 to size(). Lines are numbered from 0; a line ends with CR LF, LF or
// CR, and there is always one more line than line ends. TextPosition gives the line
// and column a view works with. Edits and queries take positions at character
// boundaries (positionOf gives them); a position beyond the end means the end.
//
// The line index of the original bytes is built once, a slice at a time if the
// caller wishes (indexSome), and edits adjust it by their own pieces only. An edit
// costs a few binary searches and a pass over the list of pieces, whose length grows
// with the number of separate places edited, not with the document's size.
//
// Queries of lines and positions in the part indexed so far answer without completing
// the index, so that a view can show and read the start of a text while the rest is
// indexed. One thread uses a buffer at a time: even its const queries may complete the
// index.
// The original bytes themselves are immutable and may be read from any thread.

#include "platform/text_encoding.h"
#include "textbuffer/edit_spans.h"
#include "textbuffer/line_breaks.h"
#include "textbuffer/original_bytes.h"
#include "textbuffer/undo_grouping.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivlet {

/// A place in the text as a view shows it: the line, and the column as a count of
/// UTF-16 units of the line's decoded text before it.
struct TextPosition {
  std::size_t line = 0;
  std::size_t column = 0;

  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

/// The bytes [start, end) of a document.
struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;

  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

class TextBuffer {
public:
  /// original: the file's bytes, a byte-order mark included when the format has one
  /// (it is kept out of the text and written back first). format: as the open told
  /// it (detectTextFileFormat, readTextFileAs). Cheap: the line index is built later.
  /// Of a file still being read, the text is what has arrived: takeArrivedBytes
  /// takes in more, and the index is not complete until the file is.
  TextBuffer(std::shared_ptr<const OriginalBytes> original, const TextFileFormat& format);

  /// Makes the bytes of the original that arrived since part of the text. Only for
  /// an original still arriving, which cannot have been edited yet.
  void takeArrivedBytes();

  const TextFileFormat& format() const { return m_format; }

  // -- The line index of the original bytes

  /// Indexes up to byteBudget more bytes of the original; true once the whole of it
  /// is indexed. A view may call it between paints; every query and edit below
  /// completes the index first when it is not complete.
  bool indexSome(std::size_t byteBudget);
  bool isIndexed() const { return m_indexComplete; }
  /// How much of the original the index covers so far, in bytes of the text.
  std::size_t indexedBytes() const { return m_indexedTo; }
  /// The line breaks found so far: while the index is being built (nothing can have
  /// been edited yet), lines below this number are sure to be lines of the text.
  std::size_t indexedLineBreaks() const { return m_originalBreaks.size(); }

  // -- Reading

  /// The length of the text in bytes.
  std::size_t size() const { return m_pieceStarts.back(); }
  /// One more than the line ends: an empty text has one line.
  std::size_t lineCount() const;
  /// The line holding the byte at position; the end of the text is on the last line.
  /// A position inside a CR LF is on the line the CR LF ends.
  std::size_t lineOf(std::size_t position) const;
  /// Where a line starts; lineCount() and beyond give size().
  std::size_t lineStart(std::size_t line) const;
  /// Where a line's characters end, before its line end; size() for the last line.
  std::size_t lineEnd(std::size_t line) const;
  /// The characters of a line, without its line end.
  QString lineText(std::size_t line) const;
  /// The characters of the bytes [from, to), each line end as '\n'.
  QString text(std::size_t from, std::size_t to) const;
  /// The byte at a position below size().
  char byteAt(std::size_t position) const;

  /// The byte offset of a line and column; a column beyond the line's end gives its
  /// end, a line beyond the last the end of the text.
  std::size_t positionOf(TextPosition position) const;
  /// The line and column of a byte offset.
  TextPosition textPositionOf(std::size_t position) const;

  // -- Editing

  /// Inserts characters at a position, in the document's encoding (text_codec.h:
  /// line ends become the format's, characters the encoding lacks '?'). Returns the
  /// number of bytes inserted. Typing joins the undo step before it as
  /// continuesTyping says; anything else is an undo step of its own.
  std::size_t insert(std::size_t position, QStringView text, EditOrigin origin = EditOrigin::Command);
  /// Removes the bytes [from, to) as one undo step; nothing when from >= to.
  void remove(std::size_t from, std::size_t to);
  /// Puts text in place of the bytes [from, to) as one undo step (a paste over a
  /// selection undoes whole); returns the number of bytes inserted. A typed character
  /// starts a run of typing that the next ones join.
  std::size_t replace(std::size_t from, std::size_t to, QStringView text, EditOrigin origin = EditOrigin::Command);
  /// Moves the bytes [from, to) to destination (a position of the text as it is
  /// before the move) as one undo step, their line ends as they were; returns where
  /// they start after it. Nothing moves when destination is within [from, to].
  std::size_t move(std::size_t from, std::size_t to, std::size_t destination);
  /// Ends the current run of typing: the next typed character starts a new undo
  /// step. A view calls it after a pause in typing and when the caret moves.
  void endTypingRun() { m_typingEnd.reset(); }

  bool canUndo() const { return !m_undoSteps.empty(); }
  bool canRedo() const { return !m_redoSteps.empty(); }
  /// Takes back the last undo step; returns where the caret belongs after it (the
  /// end of what came back, or where the text went), nothing when there was none.
  std::optional<std::size_t> undo();
  /// Does again the last step undone; returns where the caret belongs after it.
  std::optional<std::size_t> redo();
  /// The changes undo() and redo() would make now, in the order they make them;
  /// none when there is nothing to take back or do again.
  std::vector<EditSpan> undoChanges() const;
  std::vector<EditSpan> redoChanges() const;

  /// For a text that is a secret: overwrites what was typed and forgets every edit,
  /// leaving an empty text of the same format that no longer reads the original
  /// bytes; their holder wipes those (StoredOriginalBytes::wipe). The bytes typed
  /// before are never left behind when their store grows, so this reaches them all.
  void wipe();

  /// True when the text differs from the last markSaved (or the open) by the undo
  /// history: undoing back to the saved text makes it unmodified again.
  bool isModified() const { return currentStateId() != m_savedStateId; }
  void markSaved() { m_savedStateId = currentStateId(); }

  // -- Writing

  /// Hands the document's bytes to sink in order, a piece at a time: the byte-order
  /// mark when the format has one, then the text. Never builds the whole text.
  void write(const std::function<void(std::string_view)>& sink) const;

  /// The document's bytes as they are now, for a writer that takes them a piece at a
  /// time while the text may be edited meanwhile: the runs of the original stay views
  /// of it (kept alive by the snapshot), what was typed is copied.
  class Snapshot {
  public:
    /// The byte-order mark when the format has one, then the text, run by run.
    const std::vector<std::string_view>& runs() const { return m_runs; }
    std::size_t size() const { return m_size; }

  private:
    friend class TextBuffer;
    std::shared_ptr<const OriginalBytes> m_original;
    std::shared_ptr<const std::string> m_added;
    std::vector<std::string_view> m_runs;
    std::size_t m_size = 0;
  };
  Snapshot snapshot() const;

  // -- The text as runs of bytes, for readers that scan it (search)

  /// The text is the runs 0 .. spanCount()-1 one after the other.
  std::size_t spanCount() const { return m_pieces.size(); }
  /// The bytes of a run. Valid until the next edit.
  std::string_view span(std::size_t index) const;
  /// Where a run starts in the text.
  std::size_t spanStart(std::size_t index) const { return m_pieceStarts[index]; }
  /// The run that holds the byte at position (the last run for the end of the text);
  /// 0 for an empty text.
  std::size_t spanAt(std::size_t position) const;

private:
  enum class Source : std::uint8_t { Original, Added };

  /// A run of bytes of one source. breaks counts the line breaks that end inside the
  /// run, judged by the run alone: all but a CR at its very end, which breaks a line
  /// only when the next run does not start with LF.
  struct Piece {
    Source source = Source::Original;
    std::size_t start = 0;
    std::size_t length = 0;
    std::size_t breaks = 0;
  };

  /// One change of the pieces: at position, removed gave way to inserted.
  struct Change {
    std::size_t position = 0;
    std::vector<Piece> removed;
    std::vector<Piece> inserted;
  };

  struct UndoStep {
    std::vector<Change> changes;
    std::uint64_t stateId = 0; ///< names the text this step leaves
  };

  void completeIndex() const;
  /// text() of an 8-bit encoding.
  QString decodeSingleByte(std::size_t from, std::size_t to, const SingleByteCodePage& codePage) const;
  /// How far the index may go: the whole original, or of one still arriving, all
  /// but a CR at its end.
  std::size_t indexableEnd() const;
  /// Completes the index once it covers the whole original and no more can arrive.
  void finishIndexOnceWhole() const;
  std::string_view sourceBytes(Source source) const;
  const BreakPositions& sourceBreaks(Source source) const;
  Piece makePiece(Source source, std::size_t start, std::size_t length) const;
  /// Breaks noted in a source in [start, end).
  std::size_t sourceBreaksIn(Source source, std::size_t start, std::size_t end) const;
  /// 1 when the piece ends with a CR that breaks a line, given the piece after it.
  std::size_t closingCrBreak(std::size_t index) const;
  std::string_view pieceBytes(const Piece& piece) const;
  /// The k-th (from 1) break of a piece: the position just after it in the text.
  std::size_t positionAfterBreak(std::size_t index, std::size_t k) const;

  std::size_t appendAdded(std::string_view bytes);
  /// Splits the piece at position so that a piece starts there; returns its index
  /// (spanCount() at the end of the text).
  std::size_t splitAt(std::size_t position);
  std::vector<Piece> takePieces(std::size_t from, std::size_t to);
  void putPieces(std::size_t position, const std::vector<Piece>& pieces);
  /// Joins the piece at index with the one before when they are one run of a source.
  void joinWithPrevious(std::size_t index);
  /// Brings the running totals up to date from piece index on.
  void recountFrom(std::size_t index);
  void recountBreaksFrom(std::size_t index) const;
  void apply(const Change& change);
  void revert(const Change& change);
  void record(Change change, bool joinsLastStep);
  std::uint64_t currentStateId() const { return m_undoSteps.empty() ? 0 : m_undoSteps.back().stateId; }

  std::shared_ptr<const OriginalBytes> m_originalOwner;
  std::string_view m_original; ///< the text of the original: its bytes after the byte-order mark
  TextFileFormat m_format;

  // The index of the original is built lazily, also from const queries.
  mutable BreakPositions m_originalBreaks;
  mutable std::size_t m_indexedTo = 0;
  mutable bool m_indexComplete = false;

  std::string m_added;
  BreakPositions m_addedBreaks;
  std::size_t m_addedIndexedTo = 0; ///< a CR at the end waits for the byte after it

  // The line counts of the pieces are part of the index: completing it from a const
  // query sets those of the one piece an unedited text has.
  mutable std::vector<Piece> m_pieces;
  /// Where each piece starts in the text; one more entry: the size of the text.
  std::vector<std::size_t> m_pieceStarts{0};
  /// The line breaks before each piece; one more entry: all of them.
  mutable std::vector<std::size_t> m_breaksBefore{0};

  std::vector<UndoStep> m_undoSteps;
  std::vector<UndoStep> m_redoSteps;
  std::optional<std::size_t> m_typingEnd;
  std::uint64_t m_nextStateId = 1;
  std::uint64_t m_savedStateId = 0;
};

} // namespace scrivlet
