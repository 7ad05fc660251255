#pragma once

// Small pieces of look shared by the program's windows.

#include <QFont>

class QColor;
class QDialog;
class QSize;
class QString;
class QWidget;

namespace scrivlet {

/// How the main window's text, panels and strips are coloured: in their own colours,
/// or in the dark ones of night mode.
enum class Lighting { Day, Night };

/// The colours of night mode: light text on the text area's dark background, and
/// darker panels, buttons and strips around it.
QColor nightTextColour();
QColor nightBackgroundColour();
QColor nightPanelColour();
QColor nightButtonColour();
QColor nightStripColour();

/// Fills a panel with its day colour or the night panel colour; by night its labels
/// (whatever does not set a text colour of its own) show the night text colour.
void paintPanel(QWidget* panel, const QColor& dayColour, Lighting lighting);

/// Gives a field or a list (anything that shows text on the Base colour) the night
/// text and background, or its own colours again by day.
void paintField(QWidget* field, Lighting lighting);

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
