// The encoding detection every open runs over a whole file before the first screen:
// 50 MiB (SCRIVLET_BENCH_MIB for another size) of Russian prose in UTF-8, Latin text
// with signs in UTF-8, the Russian prose in Windows-1251, and ASCII text. The UTF-8 file is the costly one: every
// character is checked and weighed; 1251 prose fails UTF-8 at its first word, and
// ASCII goes eight bytes at a time.

#include "benchmark_run.h"
#include "platform/code_page.h"
#include "platform/text_encoding.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace scrivlet;
using namespace scrivlet::bench;

std::size_t documentBytes() {
  const char* mebibytes = std::getenv("SCRIVLET_BENCH_MIB");
  const long value = mebibytes != nullptr ? std::strtol(mebibytes, nullptr, 10) : 50;
  return static_cast<std::size_t>(value > 0 ? value : 50) << 20;
}

/// On a shared machine the fastest repetition is the one least disturbed by others.
double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

/// Text of about the given size made of the words, with a line end after about 70 bytes.
std::string textOf(std::initializer_list<std::string_view> words, std::string_view lineEnd) {
  const std::size_t length = documentBytes();
  std::string text;
  text.reserve(length + 80);
  std::size_t lineStart = 0;
  for (std::size_t i = 0; text.size() < length; ++i) {
    text += words.begin()[(i * 7 + i / 5) % words.size()];
    if (text.size() - lineStart >= 70) {
      text += lineEnd;
      lineStart = text.size();
    }
  }
  return text;
}

const std::string& utf8Prose() {
  static const std::string text =
      textOf({"слово ", "текст ", "и ", "документ, ", "Scrivlet ", "строка. ", "«ёлка» ", "— "}, "\n");
  return text;
}

/// UTF-8 that never shows words of non-ASCII letters: every character is weighed to
/// the end, the slowest case.
const std::string& utf8Signs() {
  static const std::string text = textOf({"«quote» ", "20 °C ", "© 2024 ", "a — b ", "x\u00A0y "}, "\n");
  return text;
}

const std::string& cp1251Prose() {
  static const std::string text = cp1251FromUtf8(utf8Prose());
  return text;
}

const std::string& asciiText() {
  static const std::string text = textOf({"word ", "text ", "and ", "document, ", "Scrivlet ", "line. "}, "\r\n");
  return text;
}

void detect(benchmark::State& state, const std::string& bytes, TextEncoding expected) {
  for (auto _ : state) {
    const DocumentBytes detected = detectTextFileFormat(bytes);
    if (detected.format.encoding != expected) {
      state.SkipWithError("the text was not told right");
      return;
    }
    benchmark::DoNotOptimize(detected.text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_DetectUtf8Prose(benchmark::State& state) {
  detect(state, utf8Prose(), TextEncoding::Utf8);
}
void BM_DetectUtf8Signs(benchmark::State& state) {
  detect(state, utf8Signs(), TextEncoding::Utf8);
}
void BM_Detect1251Prose(benchmark::State& state) {
  detect(state, cp1251Prose(), TextEncoding::Windows1251);
}
void BM_DetectAscii(benchmark::State& state) {
  detect(state, asciiText(), TextEncoding::Windows1251);
}

BENCHMARK(BM_DetectUtf8Prose)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", fastest);
BENCHMARK(BM_DetectUtf8Signs)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Detect1251Prose)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ComputeStatistics("min", fastest);
BENCHMARK(BM_DetectAscii)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", fastest);

} // namespace

int main(int argc, char** argv) {
  return runBenchmarks(argc, argv, {.setUp = [] {
                                      utf8Prose();
                                      utf8Signs();
                                      cp1251Prose();
                                      asciiText();
                                    }});
}
