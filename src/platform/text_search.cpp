#include "platform/text_search.h"

#include <QChar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>

namespace scrivlet {
namespace {

/// The case fold of every UTF-16 code unit, built once: a search looks each
/// character of a large document up in one step instead of asking the Unicode
/// tables. Code units of surrogate pairs fold to themselves, which is right for
/// a document of Windows-1251 text, where none occur.
const std::array<char16_t, 65536>& foldOfCodeUnits() {
  static const auto* table = [] {
    auto* folds = new std::array<char16_t, 65536>;
    for (char32_t unit = 0; unit < folds->size(); ++unit) {
      const char32_t folded = QChar::toCaseFolded(unit);
      // A fold outside the basic plane cannot be held in one unit; such letters
      // then match only themselves.
      (*folds)[unit] = folded <= 0xFFFF ? static_cast<char16_t>(folded) : static_cast<char16_t>(unit);
    }
    // A line break is a paragraph separator in a document and '\n' in the characters
    // a load hands over: the two are one.
    (*folds)[QChar::ParagraphSeparator] = u'\n';
    return folds;
  }();
  return *table;
}

} // namespace

CaseBlindNeedle::CaseBlindNeedle(QStringView needle) {
  const auto& folds = foldOfCodeUnits();
  m_folded.resize(needle.size());
  for (qsizetype i = 0; i < needle.size(); ++i) {
    m_folded[i] = QChar(folds[needle[i].unicode()]);
  }
}

bool CaseBlindNeedle::matchesAt(QStringView text, qsizetype position) const {
  const auto& folds = foldOfCodeUnits();
  const char16_t* const haystack = text.utf16() + position;
  const char16_t* const needle = foldedUnits();
  for (qsizetype i = 1; i < m_folded.size(); ++i) {
    if (folds[haystack[i]] != needle[i]) {
      return false;
    }
  }
  return true;
}

std::optional<qsizetype> CaseBlindNeedle::findForward(QStringView text, qsizetype from) const {
  if (m_folded.isEmpty() || from < 0 || text.size() - from < m_folded.size()) {
    return std::nullopt;
  }
  const auto& folds = foldOfCodeUnits();
  const char16_t first = foldedUnits()[0];
  const char16_t* const units = text.utf16();
  const qsizetype last = text.size() - m_folded.size();
  for (qsizetype position = from; position <= last; ++position) {
    if (folds[units[position]] == first && matchesAt(text, position)) {
      return position;
    }
  }
  return std::nullopt;
}

std::optional<qsizetype> CaseBlindNeedle::findBackward(QStringView text, qsizetype before) const {
  if (m_folded.isEmpty() || text.size() < m_folded.size()) {
    return std::nullopt;
  }
  const auto& folds = foldOfCodeUnits();
  const char16_t first = foldedUnits()[0];
  const char16_t* const units = text.utf16();
  qsizetype position = std::min(before - 1, text.size() - m_folded.size());
  for (; position >= 0; --position) {
    if (folds[units[position]] == first && matchesAt(text, position)) {
      return position;
    }
  }
  return std::nullopt;
}

std::optional<DocumentMatch> DocumentSearch::find(const QTextDocument& document, const CaseBlindNeedle& needle,
                                                  SearchDirection direction, qsizetype from) {
  if (needle.isEmpty()) {
    return std::nullopt;
  }
  const QStringView text = textOf(document);
  std::optional<qsizetype> position;
  bool wrapped = false;
  switch (direction) {
  case SearchDirection::Forward:
    position = needle.findForward(text, from);
    if (!position) {
      wrapped = true;
      position = needle.findForward(text, 0);
    }
    break;
  case SearchDirection::Backward:
    position = needle.findBackward(text, from);
    if (!position) {
      wrapped = true;
      position = needle.findBackward(text, text.size());
    }
    break;
  }
  if (!position) {
    return std::nullopt;
  }
  return DocumentMatch{*position, needle.length(), wrapped};
}

void DocumentSearch::startLoad(const QTextDocument& document) {
  m_document = &document;
  m_text = QString();
  m_length = 0;
  m_edits.clear();
}

void DocumentSearch::appendLoaded(QStringView characters) {
  if (m_document == nullptr) {
    return;
  }
  applyEdits();
  m_text += characters;
  m_length = m_text.size();
}

void DocumentSearch::noteChange(QTextDocument& document, int position, int removed, int added) {
  if (m_document != &document) {
    return;
  }
  // Changes that reach the end of the text count the document's own closing
  // paragraph separator, which the text does not have.
  const qsizetype documentLength = document.characterCount() - 1;
  if (position < 0 || position > m_length || position > documentLength) {
    giveUpCopy();
    return;
  }
  const qsizetype removedCharacters = std::min<qsizetype>(removed, m_length - position);
  const qsizetype addedCharacters = std::min<qsizetype>(added, documentLength - position);
  QTextCursor cursor(&document);
  cursor.setPosition(position);
  cursor.setPosition(static_cast<int>(position + addedCharacters), QTextCursor::KeepAnchor);
  const QString addedText = cursor.selectedText();
  m_length += addedCharacters - removedCharacters;
  if (mergeIntoLastEdit(position, removedCharacters, addedText)) {
    return;
  }
  if (m_edits.size() == kMaxPendingEdits) {
    giveUpCopy();
    return;
  }
  m_edits.push_back({position, removedCharacters, addedText});
}

bool DocumentSearch::mergeIntoLastEdit(qsizetype position, qsizetype removed, const QString& added) {
  if (m_edits.empty()) {
    return false;
  }
  Edit& last = m_edits.back();
  // The span of the text that the last edit put in.
  const qsizetype start = last.position;
  const qsizetype end = last.position + last.added.size();
  if (position > end || position + removed < start) {
    return false;
  }
  // What the new change removes beyond that span was in the text before the last
  // edit, which therefore removes it too.
  const qsizetype removedBefore = std::max<qsizetype>(0, start - position);
  const qsizetype removedAfter = std::max<qsizetype>(0, position + removed - end);
  last.added = last.added.left(std::max(position, start) - start) + added +
               last.added.mid(std::min(position + removed, end) - start);
  last.position = std::min(position, start);
  last.removed += removedBefore + removedAfter;
  if (last.removed == 0 && last.added.isEmpty()) {
    m_edits.pop_back();
  }
  return true;
}

void DocumentSearch::applyEdits() {
  for (const Edit& edit : m_edits) {
    if (edit.position + edit.removed > m_text.size()) {
      giveUpCopy();
      return;
    }
    m_text.replace(edit.position, edit.removed, edit.added);
  }
  m_edits.clear();
}

void DocumentSearch::giveUpCopy() {
  m_document = nullptr;
  m_text = QString();
  m_length = 0;
  m_edits.clear();
}

QStringView DocumentSearch::textOf(const QTextDocument& document) {
  if (m_document == &document) {
    applyEdits();
    if (m_document == &document && m_text.size() == document.characterCount() - 1) {
      return m_text;
    }
  }
  // The raw text keeps a paragraph separator between blocks, so its indexes are
  // the document's positions.
  m_text = document.toRawText();
  ++m_copiesTaken;
  m_document = &document;
  m_length = m_text.size();
  m_edits.clear();
  return m_text;
}

} // namespace scrivlet
