/*
 * Holds one descriptor from construction to destruction and reads forward through it, so each call
 * continues where the last one stopped. The size is taken once, at opening, and does not follow
 * later changes. readExactly builds on readSome and turns an early end into an error.
 */
#include "encryption/document_reader.h"

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/file_names.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scrivlet {

DocumentReader::DocumentReader(std::string path) : m_path(std::move(path)) {
  // Only a regular file, and never a wait on a FIFO.
  m_descriptor = openRegularFileForReading(m_path);
  struct stat status {};
  if (::fstat(m_descriptor, &status) != 0) {
    // Saved before close, which may change errno; the destructor does not run when the constructor
    // throws, so the descriptor is closed here.
    const int error = errno;
    ::close(m_descriptor);
    m_descriptor = -1;
    fail(error);
  }
  m_size = static_cast<std::uint64_t>(status.st_size);
}

DocumentReader::~DocumentReader() {
  if (m_descriptor >= 0) {
    ::close(m_descriptor);
  }
}

void DocumentReader::fail(int error) const {
  throw ScrivletError("Cannot open file \"" + utf8FromCp1251(m_path) + "\". " + std::strerror(error));
}

std::size_t DocumentReader::readSome(unsigned char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    // One read may give less than asked: 10 of 25 bytes leaves 15 for the next pass.
    const ssize_t got = ::read(m_descriptor, bytes + done, count - done);
    if (got == 0) {
      break;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail(errno);
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void DocumentReader::readExactly(unsigned char* bytes, std::size_t count) {
  if (readSome(bytes, count) != count) {
    throw ScrivletError("Cannot read file \"" + utf8FromCp1251(m_path) +
                        "\". The file became shorter while it was being read.");
  }
}

} // namespace scrivlet
