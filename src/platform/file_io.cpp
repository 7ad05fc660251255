#include "platform/file_io.h"

#include "platform/code_page.h"
#include "platform/file_lock.h"
#include "platform/file_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace scrivlet {
namespace {

// Symbolic links followed at the end of a name before giving up, as the system
// itself gives up on a longer chain.
constexpr int kMaxLinkHops = 40;

// The in-place copy moves this much per system call.
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

std::string describe(const char* what, std::string_view displayName, std::string_view reason) {
  std::string message(what);
  message += " \"";
  message += displayName;
  message += "\". ";
  message += reason;
  return message;
}

std::string describe(const char* what, std::string_view displayName, int error) {
  return describe(what, displayName, std::strerror(error));
}

// Why a file that exists is no file we read or write: it is a folder, a device, a
// FIFO or a socket.
std::string notARegularFile(mode_t mode) {
  if (S_ISDIR(mode)) {
    return std::strerror(EISDIR);
  }
  if (S_ISFIFO(mode)) {
    return "Not a regular file: a named pipe (FIFO)";
  }
  if (S_ISSOCK(mode)) {
    return "Not a regular file: a socket";
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return "Not a regular file: a device";
  }
  return "Not a regular file";
}

std::string folderOf(const std::string& nativeName) {
  const auto slash = nativeName.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? std::string("/") : nativeName.substr(0, slash);
}

mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The name that the symbolic links at the end of nativeName finally lead to; the
// name itself when it is no link or names nothing. Links among the folders on the
// way need no following: the temporary file goes beside the final name through the
// same folders. Returns an errno value on failure.
int followLinks(std::string& nativeName) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status {};
    if (::lstat(nativeName.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return 0;
    }
    std::vector<char> target(static_cast<std::size_t>(std::max<off_t>(status.st_size, 255)) + 2);
    const ssize_t length = ::readlink(nativeName.c_str(), target.data(), target.size());
    if (length < 0) {
      return errno;
    }
    if (static_cast<std::size_t>(length) >= target.size()) {
      return ENAMETOOLONG; // the link changed while we read it
    }
    const std::string_view linked(target.data(), static_cast<std::size_t>(length));
    nativeName = linked.starts_with('/') ? std::string(linked) : folderOf(nativeName) + "/" + std::string(linked);
  }
  return ELOOP;
}

// An unnamed file for gathering content: it vanishes with its descriptor, whatever
// ends the program. Tried beside the target first (same disk), then in the system's
// temporary folder.
int openStagingFile(const std::string& folder) {
  const char* temporaryFolder = std::getenv("TMPDIR");
  const std::string candidates[] = {folder, temporaryFolder != nullptr && *temporaryFolder != '\0'
                                                ? std::string(temporaryFolder)
                                                : std::string("/tmp")};
  int lastError = 0;
  for (const std::string& candidate : candidates) {
    const int descriptor = ::open(candidate.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
      return descriptor;
    }
    lastError = errno;
    // File systems without unnamed files: a named one, unlinked at once.
    std::string pattern = candidate + "/.scrivlet-XXXXXX";
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0) {
      ::unlink(pattern.c_str());
      return named;
    }
  }
  errno = lastError;
  return -1;
}

void closeQuietly(int& descriptor) {
  if (descriptor >= 0) {
    ::close(descriptor);
    descriptor = -1;
  }
}

// Named temporary files: a fixed prefix and six random letters, 16 bytes, far within
// the 255 a name may have. The random part only avoids collisions; every name is
// taken with O_EXCL or a link, which refuse a name that exists.
constexpr std::string_view kTemporaryPrefix = ".scrivlet-";
constexpr int kTemporaryNameAttempts = 100;

std::string randomTemporaryName() {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string name(kTemporaryPrefix);
  for (int letter = 0; letter < 6; ++letter) {
    name += kLetters[random() % kLetters.size()];
  }
  return name;
}

// A descriptor of a folder for the *at calls and for fsync. A folder we may search
// but not read still serves the *at calls through an O_PATH descriptor.
int openFolder(const std::string& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0 || errno != EACCES) {
    return descriptor;
  }
  return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The name under /proc through which an unnamed file can be linked into a folder
