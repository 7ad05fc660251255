// Secrets left in memory: after a key derivation no copy of the code text, stripped or
// laid end to end, remains anywhere in the process, and a key replaced in the key
// store leaves none of its digits behind. The test reads the process's own memory
// through /proc/self/mem; what it keeps on purpose (the code text it derives from, the
// patterns it looks for and its read buffer) lives in one mapping of its own that the
// scan leaves out.

#include "encryption/key_schedule.h"
#include "encryption/key_store.h"

#include "../support/process_memory_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scrivlet::testing {
namespace {

using memory_scan::Pattern;
using memory_scan::ScanArea;
using memory_scan::writeRandomCodeText;

class SecretMemory : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* const reason = memory_scan::reasonToSkip(area)) {
      GTEST_SKIP() << reason;
    }
  }

  ScanArea area;
};

TEST_F(SecretMemory, ADerivationLeavesNoCopyOfTheCodeText) {
  // Three lines of 22 characters: the stripped text differs from the code text, and
  // 66 characters are laid end to end 120 times before the block shuffle.
  constexpr std::size_t kLineLength = 22;
  const std::string_view codeText = writeRandomCodeText(area.takeRoom(3 * kLineLength + 4), kLineLength);
  const std::span<unsigned char> stripped = area.takeRoom(3 * kLineLength);
  std::copy_if(codeText.begin(), codeText.end(), stripped.begin(), [](char c) { return c != '\r' && c != '\n'; });
  // Where one copy of the stripped text meets the next: only the extended form has it.
  const std::span<unsigned char> seam = area.takeRoom(stripped.size());
  std::rotate_copy(stripped.begin(), stripped.begin() + static_cast<std::ptrdiff_t>(stripped.size() / 2), stripped.end(),
                   seam.begin());
  const std::span<unsigned char> firstLine = area.takeRoom(kLineLength);
  std::copy_n(stripped.begin(), kLineLength, firstLine.begin());
  const std::vector<Pattern> patterns = {
      Pattern(reinterpret_cast<const unsigned char*>(codeText.data()), codeText.size()), stripped, seam, firstLine};

  // The scan finds a copy made outside its area, so a zero below means something.
  {
    std::vector<unsigned char> visibleCopy(seam.begin(), seam.end());
    EXPECT_EQ(area.countInProcessMemory(patterns)[2], 1U);
    std::fill(visibleCopy.begin(), visibleCopy.end(), 0);
  }

  const DerivationResult derived = deriveKeyDigits(codeText);
  ASSERT_EQ(derived.outcome, Derivation::Derived);
  const std::vector<std::size_t> counts = area.countInProcessMemory(patterns);
  EXPECT_EQ(counts[0], 0U) << "copies of the code text";
  EXPECT_EQ(counts[1], 0U) << "copies of the stripped code text";
  EXPECT_EQ(counts[2], 0U) << "seams of the extended code text";
  EXPECT_EQ(counts[3], 0U) << "copies of the first line";
}

TEST_F(SecretMemory, AKeyReplacedInTheStoreLeavesNoDigitsBehind) {
  constexpr std::size_t kLineLength = 60;
  KeyStore keys;
  const std::span<unsigned char> oldDigits = area.takeRoom(96);
  {
    DerivationResult derived = deriveKeyDigits(writeRandomCodeText(area.takeRoom(kLineLength), kLineLength));
    ASSERT_EQ(derived.outcome, Derivation::Derived);
    std::copy_n(derived.key->digits().begin() + 20000, oldDigits.size(), oldDigits.begin());
    keys.takeKey(std::move(derived.key));
  }
  const std::vector<Pattern> patterns = {oldDigits};
  EXPECT_GE(area.countInProcessMemory(patterns)[0], 1U) << "the key in force holds its digits";

  DerivationResult replacement = deriveKeyDigits(writeRandomCodeText(area.takeRoom(kLineLength), kLineLength));
  ASSERT_EQ(replacement.outcome, Derivation::Derived);
  keys.takeKey(std::move(replacement.key));
  EXPECT_EQ(area.countInProcessMemory(patterns)[0], 0U) << "copies of the replaced key's digits";
}

} // namespace
} // namespace scrivlet::testing
