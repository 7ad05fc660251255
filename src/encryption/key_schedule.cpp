#include "encryption/key_schedule.h"

#include "encryption/format_constants.h"
#include "encryption/key_schedule_steps.h"
#include "encryption/secret_bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <optional>
#include <utility>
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

std::string extendStrippedText(std::string_view stripped) {
  if (stripped.empty() || stripped.size() >= kShuffledLength) {
    return std::string(stripped);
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

// The schedule's working memory, about 0.7 MB, kept per thread from one derivation
// to the next: taken fresh from the system each time, its page faults would cost
// more than the derivation itself. Every derivation wipes what it used before it
// returns (ScratchWipe), so between derivations the scratch holds only zeros; a
// buffer that grows therefore releases only wiped bytes.
struct Scratch {
  DigitString digits; // E
  DigitString filled; // D
  DigitString folded; // F
  std::vector<std::uint8_t> work; // T of the segment shuffle
};

// Wipes the scratch when a derivation ends, on every way out.
class ScratchWipe {
public:
  explicit ScratchWipe(Scratch& scratch)
      : m_digits(scratch.digits), m_filled(scratch.filled), m_folded(scratch.folded), m_work(scratch.work) {}

private:
  WipeOnExit<DigitString> m_digits;
  WipeOnExit<DigitString> m_filled;
  WipeOnExit<DigitString> m_folded;
  WipeOnExit<std::vector<std::uint8_t>> m_work;
};

Scratch& threadScratch() {
  thread_local const std::unique_ptr<Scratch> scratch = std::make_unique<Scratch>();
  return *scratch;
}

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
void digitsFromBits(std::string_view shuffled, DigitString& digits) {
  digits.clear();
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
}

// Fill to N digits cyclically, then fold from both ends: D[N], D[1], D[N-1], D[2], ...
void fillAndFold(const DigitString& digits, DigitString& filled, DigitString& folded) {
  filled.resize(kKeyDigitCount);
  for (std::size_t start = 0; start < kKeyDigitCount; start += digits.size()) {
    const std::size_t count = std::min(digits.size(), kKeyDigitCount - start);
    std::copy_n(digits.begin(), count, filled.begin() + static_cast<std::ptrdiff_t>(start));
  }
  folded.resize(kKeyDigitCount);
  for (std::size_t k = 1; k <= kKeyDigitCount / 2; ++k) {
    folded[2 * k - 2] = filled[kKeyDigitCount - k];
    folded[2 * k - 1] = filled[k - 1];
  }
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

  // The working copies of the code text: each is wiped when the derivation ends.
  std::string stripped = key_schedule::stripBlanks(cutText);
  const WipeOnExit wipeStripped(stripped);
  std::string extended = key_schedule::extendStrippedText(stripped);
  const WipeOnExit wipeExtended(extended);
  std::string shuffled = shuffleBlocks(extended);
  const WipeOnExit wipeShuffled(shuffled);

  Scratch& scratch = threadScratch();
  const ScratchWipe wipeScratch(scratch);
  digitsFromBits(shuffled, scratch.digits);

  // A code text of bytes without set bits gives no digit at all (fill would divide
  // by zero), and one whose digits are all 0 would flip bit 0 in every toggle, so a
  // short document would be stored unenciphered. Both are refused.
  const auto isZero = [](std::uint8_t digit) { return digit == 0; };
  if (std::all_of(scratch.digits.begin(), scratch.digits.end(), isZero)) {
    return {Derivation::NoUsableDigits, nullptr};
  }

  fillAndFold(scratch.digits, scratch.filled, scratch.folded);
  const DigitString& folded = scratch.folded;

  // Digits from position 30867 to N sum to less than 7 only when all digits but one
  // or two are 0 (those summing to 1 or 2): such a key would again leave short
  // documents practically unenciphered, so the text is refused like one of 0s only.
  const std::optional<unsigned> shuffles = shuffleCount(folded);
  if (!shuffles) {
    return {Derivation::NoUsableDigits, nullptr};
  }

  const std::size_t digitSum = std::accumulate(folded.begin(), folded.end(), std::size_t{0});
  std::vector<std::uint8_t>& work = scratch.work;
  work.resize(1 + kKeyDigitCount + digitSum + 16);
  work[0] = 0;
  std::copy(folded.begin(), folded.end(), work.begin() + 1);
  for (unsigned round = 0; round < *shuffles; ++round) {
    shuffleSegments(work, digitSum);
  }

  // The key is written straight into its guarded home: no other copy of it is made.
  auto key = std::make_shared<KeyMaterial>();
  KeyMaterial::Digits& keyDigits = *key->m_digits;
  keyDigits[0] = 0;
  std::copy_n(work.begin() + 1, kKeyDigitCount, keyDigits.begin() + 1);
  std::copy_n(work.begin() + 1, kKeyDigitCount, keyDigits.begin() + 1 + kKeyDigitCount);
  return {Derivation::Derived, std::move(key)};
}

} // namespace scrivlet
