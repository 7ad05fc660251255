#pragma once

// Small pieces of look shared by the program's windows.

#include <QFont>

class QColor;
class QWidget;

namespace scrivlet {

/// "MS Sans Serif" at a height in pixels; the system substitutes the font it has.
QFont msSansSerif(int pixelSize);

/// Fills a widget's background with a colour.
void paintBackground(QWidget* widget, const QColor& colour);

/// Puts a top-level window in the middle of its screen (not of its owner).
void centreOnScreen(QWidget& window);

} // namespace scrivlet
