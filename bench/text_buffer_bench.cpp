// The text buffer of our own text view, on large documents of Russian prose (lines
// of about 30 bytes, a blank line after every six, CR LF):
//
//   BM_Open/{1251,UTF-8}   a 50 MiB file (SCRIVLET_BENCH_MIB for another size) read into
//                          memory and its line index completed; the peak resident
//                          memory this costs is measured in a child process and
//                          printed in the summary against the file's size
//   BM_LineIndex           the line index of a 1 GiB document (SCRIVLET_BENCH_LARGE_MIB
//                          for another size) already in memory, and BM_OpenLarge the
//                          same with the read from the page cache
//   BM_Insert/{start,middle,end}
//                          one insert into the 1 GiB document with its index complete,
//                          then the line of the new text asked: 1000 of them per run,
//                          every tenth a line end, each one an undo step of its own
//   BM_Find/{1251,UTF-8}/{rare,common}
//                          case-blind find from the start of the 50 MiB document:
//                          "жаворонок", written in capitals near its end, whose first
//                          letter is rare in the text; and "текстура", which is not
//                          there at all and whose first five letters are everywhere
//   BM_QtIndexOf/{...}     QStringView::indexOf with Qt::CaseInsensitive over the same
//                          text decoded into one QString

#include "benchmark_run.h"
#include "platform/code_page.h"
#include "textbuffer/buffer_search.h"
#include "textbuffer/text_buffer.h"
#include "textbuffer/text_codec.h"

#include <QString>
#include <QStringView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace scrivlet;
using namespace scrivlet::bench;
using namespace Qt::StringLiterals;

std::size_t mebibytesFrom(const char* variable, long fallback) {
  const char* value = std::getenv(variable);
  const long mebibytes = value != nullptr ? std::strtol(value, nullptr, 10) : fallback;
  return static_cast<std::size_t>(mebibytes > 0 ? mebibytes : fallback) << 20;
}

std::size_t documentBytes() {
  return mebibytesFrom("SCRIVLET_BENCH_MIB", 50);
}

std::size_t largeDocumentBytes() {
  return mebibytesFrom("SCRIVLET_BENCH_LARGE_MIB", 1024);
}

double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

/// The word near the end, and a word that is nowhere but starts like many.
const QString kNeedles[] = {u"жаворонок"_s, u"текстура"_s};
constexpr const char* kNeedleKinds[] = {"rare", "common"};

/// Russian prose of about length bytes in UTF-8 or 1251, with the needle's word in
/// capitals at 99 % of it.
std::string proseOf(std::size_t length, TextEncoding encoding) {
  const TextFileFormat format{encoding, false, LineBreak::CrLf};
  const std::string words[] = {encodeText(u"слово "_s, format), encodeText(u"текст "_s, format),
                               encodeText(u"и "_s, format),     encodeText(u"документ, "_s, format),
                               "Scrivlet ",                     encodeText(u"строка. "_s, format)};
  std::string text;
  text.reserve(length + 80);
  std::size_t lineStart = 0;
  std::size_t lines = 0;
  for (std::size_t i = 0; text.size() < length; ++i) {
    text += words[(i * 7 + i / 5) % std::size(words)];
    if (text.size() - lineStart >= 28) {
      text += ++lines % 6 == 0 ? "\r\n\r\n" : "\r\n";
      lineStart = text.size();
    }
  }
  text.resize(length);
  const std::string word = encodeText(u" ЖАВОРОНОК "_s, format);
  text.replace(length - length / 100, word.size(), word);
  return text;
}

constexpr TextEncoding kEncodings[] = {TextEncoding::Windows1251, TextEncoding::Utf8};

TextEncoding encodingOf(const benchmark::State& state) {
  return kEncodings[state.range(0)];
}

/// The documents on disk, made once, in a folder removed at the end.
struct Files {
  std::filesystem::path folder;
  std::filesystem::path prose[2]; ///< by kEncodings
  std::filesystem::path large;

  ~Files() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Files& files() {
  static Files made = [] {
    Files files;
    std::string pattern = (std::filesystem::temp_directory_path() / "text-buffer-bench-XXXXXX").string();
    files.folder = ::mkdtemp(pattern.data());
    for (std::size_t i = 0; i < std::size(kEncodings); ++i) {
      files.prose[i] = files.folder / (std::string(encodingName(kEncodings[i])) + ".txt");
      writeFile(files.prose[i], proseOf(documentBytes(), kEncodings[i]));
    }
    files.large = files.folder / "large.txt";
    writeFile(files.large, proseOf(largeDocumentBytes(), TextEncoding::Windows1251));
    return files;
  }();
  return made;
}

/// Reads a file into a buffer and completes its line index.
std::unique_ptr<TextBuffer> openIndexed(const std::filesystem::path& path, TextEncoding encoding) {
  auto buffer = std::make_unique<TextBuffer>(readOriginalFile(path.string(), std::uint64_t{1} << 40),
                                             TextFileFormat{encoding, false, LineBreak::CrLf});
  while (!buffer->indexSome(std::size_t{1} << 24)) {
  }
  return buffer;
}

void BM_Open(benchmark::State& state) {
  const TextEncoding encoding = encodingOf(state);
  const std::filesystem::path& path = files().prose[state.range(0)];
  std::size_t lines = 0;
  for (auto _ : state) {
    lines = openIndexed(path, encoding)->lineCount();
  }
  state.SetLabel(std::string(encodingName(encoding)) + ", " + std::to_string(lines) + " lines");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(documentBytes()));
}

