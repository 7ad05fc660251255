/*
 * Lets tests meet permission errors even when they run as root. One scope gives a folder to an
 * ordinary user and acts as that user until it ends; the other changes a file's mode and puts it
 * back.
 */
#include "documents/unprivileged.h"

#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scrivlet::testing {
namespace {

constexpr uid_t kOrdinaryUser = 65534; // nobody
constexpr gid_t kOrdinaryGroup = 65534;

// A non-zero result stops the walk and becomes nftw's own result. lchown changes a symbolic link
// itself, not its target.
int handOver(const char* name, const struct stat* /*status*/, int /*flag*/, struct FTW* /*walk*/) {
  return ::lchown(name, kOrdinaryUser, kOrdinaryGroup);
}

} // namespace

UnprivilegedScope::UnprivilegedScope(const std::string& folder) {
  if (::geteuid() != 0) {
    return;
  }
  if (::nftw(nativeFileName(folder).c_str(), handOver, 16, FTW_PHYS) != 0) {
    ADD_FAILURE() << "cannot hand " << folder << " to an ordinary user";
    return;
  }
  // The saved user id stays root, so the rights come back at the end of the scope.
  if (::setresgid(kOrdinaryGroup, kOrdinaryGroup, 0) != 0 || ::setresuid(kOrdinaryUser, kOrdinaryUser, 0) != 0) {
    // The group is changed first, because after the user id is given up the process may no longer
    // switch to that group.
    ADD_FAILURE() << "cannot act as an ordinary user";
    return;
  }
  m_dropped = true;
}

UnprivilegedScope::~UnprivilegedScope() {
  if (!m_dropped) {
    return;
  }
  if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0) {
    ADD_FAILURE() << "cannot take root's rights back";
  }
}

PermissionChange::PermissionChange(std::string path, mode_t mode) : m_nativeName(nativeFileName(path)) {
  struct stat status {};
  if (::stat(m_nativeName.c_str(), &status) != 0) {
    ADD_FAILURE() << "no file " << path;
    return;
  }
  // Keeps the set-id and sticky bits too, without the file type.
  m_formerMode = status.st_mode & 07777;
  ::chmod(m_nativeName.c_str(), mode);
}

PermissionChange::~PermissionChange() {
  ::chmod(m_nativeName.c_str(), m_formerMode);
}

} // namespace scrivlet::testing
