#pragma once

// Case-blind search of a word in the text of a document: the work behind the find
// bar, free of widgets so that it can be tested and measured on its own.

#include <QString>
#include <QStringView>

#include <optional>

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

/// Searches the text of a document. The document's text is copied once and kept
/// until forgetText (called when the text changes), so that one search after
/// another costs only the scan. The copy is the cheapest way to the text that Qt
/// offers: reading a document block by block or through selections walks Qt's
/// fragment tree with a lookup per piece and costs more than the copy.
class DocumentSearch {
public:
  /// Searches forward from a position (matches starting there or later), or
  /// backward from it (matches starting before it), and goes round the end or
  /// the start of the text once when nothing is found on the way.
  std::optional<DocumentMatch> find(const QTextDocument& document, const CaseBlindNeedle& needle,
                                    SearchDirection direction, qsizetype from);

  void forgetText();

private:
  QStringView textOf(const QTextDocument& document);

  const QTextDocument* m_document = nullptr;
  QString m_text; ///< the document's text, one character per document position
};

} // namespace scrivlet
