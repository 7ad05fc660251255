// Speed and memory of the ".zeks" core: writing and reading 64 MiB beyond the key
// derivation, the key derivation at the default cost, and a 1 GiB text streamed from
// the writer straight into the reader, whose peak memory must stay at a few chunks
// (the process's peak resident size is printed as a counter).

#include "benchmark_run.h"
#include "encryption/zeks_stream.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace {

using namespace scrivlet;
using namespace scrivlet::bench;

constexpr std::size_t kTextSize = std::size_t{64} << 20;
constexpr std::string_view kCodeText = "A code text for the benchmark of the sealed format, long enough.";
constexpr ZeksSalt kSalt{};

const std::shared_ptr<const ZeksKey>& cheapKey() {
  static const auto key = deriveZeksKey(kCodeText, kSalt, ZeksKdfParameters{1, 8192}).key;
  return key;
}

const std::vector<unsigned char>& text() {
  static const std::vector<unsigned char> bytes = [] {
    std::vector<unsigned char> result(kTextSize);
    for (std::size_t i = 0; i < result.size(); ++i) {
      result[i] = static_cast<unsigned char>(i * 131 + (i >> 12));
    }
    return result;
  }();
  return bytes;
}

std::string fileOf(const std::vector<unsigned char>& plain) {
  std::string file;
  file.reserve(plain.size() + plain.size() / 1000 + 4096);
  ZeksWriter writer(cheapKey(), TextEncoding::Windows1251,
                    [&](std::span<const unsigned char> bytes) { file.append(bytes.begin(), bytes.end()); });
  writer.write(plain);
  writer.finish();
  return file;
}

double peakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// 1 GiB of text written and read back through a pipe of a chunk or so: the reader's
// source asks the writer for more text whenever it runs dry. Registered first, so
// that its peak is not the other benchmarks' buffers.
void BM_ZeksGiBPipe(benchmark::State& state) {
  constexpr std::size_t kPipeText = std::size_t{1} << 30;
  const std::vector<unsigned char> piece(std::size_t{1} << 16, 'x');
  for (auto _ : state) {
    std::deque<unsigned char> pipe;
    ZeksWriter writer(cheapKey(), TextEncoding::Windows1251,
                      [&](std::span<const unsigned char> bytes) { pipe.insert(pipe.end(), bytes.begin(), bytes.end()); });
    std::size_t fed = 0;
    std::size_t received = 0;
    const ZeksFailure failure = readZeksStream(
        [&](std::span<unsigned char> buffer) {
          while (pipe.empty() && fed <= kPipeText) {
            if (fed == kPipeText) {
              writer.finish();
              ++fed;
              break;
            }
            writer.write(piece);
            fed += piece.size();
          }
          const std::size_t count = std::min(buffer.size(), pipe.size());
          std::copy_n(pipe.begin(), count, buffer.begin());
          pipe.erase(pipe.begin(), pipe.begin() + static_cast<std::ptrdiff_t>(count));
          return count;
        },
        [](const ZeksHeader&) { return cheapKey(); },
        [&](std::span<const unsigned char> bytes) { received += bytes.size(); });
    if (failure.outcome != ZeksRead::Good || received != kPipeText) {
      state.SkipWithError("the pipe did not read back");
    }
  }
  state.counters["peak_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_ZeksGiBPipe)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ZeksWrite(benchmark::State& state) {
  const auto& plain = text();
  std::vector<unsigned char> out(plain.size() + plain.size() / 1000 + 4096);
  for (auto _ : state) {
    std::size_t written = 0;
    ZeksWriter writer(cheapKey(), TextEncoding::Windows1251, [&](std::span<const unsigned char> bytes) {
      std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(written));
      written += bytes.size();
    });
    writer.write(plain);
    writer.finish();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kTextSize));
}
BENCHMARK(BM_ZeksWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ZeksRead(benchmark::State& state) {
  const std::string file = fileOf(text());
  std::vector<unsigned char> out(kTextSize);
  for (auto _ : state) {
    std::size_t position = 0;
    std::size_t read = 0;
    const ZeksFailure failure = readZeksStream(
        [&](std::span<unsigned char> buffer) {
          const std::size_t count = std::min(buffer.size(), file.size() - position);
          std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(position), count, buffer.begin());
          position += count;
          return count;
        },
        [](const ZeksHeader&) { return cheapKey(); },
        [&](std::span<const unsigned char> bytes) {
          std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(read));
          read += bytes.size();
        });
    if (failure.outcome != ZeksRead::Good || read != kTextSize) {
      state.SkipWithError("the file did not read back");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kTextSize));
}
BENCHMARK(BM_ZeksRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Argon2id at 3 passes over 256 MiB, as every new file's key is derived.
void BM_ZeksKeyAtTheDefaultCost(benchmark::State& state) {
  for (auto _ : state) {
    const auto result = deriveZeksKey(kCodeText, kSalt, ZeksKdfParameters{});
    benchmark::DoNotOptimize(result.key.get());
  }
  state.counters["peak_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_ZeksKeyAtTheDefaultCost)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
  return runBenchmarks(argc, argv, {.interleaving = Interleaving::None, .printSummary = {}});
}
