#pragma once

// The literal key schedule of the tests and the checks of every derived key,
// compiled apart from the code under test (reference_oracle.cpp says why).

#include "reference_cipher.h"

#include <string_view>

namespace scrivlet::fuzzing {

/// The whole literal derivation: some milliseconds, for a sample of inputs.
testing::ReferenceDerivation referenceDerivation(std::string_view codeText);

/// The literal schedule up to the segment shuffles: cheap enough for every input.
testing::ReferenceFold referenceFold(std::string_view codeText);

/// True when a derived key holds digits 0 to 7 with 0 at position 0, its second half
/// repeats the first, and it holds each digit exactly as often as the folded digits
/// of the literal schedule do: the segment shuffles only rearrange them.
bool isWellFormedKey(const KeyMaterial::Digits& digits, const testing::ReferenceFold& fold);

} // namespace scrivlet::fuzzing
