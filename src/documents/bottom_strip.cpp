/*
 * Lays out a fixed-height row of labels, a progress bar and a dot, and shows or hides them as
 * things change. The file name and the end of a long piece of work arrive as signals of the
 * document, while the rest comes through calls from the window. The percentage and the chapter
 * title are stored first and then joined by one shared update, so they may arrive in either order.
 * A click on the saved-text indicator is caught by an event filter.
 */
#include "documents/bottom_strip.h"

#include "documents/document.h"
#include "platform/document_text.h"
#include "platform/file_names.h"
#include "platform/guard.h"
#include "platform/qt_text.h"
#include "platform/shape.h"
#include "platform/window_look.h"
#include "platform/work_progress.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

// Exactly the tallest child plus the margins: the 15-pixel dot with 1 pixel above and 1 below. A
// taller child needs a larger value here.
constexpr int kStripHeight = 17;
const QColor kStripColour(0, 92, 92);
/// The widest the chapter title may make the place label; a longer one is cut.
constexpr int kChapterTitleWidth = 260;

} // namespace

// The document is kept by reference and read again in showStillBusy, so it must outlive the
// strip's use.
BottomStrip::BottomStrip(const Document& document, QWidget* parent)
    : QWidget(parent), m_document(document) {
  setObjectName(u"BottomStrip"_s);
  setFixedHeight(kStripHeight);
  paintBackground(this, kStripColour);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(3, 1, 4, 1);
  layout->setSpacing(0);

  auto makeLabel = [this](const QString& name, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setFont(msSansSerif(11));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
  };
  m_fileNameLabel = makeLabel(u"fileNameLabel"_s, QString());
  m_encodingLabel = makeLabel(u"encodingLabel"_s, QString());
  m_encodingLabel->hide();
  m_savedIndicator = makeLabel(u"savedIndicator"_s, u"ТЕКСТ СОХРАНЁН"_s);
  m_savedIndicator->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signal, so the strip watches the label's events itself in eventFilter.
  m_savedIndicator->installEventFilter(this);
  m_savedIndicator->hide();
  m_busyNotice = makeLabel(u"busyNotice"_s, QString());
  m_busyNotice->hide();
  m_placeLabel = makeLabel(u"placeLabel"_s, QString());
  m_placeLabel->setToolTip(u"Сколько документа выше верхней строки окна"_s);
  m_placeLabel->hide();

  m_autoScrollDot = new Shape(Qt::red, this);
  m_autoScrollDot->setObjectName(u"autoScrollDot"_s);
  m_autoScrollDot->setFixedSize(15, 15);
  QSizePolicy keepPlace = m_autoScrollDot->sizePolicy();
  // A hidden widget normally gives up its room in a layout. Keeping it here stops the indicator
  // from jumping 15 pixels sideways whenever auto-scroll starts or stops.
  keepPlace.setRetainSizeWhenHidden(true);
  m_autoScrollDot->setSizePolicy(keepPlace);
  m_autoScrollDot->hide();

  // A thin white bar, shown only while a long open or save runs.
  m_progressBar = new QProgressBar(this);
  m_progressBar->setObjectName(u"progressBar"_s);
  m_progressBar->setRange(0, WorkProgress::kScale);
  m_progressBar->setTextVisible(false);
  m_progressBar->setFixedSize(120, 7);
  m_progressBar->setStyleSheet(
      u"QProgressBar { border: 1px solid white; background: transparent; } QProgressBar::chunk { background: white; }"_s);
  m_progressBar->hide();

  // The saved-text indicator's right end stays 43 pixels from the right edge: 4 + 15 + 24.
  layout->addWidget(m_fileNameLabel);
  layout->addSpacing(12);
  layout->addWidget(m_encodingLabel);
  layout->addSpacing(12);
  // Takes up the spare width, which holds the name and encoding at the left and everything after
  // them at the right.
  layout->addStretch(1);
  layout->addWidget(m_placeLabel);
  layout->addSpacing(12);
  layout->addWidget(m_busyNotice);
  layout->addSpacing(8);
  layout->addWidget(m_progressBar);
  layout->addSpacing(8);
  layout->addWidget(m_savedIndicator);
  layout->addSpacing(24);
  layout->addWidget(m_autoScrollDot);

  // The file opened last names the strip; the note of a busy document goes when its
  // work ends.
  connect(&document, &Document::savePathChanged, this,
          [this](const std::string& path) { m_fileNameLabel->setText(qStringFromPath(fileNameOf(path))); });
  connect(&document, &Document::workEnded, m_busyNotice, &QWidget::hide);
}

void BottomStrip::showSaved() {
  m_savedIndicator->show();
}

void BottomStrip::hideSaved() {
  m_savedIndicator->hide();
}

// An idle document must leave the note hidden: only workEnded takes it away, and with no work
// running that signal would not come until some later open or save ended.
void BottomStrip::showStillBusy() {
  const std::optional<DocumentWork> work = m_document.work();
  if (!work) {
    return;
  }
  m_busyNotice->setText(*work == DocumentWork::Opening ? u"Документ ещё открывается"_s : u"Документ ещё сохраняется"_s);
  m_busyNotice->show();
}

void BottomStrip::showEncoding(TextEncoding encoding) {
  m_encodingLabel->setText(encodingCaption(encoding));
  m_encodingLabel->setVisible(encoding != TextEncoding::Windows1251);
}

void BottomStrip::showAutoScrollRunning(bool running) {
  m_autoScrollDot->setVisible(running);
}

// Only the upper end is limited: 130 becomes 100, while -1 stays negative and hides the label.
void BottomStrip::showPlace(int percent) {
  m_placePercent = std::min(percent, 100);
  updatePlaceLabel();
}

// The title is stored even while no place is shown, and appears with the next percentage that is
// not negative.
void BottomStrip::showChapter(const QString& title) {
  m_chapterTitle = title;
  updatePlaceLabel();
}

QString BottomStrip::placeText() const {
  return m_placeLabel->text();
}

void BottomStrip::updatePlaceLabel() {
  if (m_placePercent < 0) {
    m_placeLabel->clear();
    m_placeLabel->hide();
    return;
  }
  QString text = QString::number(m_placePercent) + u'%';
  if (!m_chapterTitle.isEmpty()) {
    // Only the title is shortened, measured in pixels of the label's own font, so the percentage
    // in front of it stays whole: 45 with a long title gives "45% · " and the title's beginning.
    text += u" · "_s + m_placeLabel->fontMetrics().elidedText(m_chapterTitle, Qt::ElideRight, kChapterTitleWidth);
  }
  m_placeLabel->setText(text);
  m_placeLabel->show();
}

void BottomStrip::setLighting(Lighting lighting) {
  paintBackground(this, lighting == Lighting::Night ? nightStripColour() : kStripColour);
}

// The release of any mouse button counts. Returning true keeps that event from the label; all
// other events go on to QWidget.
bool BottomStrip::eventFilter(QObject* watched, QEvent* event) {
  // A click on the saved-text indicator hides it.
  if (watched == m_savedIndicator && event->type() == QEvent::MouseButtonRelease) {
    runGuarded([this] { hideSaved(); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace scrivlet
