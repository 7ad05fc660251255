#pragma once

// A panel with a 2-pixel bevel and the hand cursor that serves as a button. While a
// mouse button (any button) is held down on it, it shows its pressed look; only a
// click of the left button runs its command.

#include <QFrame>

namespace scrivlet {

enum class Bevel { None, Raised, Lowered };

/// How a panel-button looks at rest and while pressed.
enum class PressedLook {
  None,         ///< outer bevel raised, never changes
  OuterLowered, ///< at rest outer raised; pressed outer lowered
  DoubleBevel,  ///< at rest inner raised and outer lowered; pressed the two turned over
};

class PanelButton : public QFrame {
  Q_OBJECT
public:
  PanelButton(const QString& caption, PressedLook look, QWidget* parent = nullptr);

  QString caption() const { return m_caption; }
  Bevel bevelOuter() const { return m_outer; }
  Bevel bevelInner() const { return m_inner; }

  /// The panel's background colour.
  void setColour(const QColor& colour);

signals:
  void clicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void showRestLook();
  void showPressedLook();

  QString m_caption;
  PressedLook m_look;
  Bevel m_outer = Bevel::Raised;
  Bevel m_inner = Bevel::None;
};

} // namespace scrivlet
