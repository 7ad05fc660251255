#pragma once

// What the find bar asks of a text view: a word to find whatever its case, which way
// to go, and where the match is.

#include <QString>
#include <QStringView>

namespace scrivlet {

/// A word to find case-blind: upper and lower case of every letter the text can hold
/// match each other (Cyrillic with Ё and ё, Latin, and the other letters of the
/// document's encoding), and nothing else is folded: "е" does not find "ё". The text
/// view folds it for its own text.
class CaseBlindNeedle {
public:
  explicit CaseBlindNeedle(QStringView needle) : m_text(needle.toString()) {}

  bool isEmpty() const { return m_text.isEmpty(); }
  /// The word as it was typed.
  QStringView text() const { return m_text; }

private:
  QString m_text;
};

/// Which way a search goes from where it starts.
enum class SearchDirection { Forward, Backward };

/// A match in a document, by document positions.
struct DocumentMatch {
  qsizetype position = 0;
  qsizetype length = 0;
  bool wrapped = false; ///< found only after going round the end (or the start)
};

} // namespace scrivlet
