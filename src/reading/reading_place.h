#pragma once

// Where the reader is in a document, as the bottom strip shows it and Текст > Перейти
// takes it: the line at the top of the view as a percentage of the document, and
// what the reader types to go somewhere ("1200" for a line, "45%" for a place).

#include <QString>

#include <optional>

namespace scrivlet {

/// How far into a text of lineCount lines the view is: the top line's number (from 0)
/// over the number of lines less one, as a rounded percentage. 100 while the end of
/// a text longer than the view is in sight (the last lines can never come to the top);
/// 0 for a text of one line; -1, no place at all, for an empty text.
int placePercent(int topLine, int lineCount, bool endInSight);

/// The line (from 0) at a percentage of a text of lineCount lines:
/// round(percent / 100 * (lineCount - 1)). percent is cut to 0..100.
int lineAtPercent(int percent, int lineCount);

/// What Текст > Перейти makes of the reader's input: the line to go to, or the
/// sentence that says what is wrong with the input.
struct GoToTarget {
  std::optional<int> line; ///< from 0
  QString problem;         ///< empty when there is a line
};

/// Reads a line number counted from 1 ("1200") or a percentage ("45%") of a text of
/// lineCount lines. Blanks around the input and inside the number ("1 200") are
/// ignored. Empty input, anything but digits, a line outside 1..lineCount and a
/// percentage outside 0..100 give a problem.
GoToTarget goToTarget(const QString& input, int lineCount);

} // namespace scrivlet
