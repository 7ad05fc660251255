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

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace scrivlet;
using namespace scrivlet::bench;

struct Paths {
  std::string plain;
  std::string encrypted;
};

struct Setup {
  QTemporaryDir folder;
  std::map<TextShape, Paths> paths;
  std::unique_ptr<MainWindow> form;
};

ProgramSetUp<Setup> programSetUp([] {
  auto made = std::make_unique<Setup>();
  QDir::setCurrent(made->folder.path());
  const std::string folder = pathFromQStringOrThrow(made->folder.path());
  const auto key = deriveKeyDigits("The quick brown fox jumps over the lazy dog 0123456789").key;
  for (const TextShape shape : kTextShapes) {
    const std::string text = documentText(documentBytes(), shape);
    Paths& paths = made->paths[shape];
    paths.plain = folder + "/document " + shapeName(shape) + ".txt";
    paths.encrypted = folder + "/document " + shapeName(shape) + ".zek5";
    writeWholeFile(paths.plain, text);
    writeWholeFile(paths.encrypted, encryptDocument(key, text));
  }
  made->form = std::make_unique<MainWindow>();
  made->form->keys().takeKey(key);
  return made;
});

Setup& setup() {
  return programSetUp.get();
}

template <void (MainWindow::*open)(const std::string&)>
void openKnownPath(benchmark::State& state, const std::string& path) {
  MainWindow& form = *setup().form;
  for (auto _ : state) {
    (form.*open)(path);
    if (form.document().path() != path) {
      state.SkipWithError("the document did not open");
      return;
    }
    // Leave the next open nothing to store, as for a first open.
    state.PauseTiming();
    form.document().setPath({});
    form.textView().setText({}, TextFileFormat{});
    state.ResumeTiming();
  }
  reportDocumentBytesAndShape(state);
}

void BM_PlainOpen(benchmark::State& state) {
  openKnownPath<&MainWindow::openTextFile>(state, setup().paths[shapeOf(state)].plain);
}

void BM_EncryptedOpen(benchmark::State& state) {
  openKnownPath<&MainWindow::openEncryptedFile>(state, setup().paths[shapeOf(state)].encrypted);
}

// Repetitions are interleaved at random, so both see the same states of the page
// cache and the heap.
void configure(benchmark::internal::Benchmark* benchmark) {
  benchmark->Apply(forEachTextShape)->Iterations(3)->Repetitions(3)->Apply(timeInMillisecondsWithFastest);
}

BENCHMARK(BM_PlainOpen)->Apply(configure);
BENCHMARK(BM_EncryptedOpen)->Apply(configure);

/// Prints the encrypted open's time as a multiple of the plain open's.
void printRatios(const SummaryReporter& results) {
  for (const char* statistic : {"median", "min"}) {
    for (std::size_t shape = 0; shape < std::size(kTextShapes); ++shape) {
      const std::string arguments = "/" + std::to_string(shape);
      const Measurement* plain = results.statistic(statistic, "BM_PlainOpen" + arguments);
      const Measurement* encrypted = results.statistic(statistic, "BM_EncryptedOpen" + arguments);
      if (plain == nullptr || encrypted == nullptr) {
        continue;
      }
      std::printf("document %zu MiB, %s, %s: plain open %.0f ms (CPU %.0f ms), encrypted open %.0f ms "
                  "(CPU %.0f ms): encrypted = %.3fx plain in real time, %.3fx in CPU time\n",
                  documentBytes() >> 20, shapeName(kTextShapes[shape]), statistic, plain->realTime, plain->cpuTime,
                  encrypted->realTime, encrypted->cpuTime, encrypted->realTime / plain->realTime,
                  encrypted->cpuTime / plain->cpuTime);
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  BenchmarkApplication application(argc, argv);
  return runBenchmarks(argc, argv,
                       {.setUp = [] { setup(); }, .printSummary = printRatios, .tearDown = [] { programSetUp.end(); }});
}
