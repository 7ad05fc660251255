// Fuzzes the encoding detection of every open: whatever the bytes, it returns, and
// what it returns holds. UTF-8 only for valid UTF-8 with a character beyond ASCII or
// a byte-order mark, and never with a C1 control; the text is the file's bytes, less
// the mark only when the format keeps one; anything else is Windows-1251. The format
// told while the bytes arrive in parts is the format of the whole.

#include "platform/text_encoding.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool holdsByteBeyondAscii(std::string_view bytes) {
  for (const char byte : bytes) {
    if (static_cast<unsigned char>(byte) >= 0x80) {
      return true;
    }
  }
  return false;
}

/// C2 followed by 80..9F: in valid UTF-8, a character U+0080 to U+009F.
bool holdsC1Control(std::string_view bytes) {
  for (std::size_t at = bytes.find('\xC2'); at != std::string_view::npos; at = bytes.find('\xC2', at + 1)) {
    if (at + 1 < bytes.size() && static_cast<unsigned char>(bytes[at + 1]) < 0xA0) {
      return true;
    }
  }
  return false;
}

/// Tells the format as the bytes arrive: a head cut after a line end, then parts of
/// the sizes the bytes themselves pick; it must agree with the whole.
void checkArrivingFormat(std::string_view bytes, std::optional<scrivlet::TextEncoding> chosen, std::size_t headFrom) {
  using namespace scrivlet;
  const std::size_t headEnd = bytes.find_first_of("\r\n", headFrom);
  if (headEnd == std::string_view::npos) {
    return;
  }
  ArrivingTextFormat format(bytes.substr(0, headEnd + 1), chosen);
  for (std::size_t arrived = headEnd + 1; arrived < bytes.size();) {
    arrived = std::min(bytes.size(), arrived + 1 + static_cast<unsigned char>(bytes[arrived]) % 64);
    format.follow(bytes.substr(0, arrived));
  }
  check(format.finish(bytes) == readTextFileInFirstOf(bytes, {chosen}).format);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace scrivlet;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const std::optional<TextEncoding> chosen : {std::optional<TextEncoding>{}, std::optional{TextEncoding::Utf8},
                                                    std::optional{TextEncoding::Koi8R}}) {
    for (const std::size_t headFrom : {bytes.size() / 3, bytes.size() * 4 / 5}) {
      checkArrivingFormat(bytes, chosen, headFrom);
    }
  }
  const DocumentBytes detected = detectTextFileFormat(bytes);
  const bool mark = bytes.starts_with(kUtf8ByteOrderMark);
  if (detected.format.encoding == TextEncoding::Windows1251) {
    check(detected.format == TextFileFormat{});
    check(detected.text.data() == bytes.data() && detected.text.size() == bytes.size());
    return 0;
  }
  check(detected.format.encoding == TextEncoding::Utf8);
  check(detected.format.byteOrderMark == mark);
  check(detected.text == bytes.substr(mark ? kUtf8ByteOrderMark.size() : 0));
  check(isValidUtf8(detected.text));
  if (!mark) {
    check(holdsByteBeyondAscii(bytes));
    check(!holdsC1Control(bytes));
  }
  return 0;
}
