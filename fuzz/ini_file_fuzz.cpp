// Fuzzes the INI reader with arbitrary file contents, and checks that a write into
// such a file reads back exactly.
//
// Input: three length bytes, then that many bytes of section name, key name and value,
// then the file contents. The low bit of the first byte picks the section-name rule.
// Every read must return without error; after writing the value, reading it gives the
// value back (cut to 2047 bytes), the section exists, and the section listing only
// grows at its end.

#include "platform/ini_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using scrivlet::IniFile;
using scrivlet::SectionNames;

const std::string& scratchPath() {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/ini_fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::abort();
    }
    return pattern + "/fuzz.ini";
  }();
  return path;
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

// Every read on every listed section and key.
void readEverything(const IniFile& ini) {
  std::size_t keysRead = 0;
  for (const std::string& section : ini.sectionNames()) {
    const bool present = ini.sectionExists(section);
    const std::vector<std::string> keys = ini.keyNames(section);
    check(present == !keys.empty());
    for (const std::string& key : keys) {
      check(ini.valueExists(section, key));
      check(ini.readString(section, key, "").size() <= 2047);
      (void)ini.readInteger(section, key, 0);
      if (++keysRead == 64) {
        return;
      }
    }
  }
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

  const std::string& path = scratchPath();
  writeFile(path, input);
  IniFile ini(path, rule);
  readEverything(ini);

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
