#include "reading/appearance.h"

#include "platform/busy_cursor.h"
#include "platform/font_style.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "platform/text_view.h"
#include "stores/settings_store.h"

#include <QApplication>
#include <QWidget>

#include <optional>

namespace scrivlet {

namespace {

/// The stored read-only value counts modulo 256: only its lowest byte says whether
/// the text is read-only.
bool isReadOnlyValue(int value) {
  return (static_cast<unsigned>(value) & 0xFFU) != 0;
}

} // namespace

Appearance::Appearance(TextView& textArea, SettingsStore& settings, QWidget& dialogParent, QObject* parent)
    : QObject(parent), m_textArea(textArea), m_settings(settings), m_dialogParent(dialogParent),
      m_textColour(textArea.textColour()), m_backgroundColour(textArea.backgroundColour()) {
}

void Appearance::chooseFont() {
  const std::optional<FontChoice> chosen = dialogHost().askFont(&m_dialogParent, currentFont());
  if (!chosen) {
    return;
  }
  // In this order. A write that fails stops the command here, so the text area
  // never shows a font the settings file does not hold.
  m_settings.writeFontSize(chosen->pointSize);
  m_settings.writeFontColour(chosen->colour);
  m_settings.writeFontStyleCode(styleCodeOf(chosen->styles));
  m_settings.writeFontName(cp1251FromQString(chosen->name));
  applyFont(*chosen);
}

void Appearance::chooseBackgroundColour() {
  const std::optional<ColourNumber> chosen = dialogHost().askColour(&m_dialogParent, currentBackground());
  if (!chosen) {
    return;
  }
  // A failed write stops the command before the colour changes.
  m_settings.writeBackgroundColour(*chosen);
  applyBackground(*chosen);
}

void Appearance::toggleWordWrap() {
  // The busy cursor shows until the command returns.
  const BusyCursor busy;
  // The scroll-bar style alone carries the wrap state; text and modified flag
  // stay as they are.
  if (m_textArea.scrollBars() == ScrollBars::Both) {
    m_textArea.setScrollBars(ScrollBars::Vertical);
    emit wordWrapChanged(true);
    return;
  }
  m_textArea.setScrollBars(ScrollBars::Both);
  emit wordWrapChanged(false);
}

void Appearance::toggleNightMode() {
  const bool night = !isNightMode();
  // A failed write stops the command before anything changes.
  m_settings.writeNightMode(night);
  setLighting(night ? Lighting::Night : Lighting::Day);
}

void Appearance::restoreNightMode(int storedValue) {
  setLighting(storedValue == 1 ? Lighting::Night : Lighting::Day);
}

void Appearance::setLighting(Lighting lighting) {
  m_lighting = lighting;
  showColours();
  emit lightingChanged(lighting);
}

void Appearance::showColours() {
  if (isNightMode()) {
    m_textArea.setTextColour(nightTextColour());
    m_textArea.setBackgroundColour(nightBackgroundColour());
    return;
  }
  m_textArea.setTextColour(m_textColour);
  m_textArea.setBackgroundColour(m_backgroundColour);
}

void Appearance::selectAllText() {
  m_textArea.widget().setFocus();
  m_textArea.selectAll();
}

void Appearance::toggleEditing() {
  setReadOnly(!m_textArea.isReadOnlyMode());
}

void Appearance::restoreReadOnly(int storedValue) {
  m_readOnlyAtStart = isReadOnlyValue(storedValue);
  setReadOnly(m_readOnlyAtStart);
}

bool Appearance::isReadOnly() const {
  return m_textArea.isReadOnlyMode();
}

bool Appearance::isReadOnlyChangedSinceStart() const {
  return isReadOnly() != m_readOnlyAtStart;
}

void Appearance::applyFont(const FontChoice& choice) {
  QFont font = m_textArea.textFont();
  font.setBold(choice.styles.bold);
  font.setItalic(choice.styles.italic);
  font.setUnderline(choice.styles.underline);
  font.setStrikeOut(choice.styles.strikeOut);
  if (choice.pointSize > 0) {
    font.setPointSize(choice.pointSize);
  } else {
    font.setPointSizeF(QApplication::font().pointSizeF());
  }
  if (!choice.name.isEmpty()) {
    font.setFamily(choice.name);
  }
  m_textArea.setTextFont(font);
  m_textColour = qColorFromNumber(choice.colour, QApplication::palette().color(QPalette::Text));
  if (!isNightMode()) {
    m_textArea.setTextColour(m_textColour);
  }
}

void Appearance::applyBackground(ColourNumber colour) {
  m_backgroundColour = qColorFromNumber(colour, QApplication::palette().color(QPalette::Base));
  if (!isNightMode()) {
    m_textArea.setBackgroundColour(m_backgroundColour);
  }
}

FontChoice Appearance::currentFont() const {
  const QFont font = m_textArea.textFont();
  FontChoice choice;
  choice.name = font.family();
  choice.pointSize = font.pointSize();
  if (choice.pointSize <= 0) {
    // A font given in pixels (the designed one): its size in points on this screen.
    choice.pointSize = qRound(font.pixelSize() * 72.0 / m_textArea.widget().logicalDpiY());
  }
  choice.colour = numberFromQColor(m_textColour);
  choice.styles = FontStyles{font.bold(), font.italic(), font.underline(), font.strikeOut()};
  return choice;
}

ColourNumber Appearance::currentBackground() const {
  return numberFromQColor(m_backgroundColour);
}

void Appearance::setReadOnly(bool readOnly) {
  m_textArea.setReadOnlyMode(readOnly);
  // "Редактировать текст" is marked while the text is editable.
  emit editingChanged(!readOnly);
}

} // namespace scrivlet
