// The literal key schedule of the tests and the checks of every derived key, built
// without the fuzzer's coverage instrumentation and sanitizers: they are the oracle,
// not the code under test, and instrumented they took most of every run (a traced
// comparison for each of 61440 digits).

#include "reference_oracle.h"

#include <array>

namespace scrivlet::fuzzing {

testing::ReferenceDerivation referenceDerivation(std::string_view codeText) {
  return testing::referenceDerive(codeText);
}

testing::ReferenceFold referenceFold(std::string_view codeText) {
  return testing::referenceFold(codeText);
}

bool isWellFormedKey(const KeyMaterial::Digits& digits, const testing::ReferenceFold& fold) {
  if (digits[0] != 0) {
    return false;
  }
  std::array<std::size_t, 8> keyCounts{};
  std::array<std::size_t, 8> foldedCounts{};
  for (std::size_t i = 1; i <= kKeyDigitCount; ++i) {
    if (digits[i] > 7 || digits[kKeyDigitCount + i] != digits[i] || fold.f[i] > 7) {
      return false;
    }
    ++keyCounts[digits[i]];
    ++foldedCounts[fold.f[i]];
  }
  return keyCounts == foldedCounts;
}

} // namespace scrivlet::fuzzing
