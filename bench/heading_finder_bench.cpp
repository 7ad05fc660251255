// The heading finder of Текст > Оглавление over a large Russian book against one
// plain case-blind pass over the same text (QStringView::indexOf with
// Qt::CaseInsensitive, for a word that is not there), in one run. The book is prose
// in paragraphs of short lines with a chapter heading ("Глава N") every 20 KiB.
//
//   BM_HeadingFinder     the finder fed every line of the text held as one QString
//   BM_QtIndexOf         the floor: indexOf over the whole text
//   BM_ContentsPanelRead the contents panel reading a text area that holds the book,
//                        as after an open: every line taken from the text area, in
//                        slices between events; the longest slice is reported
//
// The document is 50 MiB by default; set SCRIVLET_BENCH_MIB for another size.

#include "bench_support.h"
#include "bufferview/buffer_text_view.h"
#include "platform/qt_text.h"
#include "reading/contents_panel.h"
#include "reading/heading_finder.h"

#include <QCoreApplication>
#include <QHBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace scrivlet;
using namespace scrivlet::bench;
using namespace Qt::StringLiterals;

/// Prose between two chapter headings.
constexpr std::size_t kChapterBytes = std::size_t{20} << 10;

struct Setup {
  std::string text; ///< the book in 1251, lines ending in CR LF
  QString wholeText;
  std::size_t chapters = 0;
  QWidget window;
  BufferTextView* textArea = nullptr;
  ContentsPanel* panel = nullptr;
};

ProgramSetUp<Setup> programSetUp([] {
  auto made = std::make_unique<Setup>();
  const std::string prose = documentText(kChapterBytes, TextShape::Prose);
  const std::size_t length = documentBytes();
  made->text.reserve(length + kChapterBytes);
  while (made->text.size() < length) {
    ++made->chapters;
    made->text += cp1251FromUtf8("\r\n\r\nГлава ") + std::to_string(made->chapters) + "\r\n\r\n";
    made->text += prose;
  }
  made->wholeText = qStringFromCp1251(made->text);
  made->wholeText.replace(u"\r\n"_s, u"\n"_s);
  return made;
});

Setup& setup() {
  return programSetUp.get();
}

void reportBook(benchmark::State& state, const Setup& s) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(s.text.size()));
}

void BM_HeadingFinder(benchmark::State& state) {
  Setup& s = setup();
  std::size_t found = 0;
  for (auto _ : state) {
    HeadingFinder finder;
    const QStringView text(s.wholeText);
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(u'\n'); end >= 0; end = text.indexOf(u'\n', start)) {
      finder.feedLine(text.sliced(start, end - start));
      start = end + 1;
    }
    finder.feedLine(text.sliced(start));
    finder.finish();
    found = finder.headings().size();
    benchmark::DoNotOptimize(found);
  }
  if (found != s.chapters) {
    state.SkipWithError("the finder did not find every chapter");
  }
  reportBook(state, s);
}

void BM_QtIndexOf(benchmark::State& state) {
  Setup& s = setup();
  qsizetype found = 0;
  for (auto _ : state) {
    found = QStringView(s.wholeText).indexOf(u"жаворонок"_s, 0, Qt::CaseInsensitive);
    benchmark::DoNotOptimize(found);
  }
  if (found != -1) {
    state.SkipWithError("the word should not be in the book");
  }
  reportBook(state, s);
}

void BM_ContentsPanelRead(benchmark::State& state) {
  Setup& s = setup();
  if (s.textArea == nullptr) {
    auto* layout = new QHBoxLayout(&s.window);
    s.textArea = new BufferTextView(&s.window);
    s.panel = new ContentsPanel(*s.textArea, &s.window);
    layout->addWidget(s.textArea);
    layout->addWidget(s.panel);
    s.window.resize(715, 400);
    s.window.show();
  }
  double longestSlice = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.textArea->setText(s.text);
    state.ResumeTiming();
    // Between events: the panel's slices are what the event loop runs.
    while (s.panel->isReading()) {
      const auto start = std::chrono::steady_clock::now();
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      longestSlice = std::max(longestSlice, std::chrono::duration<double, std::milli>(
                                                std::chrono::steady_clock::now() - start).count());
    }
  }
  if (s.panel->headings().size() != s.chapters) {
    state.SkipWithError("the panel did not list every chapter");
  }
  state.counters["longest_slice_ms"] = longestSlice;
  reportBook(state, s);
}

BENCHMARK(BM_HeadingFinder)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_QtIndexOf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_ContentsPanelRead)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

/// Prints the median times as multiples of the floor's.
void printRatios(const SummaryReporter& results) {
  const Measurement* floor = results.statistic("median", "BM_QtIndexOf");
  if (floor == nullptr) {
    return;
  }
  for (const char* name : {"BM_HeadingFinder", "BM_ContentsPanelRead"}) {
    if (const Measurement* measured = results.statistic("median", name); measured != nullptr) {
      std::printf("document %zu MiB, %zu chapters: %s %.1f ms, indexOf %.1f ms, = %.2fx floor\n",
                  documentBytes() >> 20, setup().chapters, name, measured->realTime, floor->realTime,
                  measured->realTime / floor->realTime);
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  BenchmarkApplication application(argc, argv);
  return runBenchmarks(argc, argv,
                       {.setUp = [] { setup(); }, .printSummary = printRatios, .tearDown = [] { programSetUp.end(); }});
}
