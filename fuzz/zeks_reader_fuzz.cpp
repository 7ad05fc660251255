// Fuzzes the reading of ".zeks" files: the header parser and the chunk reader, under
// a fixed key derived once outside the loop. The first byte picks the size of the
// pieces the source hands out; the second picks what the rest is: a whole file (the
// header parser's ground), or a body behind a valid header of the fixed key with a
// chunk size of 64 (the chunk reader's ground).
//
// Whole and streamed reads must agree; a refusal must name a chunk that lies in the
// file; a file that reads to the end must be exactly what writing its text again
// under the same key and stream header gives.
//
// Seeds (fuzz/corpus/zeks_reader_fuzz): for texts of 0, 1, 64, 65 and 200 bytes, the
// file the writer makes under fixedKey() and kStreamHeader at chunk size 64, once as
// a whole file (second byte 0) and once as its body alone (second byte 1).

#include "encryption/zeks_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace scrivlet;

constexpr std::string_view kCodeText = "A fixed code text for fuzzing the sealed format, long enough.";
constexpr ZeksSalt kSalt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr ZeksStreamHeader kStreamHeader = {0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB,
                                            0xFC, 0xFD, 0xFE, 0xFF, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr std::uint32_t kChunkSize = 64;

const std::shared_ptr<const ZeksKey>& fixedKey() {
  static const auto key = deriveZeksKey(kCodeText, kSalt, ZeksKdfParameters{1, 8192}).key;
  return key;
}

std::string fileOf(std::string_view text, const ZeksHeader& header) {
  std::string file;
  ZeksWriter writer(
      fixedKey(), header.encoding, [&](std::span<const unsigned char> bytes) { file.append(bytes.begin(), bytes.end()); },
      header.chunkSize, header.streamHeader);
  writer.write({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
  writer.finish();
  return file;
}

struct Read {
  ZeksFailure failure;
  std::string text;
  ZeksHeader header;
};

Read readInPieces(const std::string& file, std::size_t piece) {
  std::size_t position = 0;
  ZeksReader reader([&](std::span<unsigned char> buffer) {
    const std::size_t count = std::min({piece, buffer.size(), file.size() - position});
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(position), count, buffer.begin());
    position += count;
    return count;
  });
  Read read;
  if (reader.readHeader() != ZeksRead::Good || reader.authenticate(fixedKey()) != ZeksRead::Good) {
    read.failure = reader.failure();
    return read;
  }
  read.header = reader.header();
  std::vector<unsigned char> chunk;
  while (!reader.atEnd()) {
    if (reader.nextChunk(chunk) != ZeksRead::Good) {
      read.failure = reader.failure();
      return read;
    }
    read.text.append(chunk.begin(), chunk.end());
  }
  return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fixedKey()) {
    std::abort();
  }
  if (size < 2) {
    return 0;
  }
  const std::size_t piece = 1 + data[0] % 128U;
  std::string file;
  if (data[1] & 1U) {
    ZeksHeader header;
    header.chunkSize = kChunkSize;
    header.streamHeader = kStreamHeader;
    const ZeksHeaderBytes bytes = encodeZeksHeader(header, *fixedKey());
    file.assign(bytes.begin(), bytes.end());
  }
  file.append(reinterpret_cast<const char*>(data) + 2, size - 2);

  const Read whole = readInPieces(file, file.size() + 1);
  const Read streamed = readInPieces(file, piece);
  if (whole.failure != streamed.failure || whole.text != streamed.text) {
    std::abort();
  }
  const ZeksFailure& failure = whole.failure;
  if (failure.outcome == ZeksRead::DamagedChunk &&
      (failure.chunkNumber == 0 || failure.chunkOffset < zeks::kHeaderSize || failure.chunkOffset >= file.size())) {
    std::abort();
  }
  if (failure.outcome == ZeksRead::Good && fileOf(whole.text, whole.header) != file) {
    std::abort();
  }
  return 0;
}
