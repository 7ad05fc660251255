#include "platform/font_dialog.h"

#include "platform/qt_colour.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace scrivlet {

using namespace Qt::StringLiterals;

namespace {

constexpr int kSwatchSize = 16;

QColor textColour(ColourNumber colour) {
  return qColorFromNumber(colour, QApplication::palette().color(QPalette::Text));
}

/// The font with the name of the family's face that fits its bold and italic
/// best. Left to itself the chooser looks for a face called "Normal", and where
/// the regular face has another name ("Book", "Regular") it picks whichever face
/// comes first, so a plain font could come back italic after a mere OK.
QFont withMatchingFace(QFont font) {
  const QString family = font.family();
  const int wantedWeight = font.bold() ? QFont::Bold : QFont::Normal;
  QString bestFace;
  int bestDistance = 0;
  for (const QString& face : QFontDatabase::styles(family)) {
    if (QFontDatabase::italic(family, face) != font.italic()) {
      continue;
    }
    const int distance = std::abs(QFontDatabase::weight(family, face) - wantedWeight);
    // Nearest weight first, then the plainest name ("Bold" before "Condensed Bold").
    if (bestFace.isEmpty() || distance < bestDistance ||
        (distance == bestDistance && face.size() < bestFace.size())) {
      bestFace = face;
      bestDistance = distance;
    }
  }
  if (!bestFace.isEmpty()) {
    font.setStyleName(bestFace);
  }
  return font;
}

} // namespace

QFont qFontFromChoice(const FontChoice& choice) {
  QFont font(choice.name);
  if (choice.pointSize > 0) {
    font.setPointSize(choice.pointSize);
  }
  font.setBold(choice.styles.bold);
  font.setItalic(choice.styles.italic);
  font.setUnderline(choice.styles.underline);
  font.setStrikeOut(choice.styles.strikeOut);
  return font;
}

FontColourDialog::FontColourDialog(const FontChoice& current, QWidget* parent)
    : QDialog(parent), m_colour(current.colour) {
  setObjectName(u"FontColourDialog"_s);
  setWindowTitle(u"Шрифт"_s);

  // Qt's font dialog, held as an ordinary child widget without buttons of its own.
  m_fonts = new QFontDialog(this);
  m_fonts->setWindowFlags(Qt::Widget);
  m_fonts->setSizeGripEnabled(false);
  m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  m_fonts->setCurrentFont(withMatchingFace(qFontFromChoice(current)));
  // Still a dialog inside: Esc would close only the chooser, so it closes the
  // whole dialog instead.
  connect(m_fonts, &QDialog::rejected, this, &QDialog::reject);

  m_colourButton = new QPushButton(u"Цвет..."_s, this);
  m_colourButton->setObjectName(u"ColourButton"_s);
  connect(m_colourButton, &QPushButton::clicked, this, &FontColourDialog::chooseColour);
  showColour();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_colourButton);
  bottom->addStretch(1);
  bottom->addWidget(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_fonts, 1);
  layout->addLayout(bottom);
}

FontChoice FontColourDialog::choice() const {
  const QFont font = m_fonts->currentFont();
  FontChoice result;
  result.name = font.family();
  result.pointSize = font.pointSize();
  result.colour = m_colour;
  result.styles = FontStyles{font.bold(), font.italic(), font.underline(), font.strikeOut()};
  return result;
}

void FontColourDialog::setColour(ColourNumber colour) {
  m_colour = colour;
  showColour();
}

void FontColourDialog::chooseColour() {
  const QColor chosen = QColorDialog::getColor(textColour(m_colour), this, QString(),
                                               QColorDialog::DontUseNativeDialog);
  if (!chosen.isValid()) {
    return;
  }
  setColour(numberFromQColor(chosen));
}

void FontColourDialog::showColour() {
  QPixmap swatch(kSwatchSize, kSwatchSize);
  swatch.fill(textColour(m_colour));
  QPainter painter(&swatch);
  painter.setPen(Qt::gray);
  painter.drawRect(0, 0, kSwatchSize - 1, kSwatchSize - 1);
  painter.end();
  m_colourButton->setIcon(QIcon(swatch));
}

} // namespace scrivlet
