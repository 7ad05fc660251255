#pragma once

#include <QWidget>

namespace scrivlet {

/// A filled circle without outline, as the auto-scroll indicator shows it.
class Shape : public QWidget {
  Q_OBJECT
public:
  Shape(const QColor& colour, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor m_colour;
};

} // namespace scrivlet
