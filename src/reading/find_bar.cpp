/*
 * Searches the text area for the word typed into a strip of field, buttons and note, and reports
 * the outcome there. Typing, the buttons and the keys caught by the event filter lead to
 * searchFrom, which asks the text view for a match and then either shows it or collapses the
 * selection and tints the field. No search position is stored here: a search starts from an end of
 * the text area's current selection. The field's untinted palette is kept beside the lighting and
 * the no-match flag, so that the lighting can change while the tint is showing.
 */
#include "reading/find_bar.h"

#include "platform/guard.h"
#include "platform/panel_button.h"
#include "platform/text_view.h"
#include "platform/window_look.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

const QColor kBarColour(0, 232, 232);
const QColor kButtonColour(0, 255, 255);
/// The field's background while the word is not in the text.
const QColor kNoMatchColour(255, 204, 204);
/// The same by night: a dark red that the light text reads well on.
const QColor kNightNoMatchColour(110, 40, 44);

PanelButton* makeButton(const QString& name, const QString& caption, const QString& hint, QWidget* parent) {
  auto* button = new PanelButton(caption, PressedLook::OuterLowered, parent);
  button->setObjectName(name);
  button->setColour(kButtonColour);
  button->setFont(msSansSerif(13));
  button->setToolTip(hint);
  button->setFixedHeight(20);
  // Measured after setFont, since the width must come from the font the caption is drawn in; a
  // caption 40 pixels wide gives a minimum of 56.
  button->setMinimumWidth(button->fontMetrics().horizontalAdvance(caption) + 16);
  return button;
}

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter.
bool isEnter(const QKeyEvent& key) {
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

FindBar::FindBar(TextView& textArea, QWidget* parent) : QWidget(parent), m_textArea(textArea) {
  setObjectName(u"findBar"_s);
  paintBackground(this, kBarColour);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(4);

  auto* caption = new QLabel(u"Найти:"_s, this);
  caption->setFont(msSansSerif(13));
  m_field = new QLineEdit(this);
  m_field->setObjectName(u"findField"_s);
  m_field->setFont(msSansSerif(13));
  m_field->setFixedWidth(220);
  m_field->installEventFilter(this);
  m_fieldPalette = m_field->palette();
  caption->setBuddy(m_field);

  m_previousButton = makeButton(u"findPreviousButton"_s, u"Назад"_s, u"Предыдущее совпадение - Shift+Enter"_s, this);
  m_nextButton = makeButton(u"findNextButton"_s, u"Далее"_s, u"Следующее совпадение - Enter"_s, this);
  m_note = new QLabel(this);
  m_note->setObjectName(u"findNote"_s);
  m_note->setFont(msSansSerif(13));
  m_closeButton = makeButton(u"findCloseButton"_s, u"Закрыть"_s, u"Закрыть - Esc"_s, this);

  layout->addWidget(caption);
  layout->addWidget(m_field);
  layout->addWidget(m_previousButton);
  layout->addWidget(m_nextButton);
  layout->addWidget(m_note, 1);
  layout->addWidget(m_closeButton);

  // textEdited fires for the reader's own edits only, not for a setText from code.
  connect(m_field, &QLineEdit::textEdited, this, [this] { runGuarded([this] { searchAsTyped(); }); });
  connect(m_previousButton, &PanelButton::clicked, this, [this] { runGuarded([this] { findPrevious(); }); });
  connect(m_nextButton, &PanelButton::clicked, this, [this] { runGuarded([this] { findNext(); }); });
  connect(m_closeButton, &PanelButton::clicked, this, [this] { runGuarded([this] { hideAndReturnToText(); }); });
  // Hidden explicitly, so that showing the parent window does not bring the bar up with it.
  hide();
}

void FindBar::showAndFocus() {
  show();
  m_field->setFocus(Qt::ShortcutFocusReason);
  m_field->selectAll();
}

void FindBar::hideAndReturnToText() {
  hide();
  m_textArea.widget().setFocus(Qt::OtherFocusReason);
}

QString FindBar::note() const {
  return m_note->text();
}

// With a match selected from 10 to 14, this starts at 14 and findPrevious at 10, so neither stops
// at the same match again.
void FindBar::findNext() {
  searchFrom(SearchDirection::Forward, m_textArea.selectionEnd());
}

void FindBar::findPrevious() {
  searchFrom(SearchDirection::Backward, m_textArea.selectionStart());
}

// A change of the word searches again from where the selection starts, so that a
// match that still fits the longer word stays where it is.
void FindBar::searchAsTyped() {
  // Reset before the empty check, so that clearing the field also removes the tint and the note of
  // the last search.
  showNoMatch(false);
  m_note->clear();
  if (m_field->text().isEmpty()) {
    return;
  }
  searchFrom(SearchDirection::Forward, m_textArea.selectionStart());
}

void FindBar::searchFrom(SearchDirection direction, qsizetype from) {
  const CaseBlindNeedle needle(m_field->text());
  if (needle.isEmpty()) {
    return;
  }
  const std::optional<DocumentMatch> match = m_textArea.find(needle, direction, from);
  if (!match) {
    // The caret stays where the selection started, with nothing selected that
    // could be taken for a match.
    m_textArea.collapseSelectionToStart();
    m_note->setText(u"Не найдено"_s);
    showNoMatch(true);
    return;
  }
  m_textArea.showMatch(*match);
  showNoMatch(false);
  if (!match->wrapped) {
    m_note->clear();
    return;
  }
  m_note->setText(direction == SearchDirection::Forward ? u"Поиск продолжен с начала"_s
                                                         : u"Поиск продолжен с конца"_s);
}

void FindBar::setLighting(Lighting lighting) {
  m_lighting = lighting;
  paintPanel(this, kBarColour, lighting);
  const QColor buttonColour = lighting == Lighting::Night ? nightButtonColour() : kButtonColour;
  for (PanelButton* button : {m_previousButton, m_nextButton, m_closeButton}) {
    button->setColour(buttonColour);
  }
  paintField(m_field, lighting);
  // Must come between paintField and showNoMatch: this is the untinted palette of the new
  // lighting. Saved earlier, it would bring the old lighting's colours back at the next match.
  m_fieldPalette = m_field->palette();
  showNoMatch(m_showsNoMatch);
}

void FindBar::showNoMatch(bool noMatch) {
  m_showsNoMatch = noMatch;
  if (!noMatch) {
    m_field->setPalette(m_fieldPalette);
    return;
  }
  // The tint goes on a copy, which leaves m_fieldPalette fit to restore the field.
  QPalette palette = m_fieldPalette;
  palette.setColor(QPalette::Base, m_lighting == Lighting::Night ? kNightNoMatchColour : kNoMatchColour);
  m_field->setPalette(palette);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_field || event->type() != QEvent::KeyPress) {
    return QWidget::eventFilter(watched, event);
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  if (isEnter(*key)) {
    runGuarded([this, key] {
      // A bit test, because Shift with the keypad's Enter carries the keypad modifier too.
      if (key->modifiers() & Qt::ShiftModifier) {
        findPrevious();
        return;
      }
      findNext();
    });
    // True ends the key's handling here, whether or not a match was found.
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    runGuarded([this] { hideAndReturnToText(); });
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace scrivlet
