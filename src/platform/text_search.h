#pragma once

// Case-blind search of a word in the text of a document: the work behind the find
// bar, free of widgets so that it can be tested and measured on its own.

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class QTextDocument;

namespace scrivlet {

/// A needle ready for case-blind search: upper and lower case of every letter the
/// text can hold match each other (Cyrillic with Ё and ё, Latin, and the other
/// letters of Windows-1251), and nothing else is folded: "е" does not find "ё".
class CaseBlindNeedle {
public:
  explicit CaseBlindNeedle(QStringView needle);

  bool isEmpty() const { return m_folded.isEmpty(); }
  qsizetype length() const { return m_folded.size(); }
  /// The needle with every character folded to its one case.
  QStringView folded() const { return m_folded; }

  /// The start of the first match that starts at or after from, or nothing.
  /// A from beyond the text finds nothing; an empty needle never matches.
  std::optional<qsizetype> findForward(QStringView text, qsizetype from) const;

  /// The start of the last match that starts before before, or nothing.
  std::optional<qsizetype> findBackward(QStringView text, qsizetype before) const;

private:
  bool matchesAt(QStringView text, qsizetype position) const;
  const char16_t* foldedUnits() const { return QStringView(m_folded).utf16(); }

  QString m_folded;
};

/// Which way a search goes from where it starts.
enum class SearchDirection { Forward, Backward };

/// A match in a document, by document positions.
struct DocumentMatch {
  qsizetype position = 0;
  qsizetype length = 0;
  bool wrapped = false; ///< found only after going round the end (or the start)
};

/// Searches the text of a document through a copy of it, one character per
/// document position, kept in step with the document so that a search costs only
/// the scan. Qt offers no cheaper way to a large document's text than a copy, and
/// the copy costs several scans: a load therefore hands its characters over as they
/// go in, and the edits made afterwards are noted as they happen and applied to the
/// copy at the next search. The copy is taken from the document anew only when it
/// has been given up: after more scattered edits than are worth keeping, or when it
/// no longer matches the document's length.
class DocumentSearch {
public:
  /// Searches forward from a position (matches starting there or later), or
  /// backward from it (matches starting before it), and goes round the end or
  /// the start of the text once when nothing is found on the way.
  std::optional<DocumentMatch> find(const QTextDocument& document, const CaseBlindNeedle& needle,
                                    SearchDirection direction, qsizetype from);

  /// A load begins: the document has just been emptied.
  void startLoad(const QTextDocument& document);
  /// Characters a load put at the end of the document ('\n' or U+2029 for a line
  /// break).
  void appendLoaded(QStringView characters);
  /// The document's text changed as QTextDocument::contentsChange tells, other than
  /// by a load: the characters now at [position, position + added) replace removed
  /// ones.
  void noteChange(QTextDocument& document, int position, int removed, int added);

  /// The text searched, brought up to date with the document.
  QStringView textOf(const QTextDocument& document);

  /// How many times the text has been taken from the document itself, which a
  /// copy kept in step spares.
  std::size_t copiesTaken() const { return m_copiesTaken; }

  /// Edits noted since the copy was last brought up to date, beyond which the copy
  /// is given up: each costs a move of the text after it.
  static constexpr std::size_t kMaxPendingEdits = 16;

private:
  /// One change of the text: removed characters at position gave way to added.
  /// Changes that touch one another (typing, deleting what was typed) merge.
  struct Edit {
    qsizetype position;
    qsizetype removed;
    QString added;
  };

  bool mergeIntoLastEdit(qsizetype position, qsizetype removed, const QString& added);
  void applyEdits();
  void giveUpCopy();

  const QTextDocument* m_document = nullptr; ///< whose text m_text copies; none once given up
  QString m_text;                            ///< the copy, up to the pending edits
  qsizetype m_length = 0;                    ///< the length of the text with the edits applied
  std::vector<Edit> m_edits;                 ///< in the order they were made
  std::size_t m_copiesTaken = 0;
};

} // namespace scrivlet
