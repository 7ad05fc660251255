// Speed of the encryption core: the body transform against memcpy over the same
// 64 MiB buffer in the same run (with their ratio printed at the end), the literal
// bit-by-bit transform for scale, and the key derivation.

#include "benchmark_run.h"
#include "encryption/cipher.h"
#include "encryption/key_schedule.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace scrivlet;
using namespace scrivlet::bench;

constexpr std::size_t kBufferSize = 64 << 20;

std::vector<unsigned char>& sourceBuffer() {
  static std::vector<unsigned char> buffer = [] {
    std::vector<unsigned char> bytes(kBufferSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<unsigned char>(i * 131 + (i >> 12));
    }
    return bytes;
  }();
  return buffer;
}

std::vector<unsigned char>& copyBuffer() {
  static std::vector<unsigned char> buffer(kBufferSize, 1);
  return buffer;
}

const std::string kCodeText = "The quick brown fox jumps over the lazy dog 0123456789";

const std::shared_ptr<const KeyMaterial>& benchKey() {
  static const auto key = deriveKeyDigits(kCodeText).key;
  return key;
}

void transformInPlace(const std::shared_ptr<const KeyMaterial>& key, unsigned char* bytes, std::size_t size) {
  BodyTransform transform(key, size);
  for (std::size_t offset = 0; offset < size; offset += kCipherBlockSize) {
    transform.CryptBlock(bytes + offset, std::min(kCipherBlockSize, size - offset));
  }
}

void BM_Memcpy(benchmark::State& state) {
  auto& source = sourceBuffer();
  auto& copy = copyBuffer();
  for (auto _ : state) {
    std::memcpy(copy.data(), source.data(), source.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBufferSize));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The transform as the encrypted open and save run it: block by block, in place,
// over the same buffer memcpy reads.
void BM_BodyTransform(benchmark::State& state) {
  auto& buffer = sourceBuffer();
  const auto& key = benchKey();
  for (auto _ : state) {
    transformInPlace(key, buffer.data(), buffer.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBufferSize));
}
BENCHMARK(BM_BodyTransform)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The transform as written in its plain form: 15 bit toggles per byte of a long
// document, one key digit each. For scale only, over 1 MiB.
void BM_BitLoopTransform(benchmark::State& state) {
  std::vector<unsigned char> body(sourceBuffer().begin(), sourceBuffer().begin() + (1 << 20));
  const KeyMaterial& key = *benchKey();
  for (auto _ : state) {
    unsigned cursor = (100U * key.digit(1764) + 10U * key.digit(15392) + key.digit(7468)) % 256;
    for (std::size_t start = 0; start < body.size(); start += kCipherBlockSize) {
      const std::size_t count = std::min(kCipherBlockSize, body.size() - start);
      for (unsigned cycle = 0; cycle < 3; ++cycle) {
        unsigned step = 100U * key.digit(cursor) + 10U * key.digit(cursor + 137) + key.digit(cursor + 348);
        cursor = (cursor + (step == 0 ? 169 : step)) % 256;
        std::size_t run = cursor;
        for (unsigned sweep = 0; sweep < 5; ++sweep) {
          for (std::size_t x = 0; x < count; ++x) {
            body[start + x] ^= static_cast<unsigned char>(1U << key.digit(run++));
          }
        }
      }
    }
    benchmark::DoNotOptimize(body.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_BitLoopTransform)->Unit(benchmark::kMillisecond);

void BM_DeriveKeyDigits(benchmark::State& state) {
  std::string codeText = kCodeText;
  if (state.range(0) > 0) {
    codeText.clear();
    for (std::int64_t i = 0; i < state.range(0); ++i) {
      codeText.push_back(static_cast<char>('!' + (i * 7) % 90));
    }
  }
  for (auto _ : state) {
    auto result = deriveKeyDigits(codeText);
    benchmark::DoNotOptimize(result.key.get());
  }
}
// 0: a short code text of 54 characters, laid end to end; 13000: the longest that counts.
BENCHMARK(BM_DeriveKeyDigits)->Arg(0)->Arg(13000)->Unit(benchmark::kMicrosecond);

// Prints the transform's throughput as a multiple of memcpy's once both have run.
void printRatios(const SummaryReporter& results) {
  const auto& runs = results.lastRuns();
  const auto memcpyRun = runs.find("BM_Memcpy/min_time:2.000");
  if (memcpyRun == runs.end() || !memcpyRun->second.counters.contains("bytes_per_second")) {
    return;
  }
  const double memcpyRate = memcpyRun->second.counters.at("bytes_per_second");
  for (const auto& [name, run] : runs) {
    const auto rate = run.counters.find("bytes_per_second");
    if (name.starts_with("BM_Memcpy") || rate == run.counters.end()) {
      continue;
    }
    std::printf("%-40s %8.2f GB/s = %6.3fx memcpy (%.2f GB/s)\n", name.c_str(), rate->second / 1e9,
                rate->second / memcpyRate, memcpyRate / 1e9);
  }
}

} // namespace

// Each benchmark runs its whole minimum time in one go, in the order registered.
int main(int argc, char** argv) {
  return runBenchmarks(argc, argv, {.interleaving = Interleaving::None, .printSummary = printRatios});
}
