#include "platform/font_style.h"

#include <array>

namespace scrivlet {
namespace {

constexpr FontStyles styles(bool bold, bool italic, bool underline, bool strikeOut) {
  return FontStyles{bold, italic, underline, strikeOut};
}

// Entry i is the style set of code i + 1.
constexpr std::array<FontStyles, 16> kStylesByCode = {
    styles(false, false, false, false), // 1: none
    styles(true, false, false, false),  // 2: B
    styles(false, true, false, false),  // 3: I
    styles(false, false, true, false),  // 4: U
    styles(false, false, false, true),  // 5: S
    styles(true, true, true, true),     // 6: B, I, U, S
    styles(true, true, false, false),   // 7: B, I
    styles(true, false, true, false),   // 8: B, U
    styles(true, false, false, true),   // 9: B, S
    styles(true, true, true, false),    // 10: B, I, U
    styles(true, true, false, true),    // 11: B, I, S
    styles(false, true, true, true),    // 12: I, U, S
    styles(true, false, true, true),    // 13: B, U, S
    styles(false, true, false, true),   // 14: I, S
    styles(false, true, true, false),   // 15: I, U
    styles(false, false, true, true),   // 16: U, S
};

} // namespace

int styleCodeOf(FontStyles wanted) {
  for (std::size_t i = 0; i < kStylesByCode.size(); ++i) {
    if (kStylesByCode[i] == wanted) {
      return static_cast<int>(i) + 1;
    }
  }
  return 1; // unreachable: the table holds all sixteen sets
}

std::optional<FontStyles> stylesOfCode(int code) {
  if (code < 1 || code > 16) {
    return std::nullopt;
  }
  return kStylesByCode[static_cast<std::size_t>(code - 1)];
}

} // namespace scrivlet
