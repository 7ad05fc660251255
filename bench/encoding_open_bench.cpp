// Файл > Открыть of a large UTF-8 document against the Windows-1251 open of the same
// text, on a real main window (offscreen), in one run. Both do everything the command
// does; the UTF-8 open also checks that the whole file is UTF-8 (its detection) and
// decodes it through Qt's UTF-8 decoder instead of the 1251 table. The ratio of the
// two is printed at the end.
//
// The UTF-8 document is 50 MiB by default (set SCRIVLET_BENCH_MIB for another size);
// the 1251 one holds the same characters, one byte each, so it is smaller. Both have
// CR LF line ends.

#include "bench_support.h"
#include "platform/code_page.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/qt_text.h"
#include "shell/main_window.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace scrivlet;
using namespace scrivlet::bench;

struct Setup {
  QTemporaryDir folder;
  std::string utf8Path;
  std::string cp1251Path;
  std::size_t utf8Bytes = 0;
  std::unique_ptr<MainWindow> form;
};

ProgramSetUp<Setup> programSetUp([] {
  auto made = std::make_unique<Setup>();
  QDir::setCurrent(made->folder.path());
  const std::string folder = pathFromQStringOrThrow(made->folder.path());
  // Prose-like text, as UTF-8 cut after the last line end within the size.
  std::string utf8 = utf8FromCp1251(documentText(documentBytes()));
  utf8.resize(utf8.rfind("\r\n", documentBytes() - 2) + 2);
  made->utf8Bytes = utf8.size();
  made->utf8Path = folder + "/utf8.txt";
  made->cp1251Path = folder + "/cp1251.txt";
  writeWholeFile(made->utf8Path, utf8);
  writeWholeFile(made->cp1251Path, *cp1251FromUtf8Exact(utf8));
  made->form = std::make_unique<MainWindow>();
  return made;
});

Setup& setup() {
  return programSetUp.get();
}

void openKnownPath(benchmark::State& state, const std::string& path, TextEncoding expected) {
  MainWindow& form = *setup().form;
  for (auto _ : state) {
    form.openTextFile(path);
    if (form.document().path() != path || form.textView().fileFormat().encoding != expected) {
      state.SkipWithError("the document did not open in its encoding");
      return;
    }
    // Leave the next open nothing to store, as for a first open.
    state.PauseTiming();
    form.document().setPath({});
    form.textView().setText({}, TextFileFormat{});
    state.ResumeTiming();
  }
}

void BM_Utf8Open(benchmark::State& state) {
  openKnownPath(state, setup().utf8Path, TextEncoding::Utf8);
}

void BM_Windows1251Open(benchmark::State& state) {
  openKnownPath(state, setup().cp1251Path, TextEncoding::Windows1251);
}

// Repetitions are interleaved at random, so both see the same states of the page
// cache and the heap.
BENCHMARK(BM_Utf8Open)->Iterations(3)->Repetitions(5)->Apply(timeInMillisecondsWithFastest);
BENCHMARK(BM_Windows1251Open)->Iterations(3)->Repetitions(5)->Apply(timeInMillisecondsWithFastest);

/// Prints the UTF-8 open's time as a multiple of the 1251 open's.
void printRatios(const SummaryReporter& results) {
  for (const char* statistic : {"median", "min"}) {
    const Measurement* cp1251 = results.statistic(statistic, "BM_Windows1251Open");
    const Measurement* utf8 = results.statistic(statistic, "BM_Utf8Open");
    if (cp1251 == nullptr || utf8 == nullptr) {
      continue;
    }
    std::printf("UTF-8 document %.1f MiB, %s: 1251 open %.0f ms (CPU %.0f ms), UTF-8 open %.0f ms (CPU %.0f ms): "
                "UTF-8 = %.3fx 1251 in real time, %.3fx in CPU time\n",
                static_cast<double>(setup().utf8Bytes) / (1 << 20), statistic, cp1251->realTime, cp1251->cpuTime,
                utf8->realTime, utf8->cpuTime, utf8->realTime / cp1251->realTime, utf8->cpuTime / cp1251->cpuTime);
  }
}

} // namespace

int main(int argc, char** argv) {
  BenchmarkApplication application(argc, argv);
  return runBenchmarks(argc, argv,
                       {.setUp = [] { setup(); }, .printSummary = printRatios, .tearDown = [] { programSetUp.end(); }});
}
