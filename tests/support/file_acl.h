#pragma once

// The ACL of a file as a user sees it, for tests of what saves keep: getfacl's
// text (numeric ids, no header), or getfacl's complaint when it fails.

#include <cstdio>
#include <string>

namespace scrivlet::testing {

inline std::string aclOf(const std::string& nativeName) {
  const std::string command = "getfacl --omit-header --absolute-names --numeric '" + nativeName + "' 2>&1";
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      text += buffer;
    }
    ::pclose(pipe);
  }
  return text;
}

} // namespace scrivlet::testing
