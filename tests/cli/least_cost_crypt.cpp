// scrivlet-crypt as the tests build it: the same tool, except that each new ".zeks"
// file's key costs the least Argon2id allows, so that the tests can make many files
// quickly. Reading a file takes the cost from its header, so these files read back
// as any other. Built for the tests only, never installed.

#include "cli/crypt_tool.h"

#include <clocale>

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");
  const auto arguments = std::span<char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  constexpr scrivlet::ZeksKdfParameters kLeastCost{1, 8192};
  return static_cast<int>(scrivlet::cli::runCryptTool(arguments, kLeastCost));
}
