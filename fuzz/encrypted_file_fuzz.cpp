// Fuzzes the opening of encrypted documents: arbitrary file bytes go through the
// header check and the body decipher under a fixed key, whole and streamed in
// pieces. Both must agree, never read out of bounds, and a file that opens must
// hold a body that enciphering its text gives back byte for byte.
//
// Seeds (fuzz/corpus/encrypted_file_fuzz): files written under the fixed code below,
// for example
//   printf 'A fixed code text for fuzzing, long enough.' > code.txt
//   scrivlet-crypt encrypt --code-file code.txt some.txt corpus/seed1

#include "encryption/document_crypt.h"
#include "encryption/key_schedule.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const std::shared_ptr<const scrivlet::KeyMaterial>& fixedKey() {
  static const auto key = scrivlet::deriveKeyDigits("A fixed code text for fuzzing, long enough.").key;
  return key;
}

// FNV-1a.
std::uint32_t hashOf(std::string_view bytes) {
  std::uint32_t hash = 2166136261U;
  for (const char byte : bytes) {
    hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619U;
  }
  return hash;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace scrivlet;
  const auto& key = fixedKey();
  if (!key) {
    std::abort();
  }
  const std::string_view file(reinterpret_cast<const char*>(data), size);

  const DecryptedDocument whole = decryptDocument(key, file);

  // Streamed in pieces whose size the first byte picks, as a file whose size is
  // known beforehand or, for one input in 256 (by a hash of the input, so a run can
  // be repeated), as a pipe. A stream of unknown size takes a buffer of about 1 MiB,
  // and under the address sanitizer every such buffer is fresh memory whose page
  // faults cost some fifty times the rest of a run; a choice the fuzzer could steer,
  // such as a bit of the first byte, soon made most runs pipes.
  const std::size_t piece = size > 0 ? 1 + data[0] * 97U : 1;
  const bool sizeKnown = hashOf(file) % 256 != 0;
  std::size_t position = 0;
  const ByteSource source = [&](std::span<unsigned char> buffer) {
    const std::size_t count = std::min({piece, buffer.size(), size - position});
    std::copy_n(data + position, count, buffer.begin());
    position += count;
    return count;
  };
  std::string streamed;
  const ByteSink sink = [&](std::span<const unsigned char> bytes) { streamed.append(bytes.begin(), bytes.end()); };
  const HeaderCheck outcome =
      decryptStream(key, source, sink, sizeKnown ? std::optional<std::uint64_t>(size) : std::nullopt);

  if (outcome != whole.outcome || streamed != whole.text) {
    std::abort();
  }
  if (whole.outcome != HeaderCheck::Good) {
    if (!whole.text.empty()) {
      std::abort();
    }
    return 0;
  }
  if (whole.text.size() != size - kHeaderSize) {
    std::abort();
  }
  const std::string again = encryptDocument(key, whole.text);
  if (std::string_view(again).substr(kHeaderSize) != file.substr(kHeaderSize)) {
    std::abort();
  }
  return 0;
}
