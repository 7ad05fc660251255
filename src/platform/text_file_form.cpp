#include "platform/text_file_form.h"

#include "platform/eight_bytes.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/file_names.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <optional>
#include <unistd.h>

namespace scrivlet {
namespace {

[[noreturn]] void refuseAsTooLarge() {
  throw ScrivletError("Text exceeds memo capacity");
}

/// The path of a file no larger than a text area takes, by its size before it is
/// opened; a larger one is refused.
const std::string& pathWithinCapacity(const std::string& path, std::uint64_t capacity) {
  if (const auto size = fileSize(path); size && *size > capacity) {
    refuseAsTooLarge();
  }
  return path;
}

std::optional<std::uint64_t>& assumedAvailableMemory() {
  static std::optional<std::uint64_t> assumed;
  return assumed;
}

/// The memory the system can give without swapping: MemAvailable of /proc/meminfo,
/// else the free pages; nothing when neither tells.
std::optional<std::uint64_t> availableMemory() {
  if (assumedAvailableMemory()) {
    return assumedAvailableMemory();
  }
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  std::uint64_t kibibytes = 0;
  std::string unit;
  while (meminfo >> name >> kibibytes) {
    std::getline(meminfo, unit);
    if (name == "MemAvailable:") {
      return kibibytes * 1024;
    }
  }
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) {
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  }
  return std::nullopt;
}

/// The sum of the eight byte-wide counters of a word, each at most 255.
std::size_t sumOfByteCounters(std::uint64_t counters) {
  constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFU;
  const std::uint64_t pairs = (counters & kLowBytes) + ((counters >> 8) & kLowBytes);
  return static_cast<std::size_t>((pairs * 0x0001000100010001U) >> 48);
}

/// The high bits of the bytes right after those whose high bits mask holds, in
/// address order; earlier is the mask of the word before, whose last byte comes right
/// before this word's first.
std::uint64_t nextBytesOf(std::uint64_t mask, std::uint64_t earlier) {
  if constexpr (std::endian::native == std::endian::little) {
    return mask << 8 | earlier >> 56;
  } else {
    return mask >> 8 | earlier << 56;
  }
}

/// The line ends among bytes, but for a CR at their very end, whose LF may come
/// next: every LF, and every CR that no LF follows, since CR LF is one line end.
/// Eight bytes at a time, with a counter a byte wide for each of the eight.
std::size_t countLineEnds(std::string_view bytes) {
  constexpr std::uint64_t kEveryLf = everyByteIs('\n');
  constexpr std::uint64_t kEveryCr = everyByteIs('\r');
  const char* const data = bytes.data();
  std::size_t lineFeeds = 0;
  std::size_t carriageReturns = 0;
  std::size_t crLfs = 0;
  std::size_t at = 0;
  std::uint64_t crsBefore = 0; ///< the CRs of the word before
  while (bytes.size() - at >= 8) {
    std::uint64_t lfCounters = 0;
    std::uint64_t crCounters = 0;
    std::uint64_t crLfCounters = 0;
    const std::size_t stop = at + 8 * std::min<std::size_t>((bytes.size() - at) / 8, 255);
    for (; at < stop; at += 8) {
      const std::uint64_t eight = loadEightBytes(data + at);
      const std::uint64_t lfs = bytesEqualTo(eight, kEveryLf);
      const std::uint64_t crs = bytesEqualTo(eight, kEveryCr);
      lfCounters += lfs >> 7;
      crCounters += crs >> 7;
      // An LF right after a CR, the word before's last byte included.
      crLfCounters += (lfs & nextBytesOf(crs, crsBefore)) >> 7;
      crsBefore = crs;
    }
    lineFeeds += sumOfByteCounters(lfCounters);
    carriageReturns += sumOfByteCounters(crCounters);
    crLfs += sumOfByteCounters(crLfCounters);
  }
  for (; at < bytes.size(); ++at) {
    lineFeeds += data[at] == '\n' ? 1 : 0;
    carriageReturns += data[at] == '\r' ? 1 : 0;
    crLfs += data[at] == '\n' && at > 0 && data[at - 1] == '\r' ? 1 : 0;
  }
  const std::size_t crAtEnd = bytes.empty() || bytes.back() != '\r' ? 0 : 1;
  return lineFeeds + carriageReturns - crLfs - crAtEnd;
}

/// True when a document of these bytes and lines takes more than capacity.
bool exceedsCapacity(std::uint64_t capacity, std::uint64_t bytes, std::size_t lines) {
  return bytes > capacity || lines > (capacity - bytes) / kBytesPerLine;
}

} // namespace

std::uint64_t documentCapacity() {
  const std::optional<std::uint64_t> available = availableMemory();
  return available ? *available / 2 : std::numeric_limits<std::uint64_t>::max();
}

bool exceedsDocumentCapacity(std::uint64_t bytes, std::size_t lines) {
  return exceedsCapacity(documentCapacity(), bytes, lines);
}

void assumeAvailableMemoryForTests(std::optional<std::uint64_t> bytes) {
  assumedAvailableMemory() = bytes;
}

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
  m_lineEnds += countLineEnds(part);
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
TextFileReader::TextFileReader(const std::string& path)
    : m_capacity(documentCapacity()), m_file(pathWithinCapacity(path, m_capacity), m_capacity) {}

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
    // The capacity taken when the file was opened: the memory is not asked again.
    if (exceedsCapacity(m_capacity, m_file.readBytes(), m_lines.lines())) {
      refuseAsTooLarge();
    }
  } while (!isComplete() && !nextPartMovesContents() && std::chrono::steady_clock::now() - start < time);
}

bool TextFileReader::looksBeyondCapacity() const {
  const std::uint64_t read = readBytes();
  if (read == 0) {
    return false;
  }
  const std::uint64_t expected = std::max<std::uint64_t>(expectedBytes(), read);
  const auto lines = static_cast<std::uint64_t>(static_cast<double>(m_lines.lines()) * static_cast<double>(expected) /
                                                static_cast<double>(read));
  return exceedsCapacity(m_capacity, expected, lines);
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
