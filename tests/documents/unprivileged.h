#pragma once

// Tests of unreadable files and read-only folders. Root reads and writes whatever
// the permission bits say, so when the tests run as root they give the working
// folder to an ordinary user and act as that user for the scope; for any other user
// these scopes only change and restore permission bits.

#include <string>
#include <sys/types.h>

namespace scrivlet::testing {

/// Acts as an ordinary user while it lives, when the process runs as root; the
/// folder (with everything in it) is handed to that user first.
class UnprivilegedScope {
public:
  explicit UnprivilegedScope(const std::string& folder);
  ~UnprivilegedScope();
  UnprivilegedScope(const UnprivilegedScope&) = delete;
  UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

private:
  bool m_dropped = false;
};

/// Gives a file or folder (program path) other permission bits while it lives.
class PermissionChange {
public:
  PermissionChange(std::string path, mode_t mode);
  ~PermissionChange();
  PermissionChange(const PermissionChange&) = delete;
  PermissionChange& operator=(const PermissionChange&) = delete;

private:
  std::string m_nativeName;
  mode_t m_formerMode = 0;
};

} // namespace scrivlet::testing
