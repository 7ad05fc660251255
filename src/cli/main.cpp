// scrivlet-crypt: the command-line tool for encrypted documents.

#include "cli/crypt_tool.h"

#include <clocale>

int main(int argc, char** argv) {
  // Messages go out in the terminal's encoding, which the locale names.
  std::setlocale(LC_CTYPE, "");
  const auto arguments = std::span<char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  return static_cast<int>(scrivlet::cli::runCryptTool(arguments));
}
