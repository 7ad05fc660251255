/*
 * Converts between lines and percentages, and parses typed input into a line from 0 or a sentence
 * about the problem. Both conversions measure against lineCount - 1, so the first line is 0% and
 * the last is 100%. goToTarget() strips blanks, the percent sign and a minus before it checks the
 * digits, and sends percentages through lineAtPercent().
 */
#include "reading/reading_place.h"

#include <QtMath>

#include <algorithm>
#include <limits>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

QString lineRangeProblem(int lineCount) {
  return u"Такой строки нет: в документе строки с 1 по %1."_s.arg(lineCount);
}

QString notANumberProblem() {
  return u"Введите номер строки (например, 1200) или процент (например, 45%)."_s;
}

/// True for a string of one or more ASCII digits.
bool isDigits(QStringView text) {
  return !text.isEmpty() && std::ranges::all_of(text, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

/// The value of a string of digits, or nothing when it is too large for an int.
std::optional<int> valueOf(QStringView digits) {
  bool ok = false;
  const qlonglong value = digits.toLongLong(&ok);
  // 3000000000 fits a qlonglong but not an int; without this check the cast would change the
  // value.
  if (!ok || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

} // namespace

int placePercent(int topLine, int lineCount, bool endInSight) {
  if (lineCount <= 0) {
    return -1;
  }
  // Keeps the division below from dividing by zero, and comes before the endInSight test so that a
  // single line gives 0, not 100.
  if (lineCount == 1) {
    return 0;
  }
  if (endInSight) {
    return 100;
  }
  const double share = static_cast<double>(std::clamp(topLine, 0, lineCount - 1)) / (lineCount - 1);
  return qRound(share * 100.0);
}

int lineAtPercent(int percent, int lineCount) {
  if (lineCount <= 1) {
    return 0;
  }
  const int bounded = std::clamp(percent, 0, 100);
  return qRound(bounded / 100.0 * (lineCount - 1));
}

GoToTarget goToTarget(const QString& input, int lineCount) {
  QString text = input;
  text.remove(u' ').remove(QChar(0x00A0)).remove(u'\t');
  if (text.isEmpty()) {
    return {std::nullopt, notANumberProblem()};
  }
  if (lineCount <= 0) {
    return {std::nullopt, u"В документе нет строк."_s};
  }
  const bool isPercent = text.endsWith(u'%');
  QStringView number(text);
  if (isPercent) {
    number.chop(1);
  }
  // The minus is set aside so that "-5" gets the sentence about the range, not the one about the
  // format.
  const bool negative = number.startsWith(u'-');
  if (negative) {
    number = number.sliced(1);
  }
  if (!isDigits(number)) {
    return {std::nullopt, notANumberProblem()};
  }
  const std::optional<int> value = valueOf(number);
  if (isPercent) {
    // An empty value means a number too large for an int, so it is reported as out of range; it
    // must be tested before *value is read.
    if (negative || !value || *value > 100) {
      return {std::nullopt, u"Процент должен быть от 0 до 100."_s};
    }
    return {lineAtPercent(*value, lineCount), QString()};
  }
  if (negative || !value || *value < 1 || *value > lineCount) {
    return {std::nullopt, lineRangeProblem(lineCount)};
  }
  return {*value - 1, QString()};
}

} // namespace scrivlet
