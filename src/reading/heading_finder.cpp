#include "reading/heading_finder.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

namespace scrivlet {
namespace {

using namespace Qt::StringLiterals;

/// A heading is a short line; a longer one is prose whatever it starts with.
constexpr qsizetype kLongestHeading = 120;
/// A line in capitals longer than this is shouting prose, not a heading.
constexpr qsizetype kLongestCapitalsHeading = 60;
/// The longest title on the line below a heading.
constexpr qsizetype kLongestTitleLine = 80;

// Keywords in lower case; lines are matched after toLower, which folds Cyrillic too.
constexpr QStringView kPartWords[] = {u"часть", u"книга", u"том", u"part", u"book", u"volume"};
constexpr QStringView kChapterWords[] = {u"глава", u"chapter"};
constexpr QStringView kStandaloneWords[] = {
    u"пролог",     u"эпилог",     u"предисловие", u"послесловие", u"вступление", u"введение",
    u"заключение", u"интерлюдия", u"содержание",  u"оглавление",  u"prologue",   u"epilogue",
    u"preface",    u"foreword",   u"introduction", u"afterword",  u"interlude",  u"table of contents",
    u"contents"};

// Russian ordinals as stem and ending ("втор" + "ая"), cardinals whole.
constexpr QStringView kOrdinalStems[] = {
    u"перв", u"втор", u"трет", u"четвёрт", u"четверт", u"пят", u"шест", u"седьм", u"восьм",
    u"девят", u"десят", u"одиннадцат", u"двенадцат", u"тринадцат", u"четырнадцат", u"пятнадцат",
    u"шестнадцат", u"семнадцат", u"восемнадцат", u"девятнадцат", u"двадцат", u"тридцат",
    u"сороков", u"пятидесят", u"последн", u"заключительн"};
constexpr QStringView kOrdinalEndings[] = {u"ая", u"ый", u"ой", u"ий", u"ое", u"ье", u"ья", u"яя", u"ее"};
constexpr QStringView kNumberWords[] = {
    u"один", u"одна", u"два", u"две", u"три", u"четыре", u"пять", u"шесть", u"семь", u"восемь",
    u"девять", u"десять", u"двадцать", u"тридцать", u"сорок", u"пятьдесят",
    u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine", u"ten",
    u"eleven", u"twelve", u"thirteen", u"fourteen", u"fifteen", u"sixteen", u"seventeen",
    u"eighteen", u"nineteen", u"twenty", u"thirty", u"forty", u"fifty", u"sixty", u"seventy",
    u"eighty", u"ninety", u"hundred",
    u"first", u"second", u"third", u"fourth", u"fifth", u"sixth", u"seventh", u"eighth", u"ninth",
    u"tenth", u"eleventh", u"twelfth", u"thirteenth", u"fourteenth", u"fifteenth", u"sixteenth",
    u"seventeenth", u"eighteenth", u"nineteenth", u"twentieth", u"last", u"final"};

bool isOneOf(QStringView word, std::span<const QStringView> words) {
  return std::ranges::find(words, word) != words.end();
}

bool isDash(QChar character) {
  return character == u'-' || character == u'\u2013' || character == u'\u2014' || character == u'\u2212';
}

bool isRussianOrdinal(QStringView word) {
  return std::ranges::any_of(kOrdinalStems, [word](QStringView stem) {
    return word.startsWith(stem) && isOneOf(word.sliced(stem.size()), kOrdinalEndings);
  });
}

/// A Roman numeral as books number chapters, up to 3999: "IV", "xii". The Cyrillic
/// Х and І that typists put for X and I count as well.
bool isRomanNumeral(QStringView word) {
  static const QRegularExpression numeral(u"^M{0,3}(CM|CD|D?C{0,3})(XC|XL|L?X{0,3})(IX|IV|V?I{0,3})$"_s);
  if (word.isEmpty() || word.size() > 12) {
    return false;
  }
  QString latin = word.toString().toUpper();
  latin.replace(u'Х', u'X').replace(u'І', u'I');
  return numeral.match(latin).hasMatch();
}

/// A number word, or words joined by hyphens ("twenty-one").
bool isNumberWord(QStringView word) {
  if (isOneOf(word, kNumberWords) || isRussianOrdinal(word)) {
    return true;
  }
  if (!word.contains(u'-')) {
    return false;
  }
  const auto parts = word.split(u'-');
  return std::ranges::all_of(parts, [](QStringView part) { return isOneOf(part, kNumberWords); });
}

bool isNumber(QStringView word) {
  const bool digits = !word.isEmpty() && word.size() <= 4 && std::ranges::all_of(word, [](QChar c) { return c.isDigit(); });
  return digits || isRomanNumeral(word) || isNumberWord(word);
}

QStringView skipSpaces(QStringView text) {
  qsizetype at = 0;
  while (at < text.size() && text[at].isSpace()) {
    ++at;
  }
  return text.sliced(at);
}

/// The word at the start of text: letters, digits and hyphens.
QStringView leadingWord(QStringView text) {
  qsizetype end = 0;
  while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'-')) {
    ++end;
  }
  return text.first(end);
}

