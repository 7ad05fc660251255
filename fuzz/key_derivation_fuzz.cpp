// Fuzzes the key derivation with arbitrary code texts and compares every key it
// gives with the literal, position-by-position rendering of the schedule used by
// the tests. Outcomes must agree; a derived key holds digits 0 to 7, 0 at position
// 0, and its second half repeats the first.

#include "encryption/key_schedule.h"

#include "reference_cipher.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace scrivlet::fuzzing {
testing::ReferenceDerivation referenceDerivation(std::string_view codeText);
} // namespace scrivlet::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace scrivlet;
  const std::string_view codeText(reinterpret_cast<const char*>(data), size);
  const DerivationResult result = deriveKeyDigits(codeText);
  const auto reference = fuzzing::referenceDerivation(codeText);
  if (result.outcome != reference.outcome || (result.key != nullptr) != (result.outcome == Derivation::Derived)) {
    std::abort();
  }
  if (!result.key) {
    return 0;
  }
  const auto& digits = result.key->digits();
  if (digits[0] != 0 || !std::equal(digits.begin(), digits.end(), reference.digits.begin(), reference.digits.end())) {
    std::abort();
  }
  for (std::size_t i = 1; i <= kKeyDigitCount; ++i) {
    if (digits[i] > 7 || digits[kKeyDigitCount + i] != digits[i]) {
      std::abort();
    }
  }
  return 0;
}