// (linkat with AT_EMPTY_PATH would need a capability).
std::string procNameOf(int descriptor) {
  return "/proc/self/fd/" + std::to_string(descriptor);
}

// Whether the file open on a descriptor can be reached under /proc, which is how an
// unnamed file gets its name. Without /proc the writer uses a named file instead.
bool isReachableThroughProc(int descriptor) {
  struct stat open {};
  struct stat reached {};
  return ::fstat(descriptor, &open) == 0 && ::stat(procNameOf(descriptor).c_str(), &reached) == 0 &&
         open.st_dev == reached.st_dev && open.st_ino == reached.st_ino;
}

// The access ACL of a file, as the system stores it.
constexpr const char* kAccessAcl = "system.posix_acl_access";

enum class Attribute { Present, Absent, Unreadable };

// Reads one extended attribute of a file (by name, links not followed). A file
// system without extended attributes has none.
Attribute readAttribute(const std::string& fileName, const char* attribute, std::string& value) {
  for (;;) {
    const ssize_t size = ::lgetxattr(fileName.c_str(), attribute, nullptr, 0);
    if (size < 0) {
      return errno == ENODATA || errno == ENOTSUP ? Attribute::Absent : Attribute::Unreadable;
    }
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::lgetxattr(fileName.c_str(), attribute, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return Attribute::Present;
    }
    if (errno != ERANGE) { // ERANGE: it grew meanwhile; ask again
      return errno == ENODATA ? Attribute::Absent : Attribute::Unreadable;
    }
  }
}

// The names of a file's extended attributes, NUL-separated; nothing when the file
// system has none. Returns false when they cannot be listed.
bool listAttributes(const std::string& fileName, std::string& names) {
  for (;;) {
    const ssize_t size = ::llistxattr(fileName.c_str(), nullptr, 0);
    if (size < 0) {
      names.clear();
      return errno == ENOTSUP;
    }
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::llistxattr(fileName.c_str(), names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) {
      return false;
    }
  }
}

// Gives a new file the access ACL and the user.* attributes of the file it is to
// replace: what a user set on a file survives a save. The security.* and trusted.*
// attributes are the system's business (an ordinary user may not set them, and a
// new file gets its own security label). Returns false when one of them cannot be
// read or set, so that the caller rewrites the file in place rather than drop it.
bool carryAclAndUserAttributes(const std::string& targetName, int descriptor) {
  std::string value;
  switch (readAttribute(targetName, kAccessAcl, value)) {
  case Attribute::Present:
    if (::fsetxattr(descriptor, kAccessAcl, value.data(), value.size(), 0) != 0) {
      return false;
    }
    break;
  case Attribute::Absent:
    // A new file may have taken its folder's default ACL, which the old one lacks.
    if (::fremovexattr(descriptor, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) {
      return false;
    }
    break;
  case Attribute::Unreadable:
    return false;
  }
  std::string names;
  if (!listAttributes(targetName, names)) {
    return false;
  }
  for (std::size_t start = 0; start < names.size();) {
    const std::string name(names.c_str() + start);
    start += name.size() + 1;
    if (!name.starts_with("user.")) {
      continue;
    }
    switch (readAttribute(targetName, name.c_str(), value)) {
    case Attribute::Present:
      if (::fsetxattr(descriptor, name.c_str(), value.data(), value.size(), 0) != 0) {
        return false;
      }
      break;
    case Attribute::Absent: // removed since it was listed
      break;
    case Attribute::Unreadable:
      return false;
    }
  }
  return true;
}

// Whether creating a file in a folder failed for want of rights (while the file we
// mean to write may well be writable).
bool isRefusedByFolder(int error) {
  return error == EACCES || error == EPERM;
}

} // namespace

int openRegularFileForReading(std::string_view path) {
  const std::string nativeName = nativeFileName(path);
  const std::string displayName = utf8FromCp1251(path);
  // The kind is asked before opening, so that no device is ever opened; and again
  // of the open file, in case the name changed hands in between.
  struct stat status {};
  if (::stat(nativeName.c_str(), &status) != 0) {
    throw ScrivletError(describe("Cannot open file", displayName, errno));
  }
  if (!S_ISREG(status.st_mode)) {
    throw ScrivletError(describe("Cannot open file", displayName, notARegularFile(status.st_mode)));
  }
  // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
  const int descriptor = ::open(nativeName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    throw ScrivletError(describe("Cannot open file", displayName, errno));
  }
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int error = errno;
    ::close(descriptor);
    throw ScrivletError(describe("Cannot open file", displayName,
                                 S_ISREG(status.st_mode) ? std::strerror(error) : notARegularFile(status.st_mode)));
  }
  ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return descriptor;
}

