#include "encryption/code_text.h"

namespace scrivlet {

std::string codeTextFromFileBytes(std::string_view bytes) {
  // Room for the longest result (every byte a lone CR or LF that becomes CR LF), so
  // the text never outgrows its buffer and a caller that wipes it leaves no copy.
  std::string text;
  text.reserve(2 * bytes.size());
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    const char byte = bytes[index];
    if (byte == '\r' || byte == '\n') {
      text += "\r\n";
      if (byte == '\r' && index + 1 < bytes.size() && bytes[index + 1] == '\n') {
        ++index;
      }
      continue;
    }
    text.push_back(byte);
  }
  return text;
}

} // namespace scrivlet
