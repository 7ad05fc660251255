// The heading finder over openings of Russian and English plain-text books, and over
// lines that look like headings and are not: dialogue, a numbered list inside a
// paragraph, a poem, a table of contents at either end of a book.

#include "reading/heading_finder.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace scrivlet {

// Tests the finder in two ways: whole texts are cut into lines and handed to findHeadings in one
// call, and one text is fed line by line to a HeadingFinder, to see what it reports before and
// after finish(). Headings are compared by line, title and level together, so a failure has to
// show all three, and GoogleTest prints them through PrintTo. It finds that function by
// argument-dependent lookup, which is why PrintTo stands in the namespace of Heading and not in
// the unnamed one below.
void PrintTo(const Heading& heading, std::ostream* out) {
  *out << "{" << heading.line << ", \"" << heading.title.toStdString() << "\", "
       << (heading.level == HeadingLevel::Part ? "Part" : "Chapter") << "}";
}

namespace {

using namespace Qt::StringLiterals;

constexpr HeadingLevel kPart = HeadingLevel::Part;
constexpr HeadingLevel kChapter = HeadingLevel::Chapter;

// split keeps empty parts by default, so a blank line becomes an empty string and the index in the
// result is the zero-based line number in the text. Dropping the empty parts would shift the
// expected lines and hide the blank lines that set headings apart from paragraphs.
std::vector<QString> linesOf(const QString& text) {
  std::vector<QString> lines;
  for (const QString& line : text.split(u'\n')) {
    lines.push_back(line);
  }
  return lines;
}

// One text with the headings it must give, in the order they occur. An empty expected list means
// that nothing in the text may be taken for a heading.
struct Fragment {
  const char* name;
  QString text;
  std::vector<Heading> expected;
};

TEST(HeadingFinderTest, FindsTheHeadingsOfBookOpeningsAndNothingElse) {
  const Fragment fragments[] = {
      {"a Russian novel: prologue, part, chapters with titles, a scene break, epilogue",
       u"Пролог\n"
       "\n"
       "Ночь была тёмной, и ветер гнал тучи над городом.\n"
       "Никто не спал.\n"
       "\n"
       "ЧАСТЬ ПЕРВАЯ\n"
       "\n"
       "Глава 1. Приезд\n"
       "\n"
       "Поезд пришёл с опозданием.\n"
       "\n"
       "Глава XII\n"
       "Письмо\n"
       "\n"
       "Письмо лежало на столе.\n"
       "\n"
       "* * *\n"
       "\n"
       "Утром он уехал.\n"
       "\n"
       "   Эпилог\n"
       "\n"
       "Прошло десять лет."_s,
       {{0, u"Пролог"_s, kChapter},
        {5, u"ЧАСТЬ ПЕРВАЯ"_s, kPart},
        {7, u"Глава 1. Приезд"_s, kChapter},
        {11, u"Глава XII. Письмо"_s, kChapter},
        {20, u"Эпилог"_s, kChapter}}},
      {"a Russian book of one-line paragraphs: capital headings, their titles, number words",
       u"ГЛАВА ПЕРВАЯ\n"
       "\n"
       "В ЛЕСУ\n"
       "\n"
       "    Лес стоял тихий.\n"
       "    Птицы молчали.\n"
       "\n"
       "глава вторая\n"
       "    Ночью пошёл дождь.\n"
       "    Утром всё было мокрым.\n"
       "\n"
       "Книга 2\n"
       "\n"
       "Глава двадцать первая: Возвращение\n"
       "    Он вернулся.\n"
       "\n"
       "ГЛАВА ЧЕТВЁРТАЯ  —  ДОМА\n"
       "    Дома было тепло."_s,
       {{0, u"ГЛАВА ПЕРВАЯ. В ЛЕСУ"_s, kChapter},
        {7, u"глава вторая"_s, kChapter},
        {11, u"Книга 2"_s, kPart},
        {13, u"Глава двадцать первая: Возвращение"_s, kChapter},
        {16, u"ГЛАВА ЧЕТВЁРТАЯ — ДОМА"_s, kChapter}}},
      {"an English novel: part, chapters in words and digits, a Roman numeral alone, capitals",
       u"PART ONE\n"
       "\n"
       "CHAPTER 1\n"
       "\n"
       "It was a bright cold day in April, and the clocks\n"
       "were striking thirteen.\n"
       "\n"
       "Chapter Twenty-One: The Letter\n"
       "\n"
       "The letter came at noon.\n"
       "\n"
       "IV.\n"
       "\n"
       "Nobody answered.\n"
       "\n"
       "Book the Last\n"
       "\n"
       "It ended.\n"
       "\n"
       "THE END"_s,
       {{0, u"PART ONE"_s, kPart},
        {2, u"CHAPTER 1"_s, kChapter},
        {7, u"Chapter Twenty-One: The Letter"_s, kChapter},
        {11, u"IV."_s, kChapter},
        {15, u"Book the Last"_s, kPart},
        {19, u"THE END"_s, kChapter}}},
      {"a table of contents at the start: its entries go, the book's headings stay",
       u"Содержание\n"
       "\n"
       "Глава 1. Начало ........ 3\n"
       "Глава 2. Дорога ........ 9\n"
       "Глава 3. Конец ........ 15\n"
       "\n"
       "Глава 1. Начало\n"
       "\n"
       "Было утро.\n"
       "\n"
       "Глава 2. Дорога\n"
       "\n"
       "Шли долго.\n"
       "\n"
       "ГЛАВА 3\n"
       "Конец\n"
       "\n"
       "Пришли."_s,
       {{0, u"Содержание"_s, kChapter},
        {6, u"Глава 1. Начало"_s, kChapter},
        {10, u"Глава 2. Дорога"_s, kChapter},
        {14, u"ГЛАВА 3. Конец"_s, kChapter}}},
      {"a table of contents at the end, and English contents with page numbers",
       u"Chapter 1\n"
       "\n"
       "Rain.\n"
       "\n"
       "Chapter 2\n"
       "\n"
       "More rain.\n"
       "\n"
       "Contents\n"
       "Chapter 1    1\n"
       "Chapter 2    7"_s,
       {{0, u"Chapter 1"_s, kChapter}, {4, u"Chapter 2"_s, kChapter}, {8, u"Contents"_s, kChapter}}},
      {"numbering that starts again in each part: the repeated headings are the book's own",
       u"Часть первая\n"
       "\n"
       "Глава 1\n"
       "\n"
       "Текст.\n"
       "\n"
       "Часть вторая\n"
       "\n"
       "Глава 1\n"
       "\n"
       "Текст."_s,
       {{0, u"Часть первая"_s, kPart},
        {2, u"Глава 1"_s, kChapter},
        {6, u"Часть вторая"_s, kPart},
        {8, u"Глава 1"_s, kChapter}}},
      {"false friends: dialogue, a numbered list in a paragraph, a poem, prose that starts with a keyword",
       u"— Глава 1 была скучной, — сказал он.\n"
       "— А вторая?\n"
       "\n"
       "Список покупок был короткий:\n"
       "1. Купить хлеба\n"
       "2. Купить молока\n"
       "и больше ничего.\n"
       "\n"
       "Глава 1 была скучной, а вторая ещё хуже.\n"
       "\n"
       "ТИХО В ЛЕСУ\n"
       "Не шелохнётся лист,\n"
       "ТОЛЬКО ВЕТЕР\n"
       "Поёт свой свист.\n"
       "\n"
       "Я ПОМНЮ ВСЁ,\n"
       "И ВСЁ ПРОЙДЁТ\n"
       "\n"
       "Глава семьи молчит\n"
       "И смотрит в окно.\n"
       "\n"
       "Part of the problem was the rain.\n"
       "\n"
       "I said nothing.\n"
       "\n"
       "* * *\n"
       "\n"
       "Часть вещей пропала.\n"
       "- Chapter 3, - she said."_s,
       {}},
  };
  for (const Fragment& fragment : fragments) {
    // Compares the whole lists, so a missing, extra or misplaced heading fails as well as a wrong
    // title. EXPECT lets the remaining fragments run, and the name tells which one failed.
    EXPECT_EQ(findHeadings(linesOf(fragment.text)), fragment.expected) << fragment.name;
  }
}

TEST(HeadingFinderTest, LinesFedOneAtATimeGiveTheHeadingsOfTheWholeText) {
  // A capitals line waits for the line after it; the end of the text counts as a
  // blank line.
  HeadingFinder finder;
  for (const QString& line : linesOf(u"Глава 1\n\nТекст.\n\nВ КОНЦЕ"_s)) {
    finder.feedLine(line);
  }
  // Blank lines count too, and so does the last line, although it is still undecided: three lines
  // with text and two blank ones make 5.
  EXPECT_EQ(finder.linesFed(), 5);
  // В КОНЦЕ has been fed but is not reported yet, because no line has followed it.
  EXPECT_EQ(finder.headings(), (std::vector<Heading>{{0, u"Глава 1"_s, kChapter}}));
  // Without this call a capitals line at the very end of a book would be lost.
  finder.finish();
  // The late heading keeps its own line number, 4, and comes after the one already found.
  EXPECT_EQ(finder.headings(), (std::vector<Heading>{{0, u"Глава 1"_s, kChapter}, {4, u"В КОНЦЕ"_s, kChapter}}));
}

} // namespace
} // namespace scrivlet
