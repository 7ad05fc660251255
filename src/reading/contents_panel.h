#pragma once

// The contents panel (Текст > Оглавление, F9): the headings of the document on
// screen, parts above chapters, each entry indented by its level. A click or Enter
// on an entry puts the caret on its heading and shows the heading at the top of the
// text area. The entry of the current chapter (the last heading at or above the top
// line of the view) is highlighted as the reader goes, and the panel says when the
// current chapter changes.
//
// The headings are looked for a slice of lines at a time between events, so that a
// document of any size leaves the window answering: as a document is opened, its
// lines are read as they arrive, and after an edit the whole text is read again once
// the typing pauses. The list stays as it was until a new reading is done, except
// while a document is opened, when it fills as the headings are found. The panel
// only moves the caret and the view: the text and its modified flag stay as they are.

#include "platform/window_look.h"
#include "reading/heading_finder.h"

#include <QString>

#include <QWidget>

#include <chrono>
#include <optional>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QTimer;

namespace scrivlet {

class TextView;

class ContentsPanel : public QWidget {
  Q_OBJECT
public:
  /// How long the panel reads lines between two events.
  static constexpr std::chrono::milliseconds kSliceTime{30};
  /// The same while a document is being loaded, which the reader waits for first.
  static constexpr std::chrono::milliseconds kSliceTimeWhileLoading{10};
  /// How long the typing must pause before an edited text is read again.
  static constexpr std::chrono::milliseconds kEditPause{400};

  /// The panel over the text area, which it reads from its current text on.
  ContentsPanel(TextView& textArea, QWidget* parent);

  /// The headings listed, in order.
  const std::vector<Heading>& headings() const { return m_headings; }
  /// True while the text is being read for its headings.
  bool isReading() const { return m_finder.has_value(); }
  /// The title of the current chapter; empty above the first heading.
  QString currentChapter() const;

  /// Puts the caret on the heading of entry row and shows it at the top of the text
  /// area, which takes the focus. Nothing for a row that is no entry.
  void goToEntry(int row);

  QListWidget* list() const { return m_list; } ///< one entry for each heading

  /// Dark by night, as the other panels.
  void setLighting(Lighting lighting);

signals:
  /// The current chapter changed, as the reader moved or the headings changed; its
  /// title, or empty above the first heading.
  void currentChapterChanged(const QString& title);

private:
  /// Starts reading the text from its first line; the list stays until the reading
  /// is done (or fills as it goes, while the text is being loaded).
  void startReading();
  /// Reads lines for one slice of time, and lists the headings once the text is read.
  void readNextSlice();
  void showHeadings(std::vector<Heading> headings);
  /// Highlights the entry of the chapter at the top of the view.
  void followReader();
  /// The entry of the last heading at or above the top line of the view; -1 when
  /// there is none.
  int chapterAtTop() const;
  /// Highlights entry current (none for -1), and says so when the title changed.
  void showCurrent(int current);

  TextView& m_textArea;
  QListWidget* m_list = nullptr;
  QTimer* m_sliceTimer = nullptr; ///< runs the next slice of the reading
  QTimer* m_editPause = nullptr;  ///< reads the text again once the typing pauses
  std::optional<HeadingFinder> m_finder; ///< the reading in progress
  std::vector<Heading> m_headings;
  int m_current = -1; ///< the entry of the current chapter, -1 above the first heading
  QString m_currentTitle; ///< the current chapter's title as last told
};

} // namespace scrivlet
