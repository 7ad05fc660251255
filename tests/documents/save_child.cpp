// A child process for the tests of interrupted saves: saves one version of the test
// document through the program's own writer, the way the text save (plain) or the
// encrypted save and scrivlet-crypt (encrypted) do, and is killed by the test at a
// random instant.
//
//   save_child plain|encrypted <target> <version 0 or 1>
//
// It writes one byte to standard output when the document is ready and the save
// begins, so the test can time its signal from there.

#include "documents/save_documents.h"
#include "encryption/document_crypt.h"
#include "platform/error.h"
#include "platform/file_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

using namespace scrivlet;

void saveEncrypted(const std::string& target, std::string_view text) {
  AtomicFileWriter writer(target);
  std::size_t position = 0;
  const ByteSource source = [&](std::span<unsigned char> buffer) {
    const std::size_t count = std::min(buffer.size(), text.size() - position);
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(position), count, buffer.begin());
    position += count;
    return count;
  };
  const ByteSink sink = [&](std::span<const unsigned char> bytes) {
    writer.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  };
  encryptStream(testing::saveTestKey(), source, sink, text.size());
  writer.commit();
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: save_child plain|encrypted <target> <version>\n", stderr);
    return 2;
  }
  const std::string mode = argv[1];
  const std::string target = argv[2];
  const std::string text = testing::saveTestDocument(std::strcmp(argv[3], "1") == 0 ? 1 : 0);
  if (mode == "encrypted") {
    (void)testing::saveTestKey();
  }
  if (::write(STDOUT_FILENO, "s", 1) != 1) {
    return 2;
  }
  try {
    if (mode == "plain") {
      writeWholeFile(target, text);
    } else {
      saveEncrypted(target, text);
    }
  } catch (const ScrivletError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
