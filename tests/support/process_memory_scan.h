#pragma once

// Scans the process's own readable memory (/proc/self/maps and /proc/self/mem) for
// byte patterns, to show that no copy of a secret is left behind. What a test keeps
// on purpose (the secret it works from, the patterns and the read buffer) lives in
// one mapping of its own, the ScanArea, which the scan leaves out.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SCRIVLET_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCRIVLET_ADDRESS_SANITIZER 1
#endif
#endif

namespace scrivlet::testing::memory_scan {

using Pattern = std::span<const unsigned char>;

constexpr std::size_t kReadChunk = 1 << 20;
constexpr std::size_t kPatternRoom = 1 << 16;
// Larger mappings are address space reserved but never touched (a sanitizer's shadow,
// an allocator's arena): reading them would only page in zeros.
constexpr std::uint64_t kLargestScannedMapping = std::uint64_t{1} << 30;

// One private mapping, left out of every scan: the read buffer and the patterns.
class ScanArea {
public:
  ScanArea() {
    m_base = static_cast<unsigned char*>(
        ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (m_base == MAP_FAILED) {
      m_base = nullptr;
    }
  }
  ~ScanArea() {
    if (m_base != nullptr) {
      ::munmap(m_base, kSize);
    }
  }
  ScanArea(const ScanArea&) = delete;
  ScanArea& operator=(const ScanArea&) = delete;

  bool isReady() const { return m_base != nullptr; }

  /// Room for a pattern of the given size, after those taken before.
  std::span<unsigned char> takeRoom(std::size_t size) {
    if (m_patternsUsed + size > kPatternRoom) {
      throw std::length_error("scan area full");
    }
    const std::span<unsigned char> room(m_base + kReadRoom + m_patternsUsed, size);
    m_patternsUsed += size;
    return room;
  }

  /// How often each pattern occurs in the process's readable memory outside this area.
  std::vector<std::size_t> countInProcessMemory(const std::vector<Pattern>& patterns) const {
    std::vector<std::size_t> counts(patterns.size(), 0);
    std::size_t longest = 0;
    for (const Pattern& pattern : patterns) {
      longest = std::max(longest, pattern.size());
    }
    const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (memory < 0) {
      throw std::runtime_error("/proc/self/mem cannot be opened");
    }
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
      std::uint64_t start = 0;
      std::uint64_t end = 0;
      if (!readableRange(line, start, end)) {
        continue;
      }
      for (std::uint64_t chunk = start; chunk < end; chunk += kReadChunk) {
        // Each chunk is read with the overlap a pattern needs to span its end; a
        // match is counted in the chunk where it starts.
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kReadChunk + longest, end - chunk));
        const ssize_t got = ::pread(memory, m_base, wanted, static_cast<off_t>(chunk));
        if (got <= 0) {
          continue;
        }
        countIn(std::span<const unsigned char>(m_base, static_cast<std::size_t>(got)), patterns, counts);
      }
    }
    ::close(memory);
    return counts;
  }

private:
  static constexpr std::size_t kReadRoom = kReadChunk + kPatternRoom;
  static constexpr std::size_t kSize = kReadRoom + kPatternRoom;

  // Parses one line of /proc/self/maps: true for a readable mapping worth reading.
  bool readableRange(const std::string& line, std::uint64_t& start, std::uint64_t& end) const {
    std::istringstream fields(line);
    char dash = 0;
    std::string permissions;
    fields >> std::hex >> start >> dash >> end >> permissions;
    if (!fields || permissions.empty() || permissions[0] != 'r' || end - start > kLargestScannedMapping) {
      return false;
    }
    // The kernel's pages for the vDSO's data cannot be read through /proc/self/mem.
    if (line.find("[vvar") != std::string::npos || line.find("[vsyscall]") != std::string::npos) {
      return false;
    }
    const auto ownStart = reinterpret_cast<std::uintptr_t>(m_base);
    return end <= ownStart || start >= ownStart + kSize;
  }

  static void countIn(std::span<const unsigned char> bytes, const std::vector<Pattern>& patterns,
                      std::vector<std::size_t>& counts) {
    for (std::size_t index = 0; index < patterns.size(); ++index) {
      const Pattern pattern = patterns[index];
      const unsigned char* cursor = bytes.data();
      const unsigned char* const stop = bytes.data() + std::min(bytes.size(), kReadChunk + pattern.size() - 1);
      while (cursor + pattern.size() <= stop) {
        const void* found = ::memmem(cursor, static_cast<std::size_t>(stop - cursor), pattern.data(), pattern.size());
        if (found == nullptr) {
          break;
        }
        ++counts[index];
        cursor = static_cast<const unsigned char*>(found) + 1;
      }
    }
  }

  unsigned char* m_base = nullptr;
  std::size_t m_patternsUsed = 0;
};

/// Why the scan cannot run here, or nothing.
inline const char* reasonToSkip(const ScanArea& area) {
#ifdef SCRIVLET_ADDRESS_SANITIZER
  (void)area;
  return "the address sanitizer keeps freed memory in quarantine and reserves terabytes of shadow";
#else
  const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (!area.isReady() || memory < 0) {
    return "the process cannot read its own memory here";
  }
  ::close(memory);
  return nullptr;
#endif
}

// Random printable characters, with blanks only where the given line length puts a
// CR LF, written straight into the scan area so that the test holds no other copy.
inline std::string_view writeRandomCodeText(std::span<unsigned char> room, std::size_t lineLength) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> printable('!', '~');
  for (std::size_t index = 0; index < room.size(); ++index) {
    const std::size_t inLine = index % (lineLength + 2);
    room[index] = inLine == lineLength ? '\r' : inLine == lineLength + 1 ? '\n' : static_cast<unsigned char>(printable(random));
  }
  return {reinterpret_cast<const char*>(room.data()), room.size()};
}

} // namespace scrivlet::testing::memory_scan
