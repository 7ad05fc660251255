#pragma once

// The font dialog of the program: Qt's font chooser with a colour button beside it,
// since a font here is name, size, styles and colour together and QFontDialog has
// no colour of its own.

#include "platform/dialogs.h"

#include <QDialog>

class QFontDialog;
class QPushButton;

namespace scrivlet {

class FontColourDialog : public QDialog {
  Q_OBJECT
public:
  FontColourDialog(const FontChoice& current, QWidget* parent = nullptr);

  /// The font as the dialog shows it now.
  FontChoice choice() const;

  /// Gives the font a colour, as the colour button does.
  void setColour(ColourNumber colour);

private:
  void chooseColour();
  void showColour();

  QFontDialog* m_fonts = nullptr;
  QPushButton* m_colourButton = nullptr;
  ColourNumber m_colour = kBlack;
};

/// The point sizes the dialog's size field takes: Qt's font chooser accepts any
/// whole size from 1 to 512, beyond the list of sizes it offers.
inline constexpr int kSmallestFontSize = 1;
inline constexpr int kLargestFontSize = 512;

/// The QFont of a font choice (a size of 0 keeps the default size).
QFont qFontFromChoice(const FontChoice& choice);

} // namespace scrivlet
