#pragma once

#include <cstdint>

namespace scrivlet {

/// A colour as the settings file stores it: red in the lowest byte, then green,
/// then blue (0 is black, 16777215 white). Numbers with the top byte set
/// (negative as signed) stand for system colours.
using ColourNumber = std::int32_t;

constexpr ColourNumber colourNumber(int red, int green, int blue) {
  return static_cast<ColourNumber>(red | (green << 8) | (blue << 16));
}

constexpr bool isSystemColour(ColourNumber colour) {
  return colour < 0 || (static_cast<std::uint32_t>(colour) & 0xFF000000U) != 0;
}

inline constexpr ColourNumber kWhite = 16777215;
inline constexpr ColourNumber kBlack = 0;

} // namespace scrivlet