/// The large document in memory, its index not built.
const std::shared_ptr<const OriginalBytes>& largeOriginal() {
  static const auto original = readOriginalFile(files().large.string(), std::uint64_t{1} << 40);
  return original;
}

void BM_LineIndex(benchmark::State& state) {
  std::size_t lines = 0;
  for (auto _ : state) {
    TextBuffer buffer(largeOriginal(), TextFileFormat{});
    lines = buffer.lineCount();
  }
  state.SetLabel(std::to_string(largeDocumentBytes() >> 20) + " MiB, " + std::to_string(lines) + " lines");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(largeDocumentBytes()));
}

void BM_OpenLarge(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(openIndexed(files().large, TextEncoding::Windows1251)->lineCount());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(largeDocumentBytes()));
}

constexpr const char* kPlaces[] = {"start", "middle", "end"};

void BM_Insert(benchmark::State& state) {
  static TextBuffer buffer(largeOriginal(), TextFileFormat{});
  buffer.lineCount();
  const std::size_t place = static_cast<std::size_t>(state.range(0));
  std::size_t count = 0;
  for (auto _ : state) {
    // Scattered over a few kilobytes of the place, so that each insert makes pieces
    // of its own rather than lengthening the last one.
    const std::size_t step = (count * 7919) % 4096;
    const std::size_t size = buffer.size();
    const std::size_t position = place == 0 ? step : place == 1 ? size / 2 + step : size - step;
    const QString text = count % 10 == 9 ? u"\n"_s : u"ж"_s;
    buffer.insert(position, text);
    benchmark::DoNotOptimize(buffer.lineOf(position));
    ++count;
  }
  state.SetLabel(std::string(kPlaces[place]) + ", " + std::to_string(buffer.spanCount()) + " pieces after");
}

struct FindSetUp {
  std::unique_ptr<TextBuffer> buffer;
  QString decoded;
  std::size_t wordStart = 0;
  qsizetype decodedWordStart = 0;
};

FindSetUp& findSetUp(TextEncoding encoding) {
  static FindSetUp setUps[std::size(kEncodings)];
  FindSetUp& setUp = setUps[encoding == TextEncoding::Utf8 ? 1 : 0];
  if (!setUp.buffer) {
    setUp.buffer = openIndexed(files().prose[encoding == TextEncoding::Utf8 ? 1 : 0], encoding);
    setUp.decoded = setUp.buffer->text(0, setUp.buffer->size());
    setUp.decodedWordStart = setUp.decoded.indexOf(u"ЖАВОРОНОК"_s);
  }
  return setUp;
}

/// Where indexOf finds a needle in the decoded text, or -1.
qsizetype expectedDecodedMatch(const FindSetUp& setUp, std::size_t needle) {
  return needle == 0 ? setUp.decodedWordStart : -1;
}

void BM_Find(benchmark::State& state) {
  const TextEncoding encoding = encodingOf(state);
  const auto needleIndex = static_cast<std::size_t>(state.range(1));
  FindSetUp& setUp = findSetUp(encoding);
  const BufferNeedle needle(kNeedles[needleIndex], encoding);
  std::optional<ByteRange> found;
  for (auto _ : state) {
    found = findForward(*setUp.buffer, needle, 0);
    benchmark::DoNotOptimize(found);
  }
  const bool right = needleIndex == 0 ? found && setUp.buffer->text(found->start, found->end) == u"ЖАВОРОНОК"_s
                                      : !found.has_value();
  if (!right) {
    state.SkipWithError("the search did not find what it should");
  }
  state.SetLabel(std::string(encodingName(encoding)) + ", " + kNeedleKinds[needleIndex]);
}

void BM_QtIndexOf(benchmark::State& state) {
  const TextEncoding encoding = encodingOf(state);
  const auto needleIndex = static_cast<std::size_t>(state.range(1));
  FindSetUp& setUp = findSetUp(encoding);
  qsizetype found = -1;
  for (auto _ : state) {
    found = QStringView(setUp.decoded).indexOf(kNeedles[needleIndex], 0, Qt::CaseInsensitive);
    benchmark::DoNotOptimize(found);
  }
  if (found != expectedDecodedMatch(setUp, needleIndex)) {
    state.SkipWithError("indexOf did not find what it should");
  }
  state.SetLabel(std::string(encodingName(encoding)) + ", " + kNeedleKinds[needleIndex]);
}

