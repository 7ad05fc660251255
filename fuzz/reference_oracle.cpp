// The literal key schedule of the tests, built without the fuzzer's coverage
// instrumentation and sanitizers: it is the oracle, not the code under test, and
// instrumented it took two thirds of every run.

#include "reference_cipher.h"

namespace scrivlet::fuzzing {

testing::ReferenceDerivation referenceDerivation(std::string_view codeText) {
  return testing::referenceDerive(codeText);
}

} // namespace scrivlet::fuzzing
