#include "platform/text_file_form.h"

#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/file_names.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace scrivlet {
namespace {

[[noreturn]] void refuseAsTooLarge() {
  throw ScrivletError("Text exceeds memo capacity");
}

/// The path of a file no larger than a text area takes, by its size before it is
/// opened; a larger one is refused.
const std::string& pathWithinCapacity(const std::string& path) {
  if (const auto size = fileSize(path); size && *size > kMemoCapacity) {
    refuseAsTooLarge();
  }
  return path;
}

} // namespace

std::size_t countTextLines(std::string_view bytes) {
  TextLineCounter counter;
  counter.count(bytes);
  return counter.lines();
}

void TextLineCounter::count(std::string_view part) {
  if (part.empty()) {
    return;
  }
  // A CR that ended the last part is a line end of its own unless this part opens
  // with its LF, which is counted below.
  if (m_crAtEnd && part.front() != '\n') {
    ++m_lineEnds;
  }
  // Every LF ends a line; a CR ends one only when no LF follows it, since CR LF is
  // one line end.
  m_lineEnds += static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n'));
  const char* const end = part.data() + part.size();
  for (const char* cr = part.data();; ++cr) {
    cr = static_cast<const char*>(std::memchr(cr, '\r', static_cast<std::size_t>(end - cr)));
    if (cr == nullptr || cr + 1 == end) {
      break;
    }
    if (cr[1] != '\n') {
      ++m_lineEnds;
    }
  }
  m_crAtEnd = part.back() == '\r';
}

std::string readTextForTextArea(const std::string& path) {
  TextFileReader reader(path);
  while (!reader.isComplete()) {
    reader.readNextSlice(std::chrono::steady_clock::duration::max());
  }
  return reader.takeText();
}

// The read itself stops at the capacity, whatever size the file claimed.
TextFileReader::TextFileReader(const std::string& path) : m_file(pathWithinCapacity(path), kMemoCapacity) {}

void TextFileReader::readNextSlice(std::chrono::steady_clock::duration time) {
  const auto start = std::chrono::steady_clock::now();
  do {
    std::string_view part;
    try {
      part = m_file.readNextPart();
    } catch (const FileTooLarge&) {
      refuseAsTooLarge();
    }
    m_lines.count(part);
    if (m_lines.lines() > kMaxTextLines) {
      refuseAsTooLarge();
    }
  } while (!isComplete() && std::chrono::steady_clock::now() - start < time);
}

bool exceedsTextLines(std::string_view bytes) {
  // Fewer bytes than the limit cannot make too many lines; skip the count.
  if (bytes.size() < kMaxTextLines) {
    return false;
  }
  return countTextLines(bytes) > kMaxTextLines;
}

std::string withTextExtension(std::string_view chosenName) {
  std::string name(chosenName);
  if (extensionOf(name) != ".txt") {
    name += ".txt";
  }
  return name;
}

std::string readFileHead(std::string_view path, std::size_t count) {
  int descriptor = -1;
  try {
    descriptor = openRegularFileForReading(path);
  } catch (const ScrivletError&) {
    return {};
  }
  std::string head(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(descriptor, head.data() + done, count - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  ::close(descriptor);
  head.resize(done);
  return head;
}

} // namespace scrivlet
