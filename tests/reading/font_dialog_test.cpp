/*
 * Builds the font and colour dialog from a FontChoice and reads it back through choice(), without
 * showing it or clicking anything. The round trip needs a real family with enough faces, so it is
 * skipped where none is installed; the size range and colour checks make do with a plain family
 * name.
 */
#include "platform/font_dialog.h"

#include <QFontDatabase>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace scrivlet {
namespace {

using namespace Qt::StringLiterals;

/// A family of this machine with bold and italic faces, or nothing.
std::optional<QString> familyWithFourFaces() {
  for (const QString& family : QFontDatabase::families()) {
    // Goes by the number of styles, not their names: four are taken to cover regular, bold, italic
    // and both together.
    if (QFontDatabase::styles(family).size() >= 4) {
      return family;
    }
  }
  return std::nullopt;
}

TEST(FontColourDialog, ShowsTheGivenFontAndGivesItBack) {
  const std::optional<QString> family = familyWithFourFaces();
  if (!family) {
    GTEST_SKIP() << "no font family with bold and italic faces is installed";
  }
  struct Case {
    int pointSize;
    FontStyles styles;
    ColourNumber colour;
  };
  // The style sets differ between cases, so a mixed-up pair of flags shows. The last case turns
  // all four on and passes a negative colour number, which must come back as the same integer.
  const Case cases[] = {
      {12, {}, kBlack},
      {20, {.bold = true, .underline = true}, colourNumber(1, 2, 3)},
      {9, {.italic = true, .strikeOut = true}, colourNumber(255, 255, 0)},
      {14, {true, true, true, true}, -16777208},
  };
  for (const Case& c : cases) {
    const FontChoice given{*family, c.pointSize, c.colour, c.styles};
    const FontColourDialog dialog(given);
    const FontChoice shown = dialog.choice();
    EXPECT_EQ(shown.name, given.name);
    EXPECT_EQ(shown.pointSize, c.pointSize);
    EXPECT_EQ(shown.colour, c.colour);
    EXPECT_EQ(shown.styles, c.styles);
  }
}

// The program keeps stored sizes within this range, so it must be the one the
// dialog's size field takes.
TEST(FontColourDialog, TheSizeFieldTakesTheSizesTheProgramKeeps) {
  const FontColourDialog dialog(FontChoice{u"Sans"_s, 12, kBlack, {}});
  const QIntValidator* sizes = nullptr;
  // The size field is found by its integer validator, not by an object name; the ASSERT below
  // fails if no field has one.
  for (const QLineEdit* field : dialog.findChildren<QLineEdit*>()) {
    if (const auto* validator = qobject_cast<const QIntValidator*>(field->validator())) {
      sizes = validator;
    }
  }
  ASSERT_NE(sizes, nullptr);
  EXPECT_EQ(sizes->bottom(), kSmallestFontSize);
  EXPECT_EQ(sizes->top(), kLargestFontSize);
}

TEST(FontColourDialog, TheColourButtonSetsTheColour) {
  FontColourDialog dialog(FontChoice{u"Sans"_s, 12, kBlack, {}});
  ASSERT_NE(dialog.findChild<QPushButton*>(u"ColourButton"_s), nullptr);
  // choice() must report the colour set after construction, not the black the dialog was built
  // with.
  dialog.setColour(colourNumber(0, 128, 255));
  EXPECT_EQ(dialog.choice().colour, colourNumber(0, 128, 255));
}

} // namespace
} // namespace scrivlet
