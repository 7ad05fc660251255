// Fuzzes the 1251 conversions, reading each input two ways:
// - as 1251 bytes: to UTF-8 and back (exact and lossy) and through QString and back,
//   gives the same bytes; Qt's own UTF-8 encoder agrees with ours; lower-casing is
//   idempotent and ignores case as equalsIgnoringCase does;
// - as UTF-8: the exact conversion succeeds exactly when the text is valid UTF-8 of
//   characters 1251 has, and then gives the bytes a strict decoder below gives; the
//   lossy conversion agrees with it on such text and never grows the text.

#include "platform/code_page.h"
#include "platform/qt_text.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace scrivlet;

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// A strict UTF-8 decoder written from the standard's table of well-formed byte
// sequences: no overlong forms, no surrogates, nothing above U+10FFFF. Gives the 1251
// bytes, or nothing when the text is not well formed or holds a character 1251 lacks.
std::optional<std::string> referenceCp1251FromUtf8(std::string_view utf8) {
  std::string result;
  std::size_t i = 0;
  const auto byteAt = [&](std::size_t index) { return static_cast<unsigned char>(utf8[index]); };
  while (i < utf8.size()) {
    const unsigned lead = byteAt(i);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF; // bounds of the second byte
    char32_t character = 0;
    if (lead < 0x80) {
      length = 1;
      character = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      character = lead & 0x0F;
      low = lead == 0xE0 ? 0xA0 : 0x80;
      high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      character = lead & 0x07;
      low = lead == 0xF0 ? 0x90 : 0x80;
      high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
      return std::nullopt;
    }
    if (i + length > utf8.size()) {
      return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned next = byteAt(i + k);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
        return std::nullopt;
      }
      character = (character << 6) | (next & 0x3F);
    }
    const auto byte = cp1251FromUnicode(character);
    if (!byte) {
      return std::nullopt;
    }
    result += static_cast<char>(*byte);
    i += length;
  }
  return result;
}

void checkAsCp1251(std::string_view bytes) {
  const std::string utf8 = utf8FromCp1251(bytes);
  check(cp1251FromUtf8Exact(utf8) == std::optional<std::string>(bytes));
  check(cp1251FromUtf8(utf8) == bytes);
  check(referenceCp1251FromUtf8(utf8) == std::optional<std::string>(bytes));

  const QString text = qStringFromCp1251(bytes);
  check(text.size() == static_cast<qsizetype>(bytes.size()));
  check(cp1251FromQString(text) == bytes);
  const QByteArray qtUtf8 = text.toUtf8();
  check(std::string_view(qtUtf8.constData(), static_cast<std::size_t>(qtUtf8.size())) == utf8);

  std::string lowered(bytes);
  for (char& byte : lowered) {
    const unsigned char lower = toLowerCp1251(static_cast<unsigned char>(byte));
    check(toLowerCp1251(lower) == lower);
    check(cp1251FromUnicode(unicodeFromCp1251(lower)) == lower);
    byte = static_cast<char>(lower);
  }
  check(equalsIgnoringCase(bytes, lowered));
  check(equalsIgnoringCase(lowered, bytes));
}

void checkAsUtf8(std::string_view utf8) {
  const std::optional<std::string> exact = cp1251FromUtf8Exact(utf8);
  check(exact == referenceCp1251FromUtf8(utf8));
  const std::string lossy = cp1251FromUtf8(utf8);
  check(lossy.size() <= utf8.size());
  if (exact) {
    check(lossy == *exact);
    check(utf8FromCp1251(*exact) == utf8);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  checkAsCp1251(input);
  checkAsUtf8(input);
  return 0;
}
