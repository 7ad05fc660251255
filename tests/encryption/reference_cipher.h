#pragma once

// A slow, literal rendering of the key schedule and the cipher, step by step with
// positions counted from 1 as the algorithm states them. The fast implementation is
// compared against it; the two share nothing but the format constants.

#include "encryption/cipher.h"
#include "encryption/format_constants.h"
#include "encryption/key_schedule.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scrivlet::testing {

inline constexpr std::size_t N = kKeyDigitCount;

struct ReferenceDerivation {
  Derivation outcome = Derivation::NoCode;
  std::vector<std::uint8_t> digits; // positions 0 to 2N when Derived
  bool shuffleSearchReachedEnd = false;
};

/// The literal schedule up to the segment shuffles, which cost nearly all of a
/// derivation: the outcome, the folded digits F (positions 1 to N), the shuffle
/// count R and the digit sum Q. outcome is Derived when only the shuffles remain.
struct ReferenceFold {
  Derivation outcome = Derivation::NoCode;
  std::vector<std::uint8_t> f; // positions 0 to N when Derived
  unsigned r = 0;
  std::size_t q = 0;
  bool shuffleSearchReachedEnd = false;
};

inline ReferenceFold referenceFold(std::string_view codeText) {
  ReferenceFold result;
  const std::string_view c = codeText.substr(0, 13000);
  const auto isBlank = [](char ch) { return ch == ' ' || ch == '\r' || ch == '\n'; };
  std::size_t nonBlank = 0;
  for (const char ch : c) {
    nonBlank += isBlank(ch) ? 0U : 1U;
  }
  if (nonBlank == 0) {
    result.outcome = Derivation::NoCode;
    return result;
  }
  if (nonBlank < 30) {
    result.outcome = Derivation::TooFewCharacters;
    return result;
  }

  std::string stripped;
  for (const char ch : c) {
    if (!isBlank(ch)) {
      stripped += ch;
    }
  }
  std::string u = " "; // position 0 unused
  do {
    u += stripped;
  } while (u.size() - 1 < 7910);

  std::string k(7911, '\0');
  for (std::size_t n = 0; n < 70; ++n) {
    for (std::size_t i = 1; i <= 113; ++i) {
      k[113 * n + i] = u[113 * n + format::BlockOrder[i]];
    }
  }

  std::vector<std::uint8_t> e = {0};
  for (std::size_t m = 1; m <= 7650; ++m) {
    const auto byte = static_cast<unsigned char>(k[m]);
    const std::size_t phase = (m - 1) % 4 + 1;
    for (unsigned visit = 0; visit < 8; ++visit) {
      const unsigned bit = phase <= 2 ? visit : 7 - visit;
      if (((byte >> bit) & 1U) == 0) {
        continue;
      }
      e.push_back(phase == 1 || phase == 3 ? format::DigitOrderA[visit] : format::DigitOrderB[visit]);
    }
  }
  const std::size_t eLength = e.size() - 1;
  bool anyNonZero = false;
  for (std::size_t i = 1; i <= eLength; ++i) {
    anyNonZero = anyNonZero || e[i] != 0;
  }
  if (!anyNonZero) {
    result.outcome = Derivation::NoUsableDigits;
    return result;
  }

  std::vector<std::uint8_t> d(N + 1), f(N + 1);
  for (std::size_t i = 1; i <= N; ++i) {
    d[i] = e[((i - 1) % eLength) + 1];
  }
  for (std::size_t kk = 1; kk <= N / 2; ++kk) {
    f[2 * kk - 1] = d[N - kk + 1];
    f[2 * kk] = d[kk];
  }

  std::size_t p = 30867;
  unsigned r = f[p];
  while (r < 7) {
    if (p == N) {
      result.outcome = Derivation::NoUsableDigits;
      result.shuffleSearchReachedEnd = true;
      return result;
    }
    ++p;
    r += f[p];
  }

  std::size_t q = 0;
  for (std::size_t i = 1; i <= N; ++i) {
    q += f[i];
  }

  result.outcome = Derivation::Derived;
  result.f = std::move(f);
  result.r = r;
  result.q = q;
  return result;
}