/// What may follow a heading's number or word on its line: nothing, or a full stop,
/// colon, dash or quotation mark with the heading's title.
bool isHeadingRest(QStringView rest) {
  if (rest.isEmpty()) {
    return true;
  }
  const QChar first = rest.front();
  return first == u'.' || first == u':' || isDash(first) || first == u'«' || first == u'"';
}

/// True when only punctuation and spaces follow the number: the title, if any, is
/// on the next line.
bool isBareRest(QStringView rest) {
  return std::ranges::all_of(rest, [](QChar c) { return c.isSpace() || c == u'.' || c == u':'; });
}

/// The rest of lower after a keyword of words, when the keyword is a whole word there.
std::optional<QStringView> afterKeyword(QStringView lower, std::span<const QStringView> words) {
  for (const QStringView word : words) {
    if (!lower.startsWith(word)) {
      continue;
    }
    const QStringView rest = lower.sliced(word.size());
    if (rest.isEmpty() || !rest.front().isLetterOrNumber()) {
      return rest;
    }
  }
  return std::nullopt;
}

/// The rest after the number that follows a keyword ("вторая" in "часть вторая",
/// "двадцать первая" and "the first" too); nothing when no number follows.
std::optional<QStringView> afterNumber(QStringView rest) {
  rest = skipSpaces(rest);
  QStringView word = leadingWord(rest);
  // "Book the First", "Chapter the Last".
  if (word == u"the") {
    rest = skipSpaces(rest.sliced(word.size()));
    word = leadingWord(rest);
  }
  if (!isNumber(word)) {
    return std::nullopt;
  }
  for (;;) {
    rest = rest.sliced(word.size());
    const QStringView next = skipSpaces(rest);
    word = leadingWord(next);
    if (word.isEmpty() || !isNumberWord(word)) {
      return skipSpaces(rest);
    }
    rest = next;
  }
}

struct KeywordMatch {
  HeadingLevel level;
  bool takesTitleLine;
};

/// A heading recognised by its words alone: a part or a chapter with its number, a
/// word such as "Пролог", a Roman numeral alone.
std::optional<KeywordMatch> matchKeywordHeading(QStringView text) {
  if (text.size() > kLongestHeading || !text.front().isLetterOrNumber()) {
    return std::nullopt;
  }
  const QString lower = text.toString().toLower();
  for (const auto& [words, level] : {std::pair{std::span<const QStringView>(kPartWords), HeadingLevel::Part},
                                     std::pair{std::span<const QStringView>(kChapterWords), HeadingLevel::Chapter}}) {
    if (const auto rest = afterKeyword(lower, words)) {
      const auto afterItsNumber = afterNumber(*rest);
      if (afterItsNumber && isHeadingRest(*afterItsNumber)) {
        return KeywordMatch{level, isBareRest(*afterItsNumber)};
      }
      return std::nullopt;
    }
  }
  if (const auto rest = afterKeyword(lower, kStandaloneWords)) {
    const QStringView afterWord = skipSpaces(*rest);
    if (isHeadingRest(afterWord)) {
      return KeywordMatch{HeadingLevel::Chapter, isBareRest(afterWord)};
    }
    return std::nullopt;
  }
  QStringView numeral = text;
  if (numeral.endsWith(u'.')) {
    numeral.chop(1);
  }
  if (numeral.size() > 0 && numeral.front().isUpper() && isRomanNumeral(numeral)) {
    return KeywordMatch{HeadingLevel::Chapter, true};
  }
  return std::nullopt;
}

/// A line with letters and no small letter.
bool isInCapitals(QStringView text) {
  int letters = 0;
  for (const QChar c : text) {
    if (c.isLower()) {
      return false;
    }
    letters += c.isLetter() ? 1 : 0;
  }
  return letters >= 2;
}

/// A line that ends as a heading may, not as a phrase that runs on.
bool endsAsTitle(QStringView text) {
  const QChar last = text.back();
  return last != u',' && last != u';' && last != u'.' && last != u':' && !isDash(last);
}

bool mayBeCapitalsHeading(QStringView text) {
  return text.size() <= kLongestCapitalsHeading && isInCapitals(text) && endsAsTitle(text);
}

bool mayBeTitleLine(QStringView text) {
  return text.size() <= kLongestTitleLine && text.front().isLetterOrNumber() && endsAsTitle(text);
}

/// The title as compared with the entries of a table of contents: case-blind, ё as е,
/// spaces tidied, without a page number after dots or a gap, and without a full stop.
QString comparisonKey(QStringView title) {
  qsizetype end = title.size();
  qsizetype digits = end;
  while (digits > 0 && title[digits - 1].isDigit()) {
    --digits;
  }
  if (digits < end) {
    qsizetype leader = digits;
    while (leader > 0 && (title[leader - 1] == u'.' || title[leader - 1] == u'…' || title[leader - 1] == u'_' ||
                          title[leader - 1].isSpace())) {
      --leader;
    }
    const QStringView gap = title.sliced(leader, digits - leader);
    if (gap.contains(u"..") || gap.contains(u'…') || gap.contains(u'_') || gap.contains(u"  ") || gap.contains(u'\t')) {
      end = leader;
    }
  }
  while (end > 0 && (title[end - 1] == u'.' || title[end - 1].isSpace())) {
    --end;
  }
  return title.first(end).toString().simplified().toCaseFolded().replace(u'ё', u'е');
}

} // namespace

