#pragma once

// A font's styles (bold, italic, underline, strike-out) and the codes 1 to 16 that
// stand for them where a font is stored. The font dialog fills in the styles; the
// settings file stores them by code, read at start-up and written by the font
// command. Every stored code depends on this table, so it never changes.

#include <optional>

namespace scrivlet {

struct FontStyles {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;

  friend bool operator==(const FontStyles&, const FontStyles&) = default;
};

/// The code (1 to 16) of a style set; every set has one.
int styleCodeOf(FontStyles styles);

/// The style set of a code, or nothing for a code outside 1 to 16.
std::optional<FontStyles> stylesOfCode(int code);

} // namespace scrivlet
