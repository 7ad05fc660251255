// Speed of Шифрование > Открыть against Файл > Открыть of the same text, on a real
// main window (offscreen), in one run: both read the file, put the text into the text
// area a slice at a time and restore the reading position; the encrypted open also
// checks the header, deciphers block by block and lets pending messages run between
// blocks. Each runs on a text of long lines and on prose (short lines, blank lines
// between paragraphs). The ratios are printed at the end.
//
// The document is 50 MiB by default; set SCRIVLET_BENCH_MIB for another size.

#include "bench_support.h"
#include "encryption/document_crypt.h"
#include "encryption/key_schedule.h"
#include "platform/code_page.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/qt_text.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace scrivlet;
using namespace scrivlet::bench;

constexpr TextShape kShapes[] = {TextShape::LongLines, TextShape::Prose};

struct Paths {
  std::string plain;
  std::string encrypted;
};

struct Setup {
  QTemporaryDir folder;
  std::map<TextShape, Paths> paths;
  std::unique_ptr<MainWindow> form;
};

Setup& setup() {
  static Setup* instance = [] {
    auto* made = new Setup;
    QDir::setCurrent(made->folder.path());
    const std::string folder = pathFromQStringOrThrow(made->folder.path());
    const auto key = deriveKeyDigits("The quick brown fox jumps over the lazy dog 0123456789").key;
    for (const TextShape shape : kShapes) {
      const std::string text = documentText(documentBytes(), shape);
      Paths& paths = made->paths[shape];
      paths.plain = folder + "/document " + shapeName(shape) + ".txt";
      paths.encrypted = folder + "/document " + shapeName(shape) + ".zek5";
      writeWholeFile(paths.plain, text);
      writeWholeFile(paths.encrypted, encryptDocument(key, text));
    }
    made->form = std::make_unique<MainWindow>();
    made->form->state.keyMaterial = key;
    made->form->state.keyMissing = false;
    return made;
  }();
  return *instance;
}

template <void (MainWindow::*open)()>
void openKnownPath(benchmark::State& state, const std::string& path) {
  MainWindow& form = *setup().form;
  for (auto _ : state) {
    form.state.pendingPath = path;
    form.state.openPending = true;
    (form.*open)();
    if (form.state.currentFile != path) {
      state.SkipWithError("the document did not open");
      return;
    }
    // Leave the next open nothing to store, as for a first open.
    state.PauseTiming();
    form.state.currentFile.clear();
    form.m_textArea->setText({});
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(documentBytes()));
  state.SetLabel(shapeName(kShapes[state.range(0)]));
}

void BM_PlainOpen(benchmark::State& state) {
  openKnownPath<&MainWindow::openTextFile>(state, setup().paths[kShapes[state.range(0)]].plain);
}

void BM_EncryptedOpen(benchmark::State& state) {
  openKnownPath<&MainWindow::openEncryptedFile>(state, setup().paths[kShapes[state.range(0)]].encrypted);
}

// Repetitions are interleaved at random (see main), so both see the same states of
// the page cache and the heap.
// On a shared machine the fastest repetition is the one least disturbed by others.
double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_PlainOpen)
    ->DenseRange(0, std::size(kShapes) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest)
    ->UseRealTime();
BENCHMARK(BM_EncryptedOpen)
    ->DenseRange(0, std::size(kShapes) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest)
    ->UseRealTime();

/// Prints the encrypted open's time as a multiple of the plain open's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && (run.aggregate_name == "median" || run.aggregate_name == "min")) {
        m_times[run.aggregate_name][run.run_name.function_name + "/" + run.run_name.args] = {run.GetAdjustedRealTime(),
                                                                   run.GetAdjustedCPUTime()};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printRatios() const {
    for (const auto& [statistic, times] : m_times) {
      for (std::size_t shape = 0; shape < std::size(kShapes); ++shape) {
        const std::string args = "/" + std::to_string(shape);
        const auto plain = times.find("BM_PlainOpen" + args);
        const auto encrypted = times.find("BM_EncryptedOpen" + args);
        if (plain == times.end() || encrypted == times.end()) {
          continue;
        }
        std::printf("document %zu MiB, %s, %s: plain open %.0f ms (CPU %.0f ms), encrypted open %.0f ms "
                    "(CPU %.0f ms): encrypted = %.3fx plain in real time, %.3fx in CPU time\n",
                    documentBytes() >> 20, shapeName(kShapes[shape]), statistic.c_str(), plain->second.real,
                    plain->second.cpu, encrypted->second.real, encrypted->second.cpu,
                    encrypted->second.real / plain->second.real, encrypted->second.cpu / plain->second.cpu);
      }
    }
  }

private:
  struct Times {
    double real = 0;
    double cpu = 0;
  };
  /// By statistic ("median", "min"), then by benchmark.
  std::map<std::string, std::map<std::string, Times>> m_times;
};

} // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication application(argc, argv);
  NoDialogs noDialogs;
  installDialogHost(&noDialogs);
  if (!initialiseInterleavedBenchmarks(argc, argv)) {
    return 1;
  }
  setup();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  setup().form.reset();
  installDialogHost(nullptr);
  return 0;
}