void preferLargePages(char* buffer, std::size_t size) {
  constexpr std::size_t kLargeBuffer = std::size_t{4} << 20;
  if (size < kLargeBuffer) {
    return;
  }
  const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = (reinterpret_cast<std::uintptr_t>(buffer) + pageSize - 1) / pageSize * pageSize;
  const auto end = (reinterpret_cast<std::uintptr_t>(buffer) + size) / pageSize * pageSize;
  if (end > start) {
    static_cast<void>(::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE));
  }
}

std::string readWholeFile(std::string_view path, std::uint64_t maxBytes) {
  WholeFileReader reader(path, maxBytes);
  while (!reader.isComplete()) {
    reader.readNextPart();
  }
  return reader.takeContents();
}

WholeFileReader::WholeFileReader(std::string_view path, std::uint64_t maxBytes)
    : m_path(path), m_maxBytes(maxBytes), m_descriptor(openRegularFileForReading(path)) {
  struct stat status {};
  ::fstat(m_descriptor, &status);
  // The size is only a first guess: the read goes on to the end of the file or one
  // byte past the limit, whichever comes first.
  m_expectedSize = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
  // Room is reserved, not filled: the pages are touched part by part as they are read.
  m_contents.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(m_expectedSize, maxBytes)) + 1);
  preferLargePages(m_contents.data(), m_contents.capacity());
}

WholeFileReader::~WholeFileReader() {
  close();
}

std::string_view WholeFileReader::readNextPart() {
  constexpr std::size_t kPartSize = std::size_t{256} << 10;
  if (isComplete()) {
    return {};
  }
  // A part fills the reserved room first; only a file that grew past its size makes
  // the contents move to larger room.
  std::size_t end = m_filled + kPartSize;
  if (m_filled < m_contents.capacity()) {
    end = std::min(end, m_contents.capacity());
  }
  m_contents.resize(static_cast<std::size_t>(std::min<std::uint64_t>(m_maxBytes + 1, end)));
  for (;;) {
    const ssize_t count = ::read(m_descriptor, m_contents.data() + m_filled, m_contents.size() - m_filled);
    if (count == 0) {
      close();
      return {};
    }
    if (count > 0) {
      const std::size_t start = m_filled;
      m_filled += static_cast<std::size_t>(count);
      if (m_filled > m_maxBytes) {
        close();
        throw FileTooLarge(describe("Cannot open file", utf8FromCp1251(m_path),
                                    "The file is larger than " + std::to_string(m_maxBytes) + " bytes"));
      }
      return std::string_view(m_contents).substr(start, static_cast<std::size_t>(count));
    }
    if (errno != EINTR) {
      const int error = errno;
      close();
      throw ScrivletError(describe("Cannot open file", utf8FromCp1251(m_path), error));
    }
  }
}

std::string WholeFileReader::takeContents() {
  m_contents.resize(m_filled);
  m_filled = 0;
  return std::move(m_contents);
}

void WholeFileReader::close() {
  closeQuietly(m_descriptor);
}

void checkReadableRegularFile(std::string_view path) {
  ::close(openRegularFileForReading(path));
}