inline ReferenceDerivation referenceDerive(std::string_view codeText) {
  ReferenceDerivation result;
  ReferenceFold fold = referenceFold(codeText);
  result.shuffleSearchReachedEnd = fold.shuffleSearchReachedEnd;
  if (fold.outcome != Derivation::Derived) {
    result.outcome = fold.outcome;
    return result;
  }
  const std::size_t q = fold.q;
  std::vector<std::uint8_t> s = std::move(fold.f);
  for (unsigned round = 0; round < fold.r; ++round) {
    std::vector<std::uint8_t> t(N + q + 1);
    for (std::size_t i = 1; i <= N; ++i) {
      t[i] = s[i];
    }
    std::size_t a = 0, w = N;
    for (std::size_t i = 1; i <= N; ++i) {
      const std::size_t digit = s[i];
      for (std::size_t j = 1; j <= digit; ++j) {
        t[w + j] = t[a + digit - j + 1];
      }
      a += digit;
      w += digit;
    }
    for (std::size_t i = 1; i <= N; ++i) {
      s[i] = t[q + i];
    }
  }

  result.outcome = Derivation::Derived;
  result.digits.assign(2 * N + 1, 0);
  for (std::size_t i = 1; i <= N; ++i) {
    result.digits[i] = s[i];
    result.digits[N + i] = s[i];
  }
  return result;
}

/// The plain type field for a type read in the file's order (first character at
/// offset 16, then downwards); chars may include '\0' to leave gaps.
inline std::array<unsigned char, 7> typeField(std::string_view type) {
  std::array<unsigned char, 7> field{}; // field[0] is offset 10, field[6] offset 16
  for (std::size_t i = 0; i < type.size() && i < 7; ++i) {
    field[6 - i] = static_cast<unsigned char>(type[i]);
  }
  return field;
}

/// Header sealing with any plain type field.
inline Header referenceSeal(const KeyMaterial& key, bool isShort, const std::array<unsigned char, 7>& type) {
  Header header{};
  for (std::size_t i = 0; i < 10; ++i) {
    header[i] = format::CodeCheck[i];
  }
  for (std::size_t i = 0; i < 7; ++i) {
    header[10 + i] = type[i];
  }
  for (std::size_t i = 0; i < 8; ++i) {
    header[17 + i] = format::FileSignature[i];
  }
  const unsigned sweeps = isShort ? 12 : 5;
  std::size_t j = format::CheckSealStart;
  for (unsigned cycle = 0; cycle < 3; ++cycle) {
    for (unsigned rep = 0; rep < sweeps + 3; ++rep) {
      for (std::size_t offset = 0; offset < 10; ++offset) {
        header[offset] ^= static_cast<unsigned char>(1U << key.digit(j++));
      }
    }
  }
  for (std::size_t q = 0; q <= 16; ++q) {
    header[q] ^= static_cast<unsigned char>(1U << key.digit(format::TypeSealStart + q));
  }
  return header;
}

struct ReferenceBody {
  std::string bytes;
  bool cursorWasZero = false;
};

/// The body transform bit by bit, over a whole body.
inline ReferenceBody referenceTransform(const KeyMaterial& key, std::string body) {
  ReferenceBody result;
  const std::uint64_t length = body.size();
  const bool isShort = length < 100;
  const unsigned sweeps = isShort ? 12 : 5;
  unsigned cursor = (100U * key.digit(1764) + 10U * key.digit(15392) + key.digit(7468)) % 256;
  for (std::size_t start = 0; start < body.size(); start += 12288) {
    const std::size_t count = std::min<std::size_t>(12288, body.size() - start);
    for (unsigned cycle = 0; cycle < 3; ++cycle) {
      unsigned v = 100U * key.digit(cursor) + 10U * key.digit(cursor + 137) + key.digit(cursor + 348);
      if (v == 0) {
        v = 169;
      }
      cursor = (cursor + v) % 256;
      if (isShort) {
        cursor = static_cast<unsigned>((cursor + length) % 256);
      }
      result.cursorWasZero = result.cursorWasZero || cursor == 0;
      std::size_t j = cursor;
      for (unsigned sweep = 0; sweep < sweeps; ++sweep) {
        for (std::size_t x = 0; x < count; ++x) {
          body[start + x] = static_cast<char>(static_cast<unsigned char>(body[start + x]) ^ (1U << key.digit(j++)));
        }
      }
    }
  }
  result.bytes = std::move(body);
  return result;
}

} // namespace scrivlet::testing
