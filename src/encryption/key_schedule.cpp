#include "encryption/key_schedule.h"

#include "encryption/format_constants.h"
#include "encryption/key_schedule_steps.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <optional>
#include <vector>

namespace scrivlet {
namespace key_schedule {

std::string stripBlanks(std::string_view codeText) {
  std::string stripped;
  stripped.reserve(codeText.size());
  for (const char character : codeText) {
    if (!isBlank(character)) {
      stripped.push_back(character);
    }
  }
  return stripped;
}

std::string extendStrippedText(std::string stripped) {
  if (stripped.empty() || stripped.size() >= kShuffledLength) {
    return stripped;
  }
  const std::size_t copies = (kShuffledLength + stripped.size() - 1) / stripped.size();
  std::string extended;
  extended.reserve(copies * stripped.size());
  for (std::size_t copy = 0; copy < copies; ++copy) {
    extended += stripped;
  }
  return extended;
}

} // namespace key_schedule

namespace {

using key_schedule::isBlank;
using key_schedule::kCodeTextLimit;
using key_schedule::kMinimumCodeCharacters;

constexpr std::size_t kBlockLength = 113;
constexpr std::size_t kDigitSourceLength = 7650;
constexpr std::size_t kShuffleSearchStart = kKeyDigitCount / 2 + 147; // 30867
constexpr unsigned kShuffleCountTarget = 7;

// Digits are held 0-based below: digit i of the schedule (counted from 1) is
// element i - 1.
using DigitString = std::vector<std::uint8_t>;

Derivation countCodeCharacters(std::string_view cutText) {
  std::size_t seen = 0;
  for (const char character : cutText) {
    if (isBlank(character)) {
      continue;
    }
    if (++seen == kMinimumCodeCharacters) {
      return Derivation::Derived;
    }
  }
  return seen == 0 ? Derivation::NoCode : Derivation::TooFewCharacters;
}

// The block shuffle, keeping only the first 7650 characters of the result.
std::string shuffleBlocks(const std::string& extended) {
  std::string shuffled(kDigitSourceLength, '\0');
  for (std::size_t position = 0; position < kDigitSourceLength; ++position) {
    const std::size_t blockStart = position / kBlockLength * kBlockLength;
    const std::size_t entry = position % kBlockLength + 1;
    shuffled[position] = extended[blockStart + format::BlockOrder[entry] - 1];
  }
  return shuffled;
}

// Bits to digits, with the phase cycling 1, 2, 3, 4 from the first byte on.
DigitString digitsFromBits(std::string_view shuffled) {
  DigitString digits;
  digits.reserve(shuffled.size() * 8);
  for (std::size_t index = 0; index < shuffled.size(); ++index) {
    const auto byte = static_cast<unsigned char>(shuffled[index]);
    const std::size_t phase = index % 4 + 1;
    const auto& order = (phase == 1 || phase == 3) ? format::DigitOrderA : format::DigitOrderB;
    const bool fromTop = phase >= 3;
    for (unsigned visit = 0; visit < 8; ++visit) {
      const unsigned bit = fromTop ? 7 - visit : visit;
      if ((byte >> bit) & 1U) {
        digits.push_back(order[visit]);
      }
    }
  }
  return digits;
}

// Fill to N digits cyclically, then fold from both ends: D[N], D[1], D[N-1], D[2], ...
DigitString fillAndFold(const DigitString& digits) {
  DigitString folded(kKeyDigitCount);
  const auto fillDigit = [&](std::size_t position) { return digits[(position - 1) % digits.size()]; };
  for (std::size_t k = 1; k <= kKeyDigitCount / 2; ++k) {
    folded[2 * k - 2] = fillDigit(kKeyDigitCount - k + 1);
    folded[2 * k - 1] = fillDigit(k);
  }
  return folded;
}

// The shuffle count: digits summed from position 30867 until the sum reaches 7. The
// search never runs past position N; a text whose digits there sum to less than 7
// gives no count (see deriveKeyDigits).
std::optional<unsigned> shuffleCount(const DigitString& folded) {
  unsigned count = 0;
  for (std::size_t position = kShuffleSearchStart; position <= kKeyDigitCount; ++position) {
    count += folded[position - 1];
    if (count >= kShuffleCountTarget) {
      return count;
    }
  }
  return std::nullopt;
}

// One segment shuffle. work holds S at its positions 1 to N (index 0 unused) and has
// room for N + Q digits plus 16 bytes of slack; afterwards positions 1 to N hold the
// new S. The write position always stays N digits ahead of the read position, so
// every digit read was written long before, and each run of d reversed digits is
// moved with one 8-byte load, a byte swap, a shift and one 8-byte store (its surplus
// bytes land beyond the write position, where later runs overwrite them).
void shuffleSegments(std::vector<std::uint8_t>& work, std::size_t digitSum) {
  std::uint8_t* const t = work.data();
  std::size_t read = 0;
  std::size_t write = kKeyDigitCount;
  if constexpr (std::endian::native == std::endian::little) {
    for (std::size_t i = 1; i <= kKeyDigitCount; ++i) {
      const unsigned run = t[i];
      std::uint64_t window = 0;
      std::memcpy(&window, t + read + 1, sizeof window);
      window = __builtin_bswap64(window);
      // A shift by 64 - 8 * run, in two halves so that a run of 0 shifts by 64 without
      // overflowing the shift: the value becomes 0 and the store writes only slack.
      const unsigned halfShift = 32 - 4 * run;
      window = (window >> halfShift) >> halfShift;
      std::memcpy(t + write + 1, &window, sizeof window);
      read += run;
      write += run;
    }
  } else {
    for (std::size_t i = 1; i <= kKeyDigitCount; ++i) {
      const unsigned run = t[i];
      for (unsigned offset = 0; offset < run; ++offset) {
        t[write + 1 + offset] = t[read + run - offset];
      }
      read += run;
      write += run;
    }
  }
  std::memmove(t + 1, t + digitSum + 1, kKeyDigitCount);
}

} // namespace

DerivationResult deriveKeyDigits(std::string_view codeText) {
  const std::string_view cutText = codeText.substr(0, kCodeTextLimit);
  if (const Derivation counted = countCodeCharacters(cutText); counted != Derivation::Derived) {
    return {counted, nullptr};
  }

  const std::string extended = key_schedule::extendStrippedText(key_schedule::stripBlanks(cutText));
  const DigitString digits = digitsFromBits(shuffleBlocks(extended));

  // A code text of bytes without set bits gives no digit at all (fill would divide
  // by zero), and one whose digits are all 0 would flip bit 0 in every toggle, so a
  // short document would be stored unenciphered. Both are refused.
  const auto isZero = [](std::uint8_t digit) { return digit == 0; };
  if (std::all_of(digits.begin(), digits.end(), isZero)) {
    return {Derivation::NoUsableDigits, nullptr};
  }

  const DigitString folded = fillAndFold(digits);

  // Digits from position 30867 to N summing to less than 7 happen only when the
  // digits hold one or two 1s among 0s: the key would again leave short documents
  // practically unenciphered, so such a code text is refused like one of 0s only.
  const std::optional<unsigned> shuffles = shuffleCount(folded);
  if (!shuffles) {
    return {Derivation::NoUsableDigits, nullptr};
  }

  const std::size_t digitSum = std::accumulate(folded.begin(), folded.end(), std::size_t{0});
  std::vector<std::uint8_t> work;
  work.reserve(1 + kKeyDigitCount + digitSum + 16);
  work.push_back(0);
  work.insert(work.end(), folded.begin(), folded.end());
  work.resize(1 + kKeyDigitCount + digitSum + 16, 0);
  for (unsigned round = 0; round < *shuffles; ++round) {
    shuffleSegments(work, digitSum);
  }

  auto keyDigits = std::make_unique<KeyMaterial::Digits>();
  (*keyDigits)[0] = 0;
  std::copy_n(work.begin() + 1, kKeyDigitCount, keyDigits->begin() + 1);
  std::copy_n(work.begin() + 1, kKeyDigitCount, keyDigits->begin() + 1 + kKeyDigitCount);
  return {Derivation::Derived, std::make_shared<const KeyMaterial>(*keyDigits)};
}

} // namespace scrivlet
