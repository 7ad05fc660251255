#pragma once

// Finds the headings of a plain-text book: the lines a reader would list in its
// contents. No widgets; the lines come in one at a time, so that a caller can feed a
// document of any size in slices between events and ask for the headings so far.
//
// What counts as a heading, the line taken without the spaces around it:
// - a part: "Часть", "Книга", "Том", "Part", "Book" or "Volume" and a number (digits,
//   a Roman numeral or a number word: "Часть вторая", "PART ONE", "Книга 1");
// - a chapter: "Глава" or "Chapter" and a number ("Глава XII. Название", "ГЛАВА
//   ПЕРВАЯ", "Chapter 3"); a word that names a part of a book on a line of its own
//   ("Пролог", "Эпилог", "Предисловие", "Prologue", "Contents", ...); a Roman numeral
//   alone; a short line in capitals between blank lines.
// A keyword heading may go on after a full stop, a colon or a dash with its title;
// anything else after the number ("Глава 1 была скучной") is prose. A heading with
// nothing after its number or word takes its title from the line below when a blank
// line follows that one ("Глава XII" over "Письмо" gives "Глава XII. Письмо"), or
// from a line in capitals after one blank line. The keywords are matched case-blind,
// Cyrillic included.
//
// What does not count: a line that starts with a dash (dialogue); a line that goes
// on a paragraph (a heading follows a blank line, the start of the text or another
// heading); a line in capitals with text right after it (a line of a poem). A scene
// break ("* * *") is no heading: it is left out. A table of contents repeats the
// headings of the book, entries one after another with no prose between; its
// entries that a heading of the book repeats are dropped, and the book's own
// headings stay.

#include <QString>
#include <QStringView>

#include <vector>

namespace scrivlet {

/// How high a heading stands: a part holds chapters.
enum class HeadingLevel { Part = 0, Chapter = 1 };

struct Heading {
  int line = 0;  ///< from 0
  QString title; ///< the heading's line (and its title's line, when it has one), spaces tidied
  HeadingLevel level = HeadingLevel::Chapter;

  friend bool operator==(const Heading&, const Heading&) = default;
};

/// Finds headings in lines fed in order, from the first line of a text.
class HeadingFinder {
public:
  /// Takes the next line of the text, without its line end.
  void feedLine(QStringView line);
  /// Says that the text ends: a heading that waited for the line after it counts.
  void finish();
  /// The number of lines fed so far.
  int linesFed() const { return m_nextLine; }

  /// The headings of the lines fed so far, in order, a table of contents dropped.
  /// Before finish(), a heading that waits for the line after it is not among them.
  std::vector<Heading> headings() const;

private:
  /// A heading found, with what the table-of-contents rule needs to know of it.
  struct Candidate {
    Heading heading;
    QString key;            ///< the title as compared with other headings
    bool proseAfter = false; ///< some prose follows it before the next heading
  };

  /// What the line before the current one was.
  enum class Previous { Start, Blank, Heading, Prose };

  /// A line that becomes a heading, or a heading's title line, only if a blank line
  /// (or the end) follows it.
  struct Waiting {
    enum class Kind { None, CapitalsHeading, TitleLine } kind = Kind::None;
    int line = 0;
    QString text;
  };

  void addHeading(int line, QStringView text, HeadingLevel level, bool takesTitleLine);
  void confirmWaiting();
  void noteProse();

  std::vector<Candidate> m_found;
  Waiting m_waiting;
  Previous m_previous = Previous::Start;
  int m_nextLine = 0;
  /// The last heading found may take its title from the next line, or from the line
  /// after one blank line when that one is in capitals.
  bool m_titleLineMayFollow = false;
  int m_blanksSinceHeading = 0;
};

/// The headings of a whole text given as lines.
std::vector<Heading> findHeadings(const std::vector<QString>& lines);

} // namespace scrivlet
