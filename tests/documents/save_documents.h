#pragma once

// Documents of a few megabytes for the tests of interrupted saves, the same in the
// test and in the child process that saves them.

#include "encryption/key_schedule.h"

#include <cstddef>
#include <memory>
#include <string>

namespace scrivlet::testing {

/// The code text of the encrypted saves.
inline constexpr const char* kSaveTestCodeText = "A code text for the tests of interrupted saves, 2026.";

/// Version 0 or 1 of the document: 1251 lines with CR LF, of different lengths
/// (version 0 some 6 MiB, version 1 some 5 MiB), so that neither is a prefix of the
/// other and a torn file is neither.
inline std::string saveTestDocument(int version) {
  const std::string line = version == 0 ? "\xd1\xf2\xf0\xee\xea\xe0 \xef\xe5\xf0\xe2\xee\xe9 \xe2\xe5\xf0\xf1\xe8\xe8 "
                                        : "Line of the second version, ";
  const std::size_t targetSize = version == 0 ? std::size_t{6} << 20 : std::size_t{5} << 20;
  std::string text;
  text.reserve(targetSize + 64);
  for (std::size_t number = 0; text.size() < targetSize; ++number) {
    text += line;
    text += std::to_string(number);
    text += "\r\n";
  }
  return text;
}

inline std::shared_ptr<const KeyMaterial> saveTestKey() {
  static const std::shared_ptr<const KeyMaterial> key = deriveKeyDigits(kSaveTestCodeText).key;
  return key;
}

} // namespace scrivlet::testing
