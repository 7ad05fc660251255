/*
 * Fills the ellipse that fits the widget's rectangle, so it is a circle only when the widget is
 * square.
 */
#include "platform/shape.h"

#include <QPainter>

namespace scrivlet {

Shape::Shape(const QColor& colour, QWidget* parent) : QWidget(parent), m_colour(colour) {}

void Shape::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_colour);
  painter.drawEllipse(rect());
}

} // namespace scrivlet
