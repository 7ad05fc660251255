#pragma once

// The font style codes 1 to 16 stored under key "ab4" of the settings file. This
// table serves both the start-up (decoding) and the font command (encoding).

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
