#include "documents/format_names.h"

#include "platform/file_names.h"

#include <algorithm>

namespace scrivlet {

namespace {

/// ASCII lower case only: the program's code page has Cyrillic letters whose case
/// must not fold with a locale's rules, and every extension a format claims is ASCII.
char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool hasExtension(std::string_view path, std::string_view extension, NameCase nameCase) {
  const std::string_view found = extensionOf(path);
  switch (nameCase) {
  case NameCase::Exact:
    return found == extension;
  case NameCase::Any:
    return std::equal(found.begin(), found.end(), extension.begin(), extension.end(),
                      [](char a, char b) { return asciiLower(a) == b; });
  }
  return false;
}

} // namespace scrivlet
