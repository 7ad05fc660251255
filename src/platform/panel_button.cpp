/*
 * Draws a caption inside two nested bevels and turns mouse presses and releases into a change of
 * look and a click. The look methods set the two bevel states and ask for a repaint; paintEvent
 * later draws from those states. The constructor sets the rest look, and a release returns to it
 * before clicked goes out.
 */
#include "platform/panel_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace scrivlet {
namespace {

constexpr int kBevelWidth = 2;

void drawBevel(QPainter& painter, const QRect& rect, Bevel bevel, const QPalette& palette) {
  if (bevel == Bevel::None) {
    return;
  }
  // With no fill brush given, the panel's inside keeps what is already painted there.
  qDrawShadePanel(&painter, rect, palette, bevel == Bevel::Lowered, kBevelWidth, nullptr);
}

} // namespace

PanelButton::PanelButton(const QString& caption, PressedLook look, QWidget* parent)
    : QFrame(parent), m_caption(caption), m_look(look) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
  showRestLook();
}

void PanelButton::setColour(const QColor& colour) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, colour);
  palette.setColor(QPalette::Button, colour);
  setPalette(palette);
}

void PanelButton::showRestLook() {
  if (m_look == PressedLook::DoubleBevel) {
    m_outer = Bevel::Lowered;
    m_inner = Bevel::Raised;
  } else {
    m_outer = Bevel::Raised;
    m_inner = Bevel::None;
  }
  update();
}

void PanelButton::showPressedLook() {
  switch (m_look) {
  case PressedLook::None:
    return;
  case PressedLook::OuterLowered:
    m_outer = Bevel::Lowered;
    break;
  case PressedLook::DoubleBevel:
    m_outer = Bevel::Raised;
    m_inner = Bevel::Lowered;
    break;
  }
  update();
}

void PanelButton::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QRect outer = rect();
  drawBevel(painter, outer, m_outer, palette());
  // A 100 by 30 panel leaves 96 by 26 for the inner bevel.
  const QRect inner = outer.adjusted(kBevelWidth, kBevelWidth, -kBevelWidth, -kBevelWidth);
  drawBevel(painter, inner, m_inner, palette());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(outer, Qt::AlignCenter, m_caption);
}

void PanelButton::mousePressEvent(QMouseEvent* event) {
  showPressedLook();
  event->accept();
}

void PanelButton::mouseReleaseEvent(QMouseEvent* event) {
  showRestLook();
  event->accept();
  // Qt sends the release here even when the pointer has left the panel, so letting go outside
  // gives no click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

} // namespace scrivlet
