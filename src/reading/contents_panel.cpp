#include "reading/contents_panel.h"

#include "platform/guard.h"
#include "platform/text_view.h"

#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

constexpr int kPanelWidth = 140;
/// Lines read between two looks at the clock.
constexpr int kLinesBetweenClockReads = 256;
/// The indent of an entry for each level below the highest in the list.
const QString kIndent = u"    "_s;

} // namespace

ContentsPanel::ContentsPanel(TextView& textArea, QWidget* parent) : QWidget(parent), m_textArea(textArea) {
  setObjectName(u"contentsPanel"_s);
  setMinimumWidth(kPanelWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_list = new QListWidget(this);
  m_list->setObjectName(u"contentsList"_s);
  layout->addWidget(m_list);

  m_sliceTimer = new QTimer(this);
  m_sliceTimer->setObjectName(u"contentsSliceTimer"_s);
  m_sliceTimer->setSingleShot(true);
  m_editPause = new QTimer(this);
  m_editPause->setObjectName(u"contentsEditPause"_s);
  m_editPause->setSingleShot(true);
  m_editPause->setInterval(kEditPause);

  connect(m_sliceTimer, &QTimer::timeout, this, [this] { runGuarded([this] { readNextSlice(); }); });
  connect(m_editPause, &QTimer::timeout, this, [this] { runGuarded([this] { startReading(); }); });
  TextViewSignals& changes = m_textArea.changes();
  connect(&changes, &TextViewSignals::loadStarted, this, [this] {
    // The headings of the document being left go at once; the new ones fill in.
    m_editPause->stop();
    showHeadings({});
    startReading();
  });
  connect(&changes, &TextViewSignals::textChanged, this, [this] {
    // The lines of a load are read as they arrive; an edit waits for the typing to pause.
    if (m_textArea.isLoading()) {
      if (isReading() && !m_sliceTimer->isActive()) {
        m_sliceTimer->start(0);
      }
      return;
    }
    m_editPause->start();
  });
  connect(&changes, &TextViewSignals::viewMoved, this, [this] { runGuarded([this] { followReader(); }); });
  connect(m_list, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { runGuarded([this, item] { goToEntry(m_list->row(item)); }); });
  connect(m_list, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { runGuarded([this, item] { goToEntry(m_list->row(item)); }); });

  startReading();
}

QString ContentsPanel::currentChapter() const {
  return m_current >= 0 ? m_headings[static_cast<std::size_t>(m_current)].title : QString();
}

void ContentsPanel::goToEntry(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= m_headings.size()) {
    return;
  }
  const int line = m_headings[static_cast<std::size_t>(row)].line;
  m_textArea.showLineAtTop(line);
  m_textArea.widget().setFocus();
  // Near the end of the text the view cannot bring the heading to its top: the
  // chapter gone to is the current one all the same, until the reader moves.
  showCurrent(m_textArea.topVisibleLine() < line ? row : chapterAtTop());
}

void ContentsPanel::startReading() {
  m_finder.emplace();
  m_sliceTimer->start(0);
}

void ContentsPanel::readNextSlice() {
  if (!m_finder) {
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto sliceTime = m_textArea.isLoading() ? kSliceTimeWhileLoading : kSliceTime;
  int line = m_finder->linesFed();
  bool caughtUp = false;
  do {
    for (int batch = 0; batch < kLinesBetweenClockReads; ++batch) {
      if (!m_textArea.holdsLine(line)) {
        caughtUp = true;
        break;
      }
      m_finder->feedLine(m_textArea.lineText(line));
      ++line;
    }
  } while (!caughtUp && std::chrono::steady_clock::now() - start < sliceTime);
  if (m_textArea.isLoading()) {
    // The list fills as the document comes in. Caught up, the reading looks again
    // after a while: the load may end without another line.
    showHeadings(m_finder->headings());
    m_sliceTimer->start(caughtUp ? kSliceTime : std::chrono::milliseconds{0});
    return;
  }
  if (!caughtUp) {
    m_sliceTimer->start(0);
    return;
  }
  m_finder->finish();
  std::vector<Heading> found = m_finder->headings();
  m_finder.reset();
  showHeadings(std::move(found));
}

void ContentsPanel::showHeadings(std::vector<Heading> headings) {
  if (headings == m_headings) {
    return;
  }
  m_headings = std::move(headings);
  m_list->clear();
  const auto highest = std::ranges::min_element(m_headings, {}, &Heading::level);
  const int highestLevel = highest != m_headings.end() ? static_cast<int>(highest->level) : 0;
  for (const Heading& heading : m_headings) {
    auto* item = new QListWidgetItem(kIndent.repeated(static_cast<int>(heading.level) - highestLevel) + heading.title);
    item->setToolTip(heading.title);
    m_list->addItem(item);
  }
  m_current = -1;
  followReader();
}

void ContentsPanel::followReader() {
  showCurrent(chapterAtTop());
}

int ContentsPanel::chapterAtTop() const {
  const auto after = std::ranges::upper_bound(m_headings, m_textArea.topVisibleLine(), {}, &Heading::line);
  return static_cast<int>(after - m_headings.begin()) - 1;
}

void ContentsPanel::showCurrent(int current) {
  if (current != m_current) {
    m_current = current;
    if (current >= 0) {
      m_list->setCurrentRow(current);
      m_list->scrollToItem(m_list->item(current));
    } else {
      m_list->setCurrentRow(-1);
    }
  }
  const QString title = currentChapter();
  if (title != m_currentTitle) {
    m_currentTitle = title;
    emit currentChapterChanged(title);
  }
}

void ContentsPanel::setLighting(Lighting lighting) {
  // The list fills the panel: it alone takes the night's colours.
  paintField(m_list, lighting);
}

} // namespace scrivlet
