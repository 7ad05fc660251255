/*
 * Builds the font, colours and palettes that windows, panels and fields share, and sets up and
 * places dialogs. The night colours are fixed values that the panel and field painters write into
 * a widget's own palette, while day colours come from the caller, the application or the parent.
 * No state is kept, so a change of lighting needs the painters called again.
 */
#include "platform/window_look.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QDialog>
#include <QScreen>
#include <QWidget>

namespace scrivlet {

QFont msSansSerif(int pixelSize) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(pixelSize);
  return font;
}

void paintBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

QColor nightTextColour() {
  return {214, 212, 200};
}

QColor nightBackgroundColour() {
  return {30, 31, 34};
}

QColor nightPanelColour() {
  return {44, 50, 54};
}

QColor nightButtonColour() {
  return {66, 74, 80};
}

QColor nightStripColour() {
  return {18, 44, 44};
}

void paintPanel(QWidget* panel, const QColor& dayColour, Lighting lighting) {
  paintBackground(panel, lighting == Lighting::Night ? nightPanelColour() : dayColour);
  // Read after paintBackground, so this copy already holds the new Window colour; a copy taken
  // earlier would put the old background back.
  QPalette palette = panel->palette();
  palette.setColor(QPalette::WindowText, lighting == Lighting::Night ? nightTextColour()
                                                                     : QApplication::palette().color(QPalette::WindowText));
  panel->setPalette(palette);
}

void paintField(QWidget* field, Lighting lighting) {
  if (lighting == Lighting::Day) {
    // An empty palette sets no colour: the field takes its parent's again.
    field->setPalette(QPalette());
    return;
  }
  QPalette palette = field->palette();
  palette.setColor(QPalette::Base, nightBackgroundColour());
  palette.setColor(QPalette::Text, nightTextColour());
  palette.setColor(QPalette::Window, nightPanelColour());
  palette.setColor(QPalette::WindowText, nightTextColour());
  field->setPalette(palette);
}

void setUpFixedDialog(QDialog& dialog, const QString& caption, const QSize& clientSize, const QColor& background) {
  dialog.setWindowTitle(caption);
  // Replaces every window flag, and Qt hides a window that is showing when its flags change, so
  // call this before the dialog is shown.
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                        Qt::MSWindowsFixedSizeDialogHint);
  dialog.setModal(true);
  dialog.setFixedSize(clientSize);
  paintBackground(&dialog, background);
}

void centreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) {
    return;
  }
  QRect frame = window.frameGeometry();
  // The available area leaves out the taskbar: in 1920 by 1040 at the origin, a 400 by 300 frame
  // lands at (760, 370).
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

} // namespace scrivlet
