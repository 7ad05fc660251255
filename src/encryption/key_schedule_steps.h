#pragma once

// Steps of the key schedule that tests look at on their own: how the code text is
// cut, stripped and laid end to end before the block shuffle. The derivation itself
// is deriveKeyDigits (key_schedule.h).

#include <cstddef>
#include <string>
#include <string_view>

namespace scrivlet::key_schedule {

/// Only this many characters of a code text count, blanks included.
inline constexpr std::size_t kCodeTextLimit = 13000;

/// A code text needs at least this many non-blank characters.
inline constexpr std::size_t kMinimumCodeCharacters = 30;

/// The stripped text is laid end to end until it holds at least this many
/// characters: 70 blocks of 113 for the block shuffle.
inline constexpr std::size_t kShuffledLength = 7910;

/// True for the three blanks of a code text: space, CR and LF. A tab is a code
/// character.
constexpr bool isBlank(char character) {
  return character == ' ' || character == '\r' || character == '\n';
}

/// The code text with every blank removed, order kept. The result is built in one
/// buffer that never grows, so a caller that wipes it leaves no copy behind.
std::string stripBlanks(std::string_view codeText);

/// The stripped text laid end to end in whole copies until it holds at least
/// kShuffledLength characters; a text that long already is returned unchanged. An
/// empty text stays empty. Like stripBlanks, built in one buffer that never grows.
std::string extendStrippedText(std::string_view stripped);

} // namespace scrivlet::key_schedule
