// Fuzzes the key derivation with arbitrary code texts, also texts longer than the
// 13000 characters that count (run with -max_len=20000; the seeds hold long texts).
//
// Where the time goes: the segment shuffles cost nearly all of a derivation (about a
// millisecond even uninstrumented), and the literal reference spends as much again
// plus a fresh half-megabyte buffer for each of its up to 13 rounds; traced
// comparisons in loops over all 61440 digits cost more than both. So the checks run
// uninstrumented (reference_oracle.cpp), the fixed-size loops of the schedule are
// left out of the coverage tracing (key_derivation_fuzz.ignore, also in the
// encrypted-file target, which derives its key once), and every input is
// checked against the cheap part of the reference, one input in 64 against the
// whole of it:
// - always: the outcome agrees with the literal schedule's; a derived key holds
//   digits 0 to 7, 0 at position 0, its second half repeats the first, and it holds
//   each digit exactly as often as the folded digits F do, since the shuffles only
//   rearrange them;
// - on the sample (picked by a hash of the input, so a run can be repeated): every
//   digit equals the literal derivation's.

#include "encryption/key_schedule.h"

#include "reference_oracle.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace scrivlet;

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// FNV-1a: a cheap, fixed choice of the inputs that get the whole reference.
std::uint32_t hashOf(std::string_view bytes) {
  std::uint32_t hash = 2166136261U;
  for (const char byte : bytes) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619U;
  }
  return hash;
}

bool isSampled(std::string_view codeText) {
  return hashOf(codeText) % 64 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view codeText(reinterpret_cast<const char*>(data), size);
  const DerivationResult result = deriveKeyDigits(codeText);
  const testing::ReferenceFold fold = fuzzing::referenceFold(codeText);
  check(result.outcome == fold.outcome);
  check((result.key != nullptr) == (result.outcome == Derivation::Derived));
  if (!result.key) {
    return 0;
  }

  const auto& digits = result.key->digits();
  check(fuzzing::isWellFormedKey(digits, fold));

  if (isSampled(codeText)) {
    const testing::ReferenceDerivation reference = fuzzing::referenceDerivation(codeText);
    check(reference.outcome == Derivation::Derived);
    check(std::equal(digits.begin(), digits.end(), reference.digits.begin(), reference.digits.end()));
  }
  return 0;
}
