/*
 * Drives a `PanelButton` with synthetic mouse events and checks what it shows and what it emits.
 * One test compares its outer and inner bevels before a press, while the button is held and after
 * release; the other counts `clicked` signals for each mouse button. Together they pin a split:
 * the look answers to a right press too, while the command answers to the left button alone.
 */
#include "platform/panel_button.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

TEST(PanelButton, PressedLooks) {
  struct Case {
    PressedLook look;
    Bevel restOuter, restInner, pressedOuter, pressedInner;
  };
  const Case cases[] = {
      {PressedLook::OuterLowered, Bevel::Raised, Bevel::None, Bevel::Lowered, Bevel::None},
      {PressedLook::DoubleBevel, Bevel::Lowered, Bevel::Raised, Bevel::Raised, Bevel::Lowered},
      {PressedLook::None, Bevel::Raised, Bevel::None, Bevel::Raised, Bevel::None},
  };
  for (const auto& c : cases) {
    // A fresh panel is made for each button, so no pressed state carries over from one round to
    // the next.
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
      PanelButton panel(QStringLiteral("Да"), c.look);
      panel.resize(89, 25);
      EXPECT_EQ(panel.bevelOuter(), c.restOuter);
      EXPECT_EQ(panel.bevelInner(), c.restInner);
      QTest::mousePress(&panel, button);
      EXPECT_EQ(panel.bevelOuter(), c.pressedOuter);
      EXPECT_EQ(panel.bevelInner(), c.pressedInner);
      QTest::mouseRelease(&panel, button);
      EXPECT_EQ(panel.bevelOuter(), c.restOuter);
      EXPECT_EQ(panel.bevelInner(), c.restInner);
    }
  }
}

TEST(PanelButton, OnlyALeftClickRunsTheCommand) {
  PanelButton panel(QStringLiteral("Код"), PressedLook::OuterLowered);
  panel.resize(70, 25);
  // The spy counts from its construction on, so it has to exist before the first click.
  QSignalSpy clicks(&panel, &PanelButton::clicked);
  QTest::mouseClick(&panel, Qt::RightButton);
  QTest::mouseClick(&panel, Qt::MiddleButton);
  EXPECT_EQ(clicks.count(), 0);
  QTest::mouseClick(&panel, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(panel.cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
} // namespace scrivlet
