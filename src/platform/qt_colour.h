#pragma once

#include "platform/colour.h"

#include <QColor>

namespace scrivlet {

/// The QColor of a colour number; a system colour gives the fallback.
inline QColor qColorFromNumber(ColourNumber colour, const QColor& systemFallback) {
  if (isSystemColour(colour)) {
    return systemFallback;
  }
  const auto bits = static_cast<std::uint32_t>(colour);
  return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                static_cast<int>((bits >> 16) & 0xFF));
}

inline ColourNumber numberFromQColor(const QColor& colour) {
  return colourNumber(colour.red(), colour.green(), colour.blue());
}

} // namespace scrivlet
