// Fuzzes the INI reader with arbitrary file contents, checks that what it reads
// survives being written back, and that a write into such a file reads back exactly.
//
// Input: three length bytes, then that many bytes of section name, key name and value,
// then the file contents. The low bit of the first byte picks the section-name rule.
// Every read must return without error. The sections, keys and values read (the first
// 16 keys) are written into an empty file and read from it again: the same sections
// in the same order, each with the same keys in the same order and the same values.
// After writing the fuzzed value into the file, reading it gives the value back (cut
// to 2047 bytes), the section exists, and the section listing only grows at its end.
//
// Every operation opens, reads and replaces its file, with an fsync per write, so the
// files live in a folder on a memory-backed file system (/dev/shm where there is one),
// removed when the run ends; and each key read costs three reads of the file and one
// write, so only the first 16 keys are read, which reach all the code more would.

#include "platform/ini_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

using scrivlet::IniFile;
using scrivlet::SectionNames;

// The scratch folder, made once and removed at the end of the run. Its name is never
// freed: the handler that removes the folder runs after static objects are gone.
const std::string& scratchFolder() {
  static const std::string* const folder = [] {
    const char* memoryBacked = "/dev/shm";
    const char* temporary = std::getenv("TMPDIR");
    std::string base = "/tmp";
    if (::access(memoryBacked, W_OK) == 0) {
      base = memoryBacked;
    } else if (temporary != nullptr && *temporary != '\0') {
      base = temporary;
    }
    std::string pattern = base + "/ini_fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::abort();
    }
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratchFolder(), ignored);
    });
    return new std::string(pattern);
  }();
  return *folder;
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::abort();
  }
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    std::abort();
  }
  std::fclose(out);
}

std::string_view take(std::string_view& input, std::size_t count) {
  const std::string_view part = input.substr(0, count);
  input.remove_prefix(part.size());
  return part;
}

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

struct Entry {
  std::string section;
  std::string key;
  std::string value;
  bool operator==(const Entry&) const = default;
};

constexpr std::size_t kEntriesRead = 16;

// Every read on every listed section and key, as far as the first 16 keys; returns
// the values read.
std::vector<Entry> readEverything(const IniFile& ini) {
  std::vector<Entry> entries;
  for (const std::string& section : ini.sectionNames()) {
    const bool present = ini.sectionExists(section);
    const std::vector<std::string> keys = ini.keyNames(section);
    check(present == !keys.empty());
    for (const std::string& key : keys) {
      check(ini.valueExists(section, key));
      std::string value = ini.readString(section, key, "");
      check(value.size() <= 2047);
      (void)ini.readInteger(section, key, 0);
      entries.push_back({section, key, std::move(value)});
      if (entries.size() == kEntriesRead) {
        return entries;
      }
    }
  }
  return entries;
}

// The sections of the entries, each once, in order of first appearance.
std::vector<std::string> sectionsOf(const std::vector<Entry>& entries) {
  std::vector<std::string> sections;
  for (const Entry& entry : entries) {
    if (sections.empty() || sections.back() != entry.section) {
      sections.push_back(entry.section);
    }
  }
  return sections;
}

// Writes the entries into an empty file and reads them back.
void checkWrittenBack(const std::vector<Entry>& entries, SectionNames rule) {
  const std::string path = scratchFolder() + "/copy.ini";
  std::filesystem::remove(path);
  IniFile copy(path, rule);
  for (const Entry& entry : entries) {
    copy.writeString(entry.section, entry.key, entry.value);
  }
  check(copy.sectionNames() == sectionsOf(entries));
  check(readEverything(copy) == entries);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) {
    return 0;
  }
  const auto rule = (data[0] & 1) != 0 ? SectionNames::AsFileNames : SectionNames::CaseBlind;
  std::string_view input(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::string section(take(input, data[0] >> 1));
  const std::string key(take(input, data[1]));
  const std::string value(take(input, data[2] * 16u));

  const std::string path = scratchFolder() + "/fuzz.ini";
  writeFile(path, input);
  IniFile ini(path, rule);
  checkWrittenBack(readEverything(ini), rule);

  const std::vector<std::string> before = ini.sectionNames();
  ini.writeString(section, key, value);
  check(ini.readString(section, key, "") == std::string_view(value).substr(0, 2047));
  check(ini.valueExists(section, key));
  check(ini.sectionExists(section));
  const std::vector<std::string> after = ini.sectionNames();
  check(after.size() >= before.size());
  check(std::equal(before.begin(), before.end(), after.begin()));
  readEverything(ini);
  return 0;
}
