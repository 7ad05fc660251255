// Speed of Шифрование > Открыть against Файл > Открыть of the same text, on a real
// main window (offscreen), in one run: both read the file, put the text into the text
// area a slice at a time and restore the reading position; the encrypted open also
// checks the header, deciphers block by block and lets pending messages run between
// blocks. Each runs on a text of long lines and on prose (short lines, blank lines
// between paragraphs). The ratios are printed at the end.
//
// The sealed ".zeks" open runs under a code set anew before each open, so that each
// derives its key (Argon2id at the default cost) as the first open after a new code
// does; it is set against a plain open plus one key derivation, timed alone. Each
// open also records the longest time the window went without answering.
//
// The document is 50 MiB by default; set SCRIVLET_BENCH_MIB for another size.

#include "bench_support.h"
#include "encryption/document_crypt.h"
#include "encryption/key_schedule.h"
#include "encryption/key_store.h"
#include "encryption/zeks_code.h"
#include "encryption/zeks_stream.h"
#include "platform/code_page.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/qt_text.h"
#include "shell/main_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace scrivlet;
using namespace scrivlet::bench;

constexpr std::string_view kCodeText = "The quick brown fox jumps over the lazy dog 0123456789";

struct Paths {
  std::string plain;
  std::string encrypted;
  std::string sealed;
};

std::string sealedFile(std::string_view text) {
  const ZeksKeyResult key = deriveZeksKey(kCodeText, freshZeksSalt(), ZeksKdfParameters{});
  std::string file;
  ZeksWriter writer(key.key, TextEncoding::Windows1251,
                    [&file](std::span<const unsigned char> bytes) { file.append(bytes.begin(), bytes.end()); });
  writer.write({reinterpret_cast<const unsigned char*>(text.data()), text.size()});
  writer.finish();
  return file;
}

struct Setup {
  QTemporaryDir folder;
  std::map<TextShape, Paths> paths;
  std::unique_ptr<MainWindow> form;
};

ProgramSetUp<Setup> programSetUp([] {
  auto made = std::make_unique<Setup>();
  QDir::setCurrent(made->folder.path());
  const std::string folder = pathFromQStringOrThrow(made->folder.path());
  const auto key = deriveKeyDigits(kCodeText).key;
  for (const TextShape shape : kTextShapes) {
    const std::string text = documentText(documentBytes(), shape);
    Paths& paths = made->paths[shape];
    paths.plain = folder + "/document " + shapeName(shape) + ".txt";
    paths.encrypted = folder + "/document " + shapeName(shape) + ".zek5";
    writeWholeFile(paths.plain, text);
    writeWholeFile(paths.encrypted, encryptDocument(key, text));
    paths.sealed = folder + "/document " + shapeName(shape) + ".zeks";
    writeWholeFile(paths.sealed, sealedFile(text));
  }
  made->form = std::make_unique<MainWindow>();
  made->form->keys().takeKey(key);
  return made;
});

Setup& setup() {
  return programSetUp.get();
}

/// The longest time the event loop went without a turn while it runs: a timer that
/// fires as often as it can notes the gaps between its shots.
class LongestPause {
public:
  LongestPause() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      m_longest = std::max(m_longest, m_sinceLast.restart());
    });
    m_sinceLast.start();
    m_timer.start(1);
  }
  qint64 milliseconds() const { return std::max(m_longest, m_sinceLast.elapsed()); }

private:
  QTimer m_timer;
  QElapsedTimer m_sinceLast;
  qint64 m_longest = 0;
};

/// A new code in force, as the code window sets it: the next ".zeks" open derives
/// its key.
void setCodeAnew(MainWindow& form) {
  form.keys().takeKey(form.keys().currentKey(), std::make_shared<ZeksCode>(kCodeText, true));
}

template <void (MainWindow::*open)(const std::string&)>
void openKnownPath(benchmark::State& state, const std::string& path, bool newCodeEachTime = false) {
  MainWindow& form = *setup().form;
  qint64 longestPause = 0;
  for (auto _ : state) {
    if (newCodeEachTime) {
      setCodeAnew(form);
    }
    {
      const LongestPause pause;
      (form.*open)(path);
      longestPause = std::max(longestPause, pause.milliseconds());
    }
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
  state.counters["longest_pause_ms"] = static_cast<double>(longestPause);
  reportDocumentBytesAndShape(state);
}

void BM_PlainOpen(benchmark::State& state) {
  openKnownPath<&MainWindow::openTextFile>(state, setup().paths[shapeOf(state)].plain);
}

void BM_EncryptedOpen(benchmark::State& state) {
  openKnownPath<&MainWindow::openEncryptedFile>(state, setup().paths[shapeOf(state)].encrypted);
}

void BM_SealedOpen(benchmark::State& state) {
  openKnownPath<&MainWindow::openEncryptedFile>(state, setup().paths[shapeOf(state)].sealed, true);
}

/// One ".zeks" key derivation at the default cost, alone.
void BM_KeyDerivation(benchmark::State& state) {
  const ZeksSalt salt = freshZeksSalt();
  for (auto _ : state) {
    benchmark::DoNotOptimize(deriveZeksKey(kCodeText, salt, ZeksKdfParameters{}).key);
  }
}

// Repetitions are interleaved at random, so both see the same states of the page
// cache and the heap.
void configure(benchmark::internal::Benchmark* benchmark) {
  benchmark->Apply(forEachTextShape)->Iterations(3)->Repetitions(3)->Apply(timeInMillisecondsWithFastest);
}

BENCHMARK(BM_PlainOpen)->Apply(configure);
BENCHMARK(BM_EncryptedOpen)->Apply(configure);
BENCHMARK(BM_SealedOpen)->Apply(configure);
BENCHMARK(BM_KeyDerivation)->Iterations(3)->Repetitions(3)->Apply(timeInMillisecondsWithFastest);

/// Prints the encrypted open's time as a multiple of the plain open's, and the
/// sealed open's as a multiple of the plain open's plus one key derivation.
void printRatios(const SummaryReporter& results) {
  for (const char* statistic : {"median", "min"}) {
    const Measurement* derivation = results.statistic(statistic, "BM_KeyDerivation");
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
      const Measurement* sealed = results.statistic(statistic, "BM_SealedOpen" + arguments);
      if (sealed == nullptr || derivation == nullptr) {
        continue;
      }
      std::printf("document %zu MiB, %s, %s: sealed open %.0f ms, key derivation %.0f ms: sealed = %.3fx "
                  "(plain + derivation); longest pause of the window: plain %.0f ms, .zek5 %.0f ms, .zeks %.0f ms\n",
                  documentBytes() >> 20, shapeName(kTextShapes[shape]), statistic, sealed->realTime,
                  derivation->realTime, sealed->realTime / (plain->realTime + derivation->realTime),
                  plain->counters.at("longest_pause_ms"), encrypted->counters.at("longest_pause_ms"),
                  sealed->counters.at("longest_pause_ms"));
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  BenchmarkApplication application(argc, argv);
  return runBenchmarks(argc, argv,
                       {.setUp = [] { setup(); }, .printSummary = printRatios, .tearDown = [] { programSetUp.end(); }});
}
