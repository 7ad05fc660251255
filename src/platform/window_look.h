#pragma once

// Small pieces of look shared by the program's windows.

#include <QFont>

class QColor;
class QDialog;
class QSize;
class QString;
class QWidget;

namespace scrivlet {

/// "MS Sans Serif" at a height in pixels; the system substitutes the font it has.
QFont msSansSerif(int pixelSize);

/// Fills a widget's background with a colour.
void paintBackground(QWidget* widget, const QColor& colour);

/// Makes a dialog a fixed-size modal window whose frame has only the close box, with
/// its caption and background colour.
void setUpFixedDialog(QDialog& dialog, const QString& caption, const QSize& clientSize, const QColor& background);

/// Puts a top-level window in the middle of its screen (not of its owner).
void centreOnScreen(QWidget& window);

} // namespace scrivlet
