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

std::size_t countTextLines(std::string_view bytes) {
  // Every LF ends a line; a CR ends one only when no LF follows it, since CR LF is
  // one line end.
  std::size_t lineEnds = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  const char* const end = bytes.data() + bytes.size();
  for (const char* cr = bytes.data();; ++cr) {
    cr = static_cast<const char*>(std::memchr(cr, '\r', static_cast<std::size_t>(end - cr)));
    if (cr == nullptr) {
      break;
    }
    if (cr + 1 == end || cr[1] != '\n') {
      ++lineEnds;
    }
  }
  return lineEnds + 1;
}

std::string readTextForTextArea(const std::string& path) {
  const auto refuseAsTooLarge = [] { throw ScrivletError("Text exceeds memo capacity"); };
  if (const auto size = fileSize(path); size && *size > kMemoCapacity) {
    refuseAsTooLarge();
  }
  std::string bytes = readWholeFile(path);
  if (bytes.size() > kMemoCapacity || exceedsTextLines(bytes)) {
    refuseAsTooLarge();
  }
  return bytes;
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
  const int descriptor = ::open(nativeFileName(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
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
