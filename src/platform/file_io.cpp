#include "platform/file_io.h"

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/file_names.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scrivlet {
namespace {

std::string describe(const char* what, std::string_view path, int error) {
  return std::string(what) + " \"" + utf8FromCp1251(path) + "\". " + std::strerror(error);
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

} // namespace

std::string readWholeFile(std::string_view path) {
  const std::string nativeName = nativeFileName(path);
  const int descriptor = ::open(nativeName.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    throw ScrivletError(describe("Cannot open file", path, errno));
  }
  std::string contents;
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    throw ScrivletError(describe("Cannot open file", path, EISDIR));
  }
  if (status.st_size > 0) {
    contents.reserve(static_cast<std::size_t>(status.st_size));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count == 0) {
      break;
    }
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      const int error = errno;
      ::close(descriptor);
      throw ScrivletError(describe("Cannot open file", path, error));
    }
    contents.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(descriptor);
  return contents;
}

void checkReadableRegularFile(std::string_view path) {
  // Without O_NONBLOCK the open of a pipe would wait for a writer.
  const int descriptor = ::open(nativeFileName(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) {
    throw ScrivletError(describe("Cannot open file", path, errno));
  }
  struct stat status {};
  const bool examined = ::fstat(descriptor, &status) == 0;
  const int error = errno;
  ::close(descriptor);
  if (!examined) {
    throw ScrivletError(describe("Cannot open file", path, error));
  }
  if (S_ISDIR(status.st_mode)) {
    throw ScrivletError(describe("Cannot open file", path, EISDIR));
  }
  if (!S_ISREG(status.st_mode)) {
    throw ScrivletError("Cannot open file \"" + utf8FromCp1251(path) + "\". Not a regular file");
  }
}

std::optional<std::uint64_t> fileSize(std::string_view path) {
  struct stat status {};
  if (::stat(nativeFileName(path).c_str(), &status) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

AtomicFileWriter::AtomicFileWriter(std::string path, NewFileMode newFileMode) : m_path(std::move(path)) {
  const std::string nativeName = nativeFileName(m_path);
  struct stat status {};
  const bool targetExists = ::stat(nativeName.c_str(), &status) == 0;
  if (targetExists && S_ISDIR(status.st_mode)) {
    throw ScrivletError(describe("Cannot create file", m_path, EISDIR));
  }
  // A file marked read-only stays as it is, although its folder would let us
  // replace it: the user protected it.
  if (targetExists && ::access(nativeName.c_str(), W_OK) != 0) {
    throw ScrivletError(describe("Cannot create file", m_path, errno));
  }
  std::string pattern = folderOf(nativeName) + "/.scrivlet-XXXXXX";
  m_descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (m_descriptor < 0) {
    throw ScrivletError(describe("Cannot create file", m_path, errno));
  }
  m_temporaryName = pattern;
  const mode_t mode = targetExists ? (status.st_mode & 07777)
                                   : (static_cast<mode_t>(newFileMode) & ~currentUmask());
  ::fchmod(m_descriptor, mode);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (m_descriptor >= 0) {
    ::close(m_descriptor);
  }
  if (!m_committed && !m_temporaryName.empty()) {
    ::unlink(m_temporaryName.c_str());
  }
}

void AtomicFileWriter::fail(const char* what, int error) {
  throw ScrivletError(describe(what, m_path, error));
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
  }
}

void AtomicFileWriter::commit() {
  if (::fsync(m_descriptor) != 0) {
    fail("Cannot write file", errno);
  }
  const int descriptor = m_descriptor;
  m_descriptor = -1;
  if (::close(descriptor) != 0) {
    fail("Cannot write file", errno);
  }
  if (::rename(m_temporaryName.c_str(), nativeFileName(m_path).c_str()) != 0) {
    fail("Cannot create file", errno);
  }
  m_committed = true;
}

void writeWholeFile(const std::string& path, std::string_view bytes, AtomicFileWriter::NewFileMode newFileMode) {
  AtomicFileWriter writer(path, newFileMode);
  writer.write(bytes);
  writer.commit();
}

} // namespace scrivlet