std::optional<std::uint64_t> fileSize(std::string_view path) {
  struct stat status {};
  if (::stat(nativeFileName(path).c_str(), &status) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

AtomicFileWriter::AtomicFileWriter(std::string path, NewFileMode newFileMode)
    : m_displayName(utf8FromCp1251(path)), m_nativeName(nativeFileName(path)) {
  open(newFileMode);
}

AtomicFileWriter::AtomicFileWriter(NativeFileName name, NewFileMode newFileMode, Overwrite overwrite)
    : m_displayName(name.bytes), m_nativeName(std::move(name.bytes)), m_overwrite(overwrite) {
  if (m_overwrite == Overwrite::Never) {
    struct stat status {};
    if (::lstat(m_nativeName.c_str(), &status) == 0) {
      throw TargetExists(describe("Cannot create file", m_displayName, EEXIST));
    }
  }
  open(newFileMode);
}

// A constructor that throws runs no destructor: what was made so far goes here.
void AtomicFileWriter::open(NewFileMode newFileMode) {
  try {
    start(newFileMode);
  } catch (...) {
    discard();
    throw;
  }
}

void AtomicFileWriter::start(NewFileMode newFileMode) {
  m_targetName = m_nativeName;
  // A name that must not be replaced is not followed either: whatever is there,
  // a dangling link included, is in the way.
  if (m_overwrite == Overwrite::Allowed) {
    if (const int error = followLinks(m_targetName); error != 0) {
      fail("Cannot create file", error);
    }
  }
  struct stat status {};
  const bool targetExists = ::lstat(m_targetName.c_str(), &status) == 0;
  if (!targetExists && errno != ENOENT) {
    fail("Cannot create file", errno);
  }
  if (targetExists && m_overwrite == Overwrite::Never) {
    throw TargetExists(describe("Cannot create file", m_displayName, EEXIST));
  }
  if (targetExists && !S_ISREG(status.st_mode)) {
    throw ScrivletError(describe("Cannot create file", m_displayName, notARegularFile(status.st_mode)));
  }
  // A file marked read-only stays as it is, although its folder would let us
  // replace it: the user protected it.
  if (targetExists && ::access(m_targetName.c_str(), W_OK) != 0) {
    fail("Cannot create file", errno);
  }
  m_folderDescriptor = openFolder(folderOf(m_targetName));
  if (m_folderDescriptor < 0) {
    fail("Cannot create file", errno);
  }
  m_targetBaseName = std::string(fileNameOf(m_targetName));
  // A rename would part this name from the file's other names, which would keep
  // the old text.
  if (targetExists && status.st_nlink > 1) {
    startInPlace();
    return;
  }
  if (!startNewFile(targetExists ? &status : nullptr, newFileMode)) {
    startInPlace();
  }
}

// Creates the file that takes the target's place, unnamed where the system allows
// it, and gives it the target's owner, group, mode, ACL and user attributes. A new
// target's file gets what open itself gives: the requested mode less the umask, or
// the folder's default ACL. Returns false when the file should rather be rewritten
// in place: its folder refuses new files, or what it has cannot be given to a new
// file.
bool AtomicFileWriter::startNewFile(const struct stat* target, NewFileMode newFileMode) {
  const mode_t requested = static_cast<mode_t>(newFileMode);
  const mode_t createdMode = target != nullptr ? 0600 : requested;
  m_descriptor = ::openat(m_folderDescriptor, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, createdMode);
  if (m_descriptor >= 0 && !isReachableThroughProc(m_descriptor)) {
    closeQuietly(m_descriptor);
  }
  if (m_descriptor < 0) {
    if (!startNamedTemporaryFile()) {
      if (target != nullptr && isRefusedByFolder(errno)) {
        return false;
      }
      fail("Cannot create file", errno);
    }
    // Kept private while it fills (it may receive deciphered text); it takes its
    // mode at commit.
    m_modeAtCommit = target != nullptr ? (target->st_mode & 07777) : (requested & ~currentUmask());
  }
  if (target == nullptr) {
    return true;
  }
  if (!takeOverFrom(*target)) {
    dropNewFile();
    return false;
  }
  if (m_modeAtCommit && ::fchmod(m_descriptor, *m_modeAtCommit & S_IRWXU) != 0) {
    fail("Cannot create file", errno);
  }
  return true;
}

// Where the system cannot make unnamed files (or /proc is missing, through which
// they get their names): a named temporary file, readable by its owner only.
// Returns false with errno set when the folder refuses it.
bool AtomicFileWriter::startNamedTemporaryFile() {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const std::string name = randomTemporaryName();
    m_descriptor = ::openat(m_folderDescriptor, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (m_descriptor >= 0) {
      m_temporaryName = folderOf(m_targetName) + "/" + name;
      return true;
    }
    if (errno != EEXIST) {
      return false;
    }
  }
  return false;
}

// Gives the new file what the target has. The owner first: changing it may clear
// set-id bits, which the mode then restores; the ACL last, over the mode, whose group
// bits show the ACL's mask.
bool AtomicFileWriter::takeOverFrom(const struct stat& target) {
  struct stat created {};
  ::fstat(m_descriptor, &created);
  if ((created.st_uid != target.st_uid || created.st_gid != target.st_gid) &&
      ::fchown(m_descriptor, target.st_uid, target.st_gid) != 0) {
    return false;
  }
  if (::fchmod(m_descriptor, target.st_mode & 07777) != 0) {
    fail("Cannot create file", errno);
  }
  return carryAclAndUserAttributes(m_targetName, m_descriptor);
}

// Removes the new file before it got a name in the target's place.
void AtomicFileWriter::dropNewFile() noexcept {
  closeQuietly(m_descriptor);
  if (!m_temporaryName.empty()) {
    // The name in the folder ends the whole name, so it ends with its NUL too.
    ::unlinkat(m_folderDescriptor, fileNameOf(m_temporaryName).data(), 0);
    m_temporaryName.clear();
  }
  m_modeAtCommit.reset();
}

// Opens the target for the rewrite in place and an unnamed file that gathers the
// new content until commit.
void AtomicFileWriter::startInPlace() {
  m_targetDescriptor = ::open(m_targetName.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (m_targetDescriptor < 0) {
    fail("Cannot create file", errno);
  }
  struct stat status {};
  if (::fstat(m_targetDescriptor, &status) != 0) {
    fail("Cannot create file", errno);
  }
  if (!S_ISREG(status.st_mode)) {
    throw ScrivletError(describe("Cannot create file", m_displayName, notARegularFile(status.st_mode)));
  }
  ::fcntl(m_targetDescriptor, F_SETFL, ::fcntl(m_targetDescriptor, F_GETFL) & ~O_NONBLOCK);
  m_descriptor = openStagingFile(folderOf(m_targetName));
  if (m_descriptor < 0) {
    fail("Cannot create file", errno);
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  discard();
}

void AtomicFileWriter::discard() noexcept {
  if (!m_committed) {
    dropNewFile();
  }
  closeQuietly(m_descriptor);
  closeQuietly(m_targetDescriptor);
  closeQuietly(m_folderDescriptor);
}

void AtomicFileWriter::fail(const char* what, int error) const {
  throw ScrivletError(describe(what, m_displayName, error));
}

void AtomicFileWriter::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(m_descriptor, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail("Cannot write file", errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
    m_written += static_cast<std::uint64_t>(count);
  }
}

void AtomicFileWriter::commit() {
  commit(LockWait());
}

void AtomicFileWriter::commit(const LockWait& wait) {
  if (m_targetDescriptor >= 0) {
    commitInPlace(wait);
  } else {
    commitByRename();
  }
  m_committed = true;
}

void AtomicFileWriter::commitByRename() {
  if (m_modeAtCommit && ::fchmod(m_descriptor, *m_modeAtCommit) != 0) {
    fail("Cannot write file", errno);
  }
  if (::fsync(m_descriptor) != 0) {
    fail("Cannot write file", errno);
  }
  if (m_temporaryName.empty()) {
    nameUnnamedFile();
  } else {
    renameTemporaryFile();
  }
  // The new name is on disk only once its folder is: without this, a power cut
  // soon after the save could bring the old file back.
  if (::fsync(m_folderDescriptor) != 0 && errno != EINVAL && errno != EBADF) {
    fail("Cannot write file", errno);
  }
}

// Links the unnamed file into the folder and renames it over the target. Nothing
// runs between the link and the rename, so only a kill in that instant leaves a
// named file behind.
void AtomicFileWriter::nameUnnamedFile() {
  const std::string source = procNameOf(m_descriptor);
  const auto linkAs = [&](const std::string& name) {
    return ::linkat(AT_FDCWD, source.c_str(), m_folderDescriptor, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  };
  if (m_overwrite == Overwrite::Never) {
    // The link itself refuses a name that appeared while we wrote.
    if (!linkAs(m_targetBaseName)) {
      if (errno == EEXIST) {
        throw TargetExists(describe("Cannot create file", m_displayName, EEXIST));
      }
      fail("Cannot create file", errno);
    }
    closeQuietly(m_descriptor);
    return;
  }
  for (int attempt = 0;; ++attempt) {
    const std::string name = randomTemporaryName();
    if (linkAs(name)) {
      if (::renameat(m_folderDescriptor, name.c_str(), m_folderDescriptor, m_targetBaseName.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(m_folderDescriptor, name.c_str(), 0);
        fail("Cannot create file", error);
      }
      closeQuietly(m_descriptor);
      return;
    }
    if (errno != EEXIST || attempt + 1 == kTemporaryNameAttempts) {
      fail("Cannot create file", errno);
    }
  }
}

void AtomicFileWriter::renameTemporaryFile() {
  const int descriptor = m_descriptor;
  m_descriptor = -1;
  if (::close(descriptor) != 0) {
    fail("Cannot write file", errno);
  }
  const std::string temporary(fileNameOf(m_temporaryName));
  const char* target = m_targetBaseName.c_str();
  if (m_overwrite == Overwrite::Allowed) {
    if (::renameat(m_folderDescriptor, temporary.c_str(), m_folderDescriptor, target) != 0) {
      fail("Cannot create file", errno);
    }
    m_temporaryName.clear();
    return;
  }
  // Never over a name that appeared while we wrote: the rename refuses to replace,
  // and where the file system cannot rename so, a hard link does the same.
  if (::renameat2(m_folderDescriptor, temporary.c_str(), m_folderDescriptor, target, RENAME_NOREPLACE) == 0) {
    m_temporaryName.clear();
    return;
  }
  if (errno == EEXIST) {
    throw TargetExists(describe("Cannot create file", m_displayName, EEXIST));
  }
  if (errno != EINVAL && errno != ENOSYS) {
    fail("Cannot create file", errno);
  }
  if (::linkat(m_folderDescriptor, temporary.c_str(), m_folderDescriptor, target, 0) != 0) {
    if (errno == EEXIST) {
      throw TargetExists(describe("Cannot create file", m_displayName, EEXIST));
    }
    fail("Cannot create file", errno);
  }
  ::unlinkat(m_folderDescriptor, temporary.c_str(), 0);
  m_temporaryName.clear();
}

void AtomicFileWriter::commitInPlace(const LockWait& wait) {
  // Another writer in place must not copy over the file while we do; the lock ends
  // when the target's descriptor closes below.
  if (!lockExclusively(m_targetDescriptor, wait)) {
    throw LockTimeout(describe("Cannot write file", m_displayName, lockTimeoutReason()));
  }
  // Room for the new content first: a full disk refuses the write here, while the
  // old bytes are still all there. File systems that cannot reserve are written
  // without.
  const auto length = static_cast<off_t>(m_written);
  if (length > 0) {
    const int reserved = ::fallocate(m_targetDescriptor, FALLOC_FL_KEEP_SIZE, 0, length);
    if (reserved != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
      fail("Cannot write file", errno);
    }
  }
  std::vector<char> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(m_written, kCopyChunk)) + 1);
  off_t offset = 0;
  while (offset < length) {
    const ssize_t got = ::pread(m_descriptor, chunk.data(), chunk.size(), offset);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      fail("Cannot write file", got < 0 ? errno : EIO);
    }
    std::string_view bytes(chunk.data(), static_cast<std::size_t>(std::min<off_t>(got, length - offset)));
    while (!bytes.empty()) {
      const ssize_t put = ::pwrite(m_targetDescriptor, bytes.data(), bytes.size(), offset);
      if (put < 0) {
        if (errno == EINTR) {
          continue;
        }
        fail("Cannot write file", errno);
      }
      bytes.remove_prefix(static_cast<std::size_t>(put));
      offset += put;
    }
  }
  if (::ftruncate(m_targetDescriptor, length) != 0 || ::fsync(m_targetDescriptor) != 0) {
    fail("Cannot write file", errno);
  }
  closeQuietly(m_descriptor);
  const int target = m_targetDescriptor;
  m_targetDescriptor = -1;
  if (::close(target) != 0) {
    fail("Cannot write file", errno);
  }
}

void writeWholeFile(const std::string& path, std::string_view bytes, AtomicFileWriter::NewFileMode newFileMode,
                    const LockWait& wait) {
  AtomicFileWriter writer(path, newFileMode);
  writer.write(bytes);
  writer.commit(wait);
}

} // namespace scrivlet