void HeadingFinder::feedLine(QStringView line) {
  const int number = m_nextLine++;
  const QStringView text = line.trimmed();
  if (text.isEmpty()) {
    confirmWaiting();
    if (m_titleLineMayFollow && ++m_blanksSinceHeading > 1) {
      m_titleLineMayFollow = false;
    }
    m_previous = Previous::Blank;
    return;
  }
  if (m_waiting.kind != Waiting::Kind::None) {
    // Text right after it: the line that waited goes on a paragraph or a stanza.
    m_waiting = {};
    m_previous = Previous::Prose;
  }
  // Most lines go on a paragraph and are no heading.
  if (m_previous == Previous::Prose || isDash(text.front())) {
    noteProse();
    return;
  }
  if (const auto match = matchKeywordHeading(text)) {
    addHeading(number, text, match->level, match->takesTitleLine);
    return;
  }
  const bool titleLine = m_titleLineMayFollow && mayBeTitleLine(text) &&
                         (m_blanksSinceHeading == 0 || mayBeCapitalsHeading(text));
  m_titleLineMayFollow = false;
  if (titleLine) {
    m_waiting = {Waiting::Kind::TitleLine, number, text.toString()};
    return;
  }
  if (mayBeCapitalsHeading(text)) {
    m_waiting = {Waiting::Kind::CapitalsHeading, number, text.toString()};
    return;
  }
  noteProse();
}

void HeadingFinder::finish() {
  confirmWaiting();
  m_titleLineMayFollow = false;
}

void HeadingFinder::addHeading(int line, QStringView text, HeadingLevel level, bool takesTitleLine) {
  Candidate found;
  found.heading = {line, text.toString().simplified(), level};
  found.key = comparisonKey(found.heading.title);
  m_found.push_back(std::move(found));
  m_previous = Previous::Heading;
  m_titleLineMayFollow = takesTitleLine;
  m_blanksSinceHeading = 0;
}

void HeadingFinder::confirmWaiting() {
  const Waiting waiting = std::exchange(m_waiting, {});
  switch (waiting.kind) {
  case Waiting::Kind::None:
    return;
  case Waiting::Kind::CapitalsHeading:
    addHeading(waiting.line, waiting.text, HeadingLevel::Chapter, false);
    return;
  case Waiting::Kind::TitleLine: {
    Heading& heading = m_found.back().heading;
    const bool endsWithStop = heading.title.endsWith(u'.') || heading.title.endsWith(u':');
    heading.title += (endsWithStop ? u" "_s : u". "_s) + waiting.text.simplified();
    m_found.back().key = comparisonKey(heading.title);
    return;
  }
  }
}

void HeadingFinder::noteProse() {
  m_previous = Previous::Prose;
  m_titleLineMayFollow = false;
  if (!m_found.empty()) {
    m_found.back().proseAfter = true;
  }
}

std::vector<Heading> HeadingFinder::headings() const {
  // A table of contents is a run of headings with no prose between them. An entry
  // of one is a heading with no prose after it whose title a heading with prose
  // after it repeats; a run with two such entries or more lists the book, and those
  // entries go. A part heading right above its first chapter is one such heading
  // at most, and stays.
  QHash<QString, int> titlesWithProse;
  for (const Candidate& candidate : m_found) {
    if (candidate.proseAfter) {
      ++titlesWithProse[candidate.key];
    }
  }
  const auto isListedEntry = [&titlesWithProse](const Candidate& candidate) {
    return !candidate.proseAfter && titlesWithProse.contains(candidate.key);
  };
  std::vector<Heading> result;
  result.reserve(m_found.size());
  for (std::size_t runStart = 0; runStart < m_found.size();) {
    std::size_t runEnd = runStart;
    while (runEnd + 1 < m_found.size() && !m_found[runEnd].proseAfter) {
      ++runEnd;
    }
    const auto run = std::span(m_found).subspan(runStart, runEnd - runStart + 1);
    const bool listsTheBook = std::ranges::count_if(run, isListedEntry) >= 2;
    for (const Candidate& candidate : run) {
      if (!listsTheBook || !isListedEntry(candidate)) {
        result.push_back(candidate.heading);
      }
    }
    runStart = runEnd + 1;
  }
  return result;
}

std::vector<Heading> findHeadings(const std::vector<QString>& lines) {
  HeadingFinder finder;
  for (const QString& line : lines) {
    finder.feedLine(line);
  }
  finder.finish();
  return finder.headings();
}

} // namespace scrivlet