void timed(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
}

BENCHMARK(BM_Open)->DenseRange(0, 1)->Apply(timed)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_LineIndex)->Apply(timed)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OpenLarge)->Apply(timed)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Insert)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1000)->Repetitions(3);
BENCHMARK(BM_Find)->ArgsProduct({{0, 1}, {0, 1}})->Apply(timed)->Iterations(3)->Repetitions(5);
BENCHMARK(BM_QtIndexOf)->ArgsProduct({{0, 1}, {0, 1}})->Apply(timed)->Iterations(3)->Repetitions(5);

// Peak resident memory of an open, measured in a child process of this program, which
// starts small and does nothing else.

constexpr char kResidentOption[] = "--resident-of=";

long statusKiB(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::strlen(name);
  while (std::getline(status, line)) {
    if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':') {
      return std::strtol(line.c_str() + length + 1, nullptr, 10);
    }
  }
  return -1;
}

/// Child: opens the file (encoding index, then path) and prints "before peak" in KiB.
int measureResident(const char* argument) {
  const TextEncoding encoding = kEncodings[argument[0] == '1' ? 1 : 0];
  const long before = statusKiB("VmRSS");
  const auto buffer = openIndexed(argument + 2, encoding);
  std::printf("%ld %ld %zu\n", before, statusKiB("VmHWM"), buffer->lineCount());
  return 0;
}

void printResident(std::size_t index) {
  // The shell that popen starts is not this program: name it by its own path.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string command = "'" + program.string() + "' " + std::string(kResidentOption) + std::to_string(index) +
                              ",'" + files().prose[index].string() + "'";
  FILE* child = ::popen(command.c_str(), "r");
  long before = 0;
  long peak = 0;
  std::size_t lines = 0;
  const bool read = child != nullptr && std::fscanf(child, "%ld %ld %zu", &before, &peak, &lines) == 3;
  if (child != nullptr) {
    ::pclose(child);
  }
  if (!read) {
    std::printf("%s: the resident memory could not be measured\n", std::string(encodingName(kEncodings[index])).c_str());
    return;
  }
  const double fileMiB = static_cast<double>(documentBytes()) / (1 << 20);
  const double costMiB = static_cast<double>(peak - before) / 1024;
  std::printf("open %s, %.0f MiB, %zu lines: peak resident memory %.1f MiB beyond the start = %.2fx the file\n",
              std::string(encodingName(kEncodings[index])).c_str(), fileMiB, lines, costMiB, costMiB / fileMiB);
}

void printSummary(const SummaryReporter& results) {
  for (std::size_t index = 0; index < std::size(kEncodings); ++index) {
    const std::string argument = "/" + std::to_string(index);
    const Measurement* open = results.statistic("min", "BM_Open" + argument);
    if (open != nullptr) {
      std::printf("open %s: %.0f ms (fastest)\n", std::string(encodingName(kEncodings[index])).c_str(), open->realTime);
    }
    printResident(index);
    for (std::size_t needle = 0; needle < std::size(kNeedles); ++needle) {
      const std::string arguments = argument + "/" + std::to_string(needle);
      const Measurement* find = results.statistic("min", "BM_Find" + arguments);
      const Measurement* floor = results.statistic("min", "BM_QtIndexOf" + arguments);
      if (find != nullptr && floor != nullptr) {
        std::printf("find %s, %s first letter: %.1f ms, indexOf %.1f ms = %.2fx the floor (fastest)\n",
                    std::string(encodingName(kEncodings[index])).c_str(), kNeedleKinds[needle], find->realTime,
                    floor->realTime, find->realTime / floor->realTime);
      }
    }
  }
  if (const Measurement* index = results.statistic("min", "BM_LineIndex"); index != nullptr) {
    std::printf("line index of %zu MiB: %.0f ms (fastest)\n", largeDocumentBytes() >> 20, index->realTime);
  }
  if (const Measurement* open = results.statistic("min", "BM_OpenLarge"); open != nullptr) {
    std::printf("read and index of %zu MiB: %.0f ms (fastest)\n", largeDocumentBytes() >> 20, open->realTime);
  }
  for (std::size_t place = 0; place < std::size(kPlaces); ++place) {
    if (const Measurement* insert = results.statistic("median", "BM_Insert/" + std::to_string(place))) {
      std::printf("insert at the %s of %zu MiB: %.1f us each (median)\n", kPlaces[place], largeDocumentBytes() >> 20,
                  insert->realTime);
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], kResidentOption, std::strlen(kResidentOption)) == 0) {
    return measureResident(argv[1] + std::strlen(kResidentOption));
  }
  return runBenchmarks(argc, argv, {.interleaving = Interleaving::None, .setUp = [] { files(); }, .printSummary = printSummary});
}
