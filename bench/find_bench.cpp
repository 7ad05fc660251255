// Текст > Найти in a large document, over the main window's text area, against a plain
// case-blind search of the same text held as one QString (QStringView::indexOf with
// Qt::CaseInsensitive), in one run. The word occurs once, near the end of a Russian document, and is written in
// capitals there, so a search from the start crosses nearly the whole text.
//
//   BM_FindBarFirstSearch  the find bar's first Enter after the document was opened
//                          (the open itself is not timed): the scan, selecting and
//                          scrolling to the match
//   BM_FindBarSearchAfterEdit
//                          the first Enter after the text was edited in its middle:
//                          the character offsets after the edit are counted anew
//   BM_FindBarNextSearch   every later Enter while the text stays the same
//   BM_QtIndexOf           the floor: indexOf over the text already in one QString
//   BM_FindBarAbsentWordUtf8
//                          the same document in UTF-8, and a word it does not hold
//                          whose first letters are among its commonest ("соловей"):
//                          every later Enter, which crosses the whole text twice (from
//                          the caret to the end, then again from the start)
//   BM_QtIndexOfAbsentWordUtf8
//                          its floor: indexOf of that word over the text in one QString
//
// The document is 50 MiB by default; set SCRIVLET_BENCH_MIB for another size.

#include "bench_support.h"
#include "bufferview/buffer_text_view.h"
#include "platform/code_page.h"
#include "platform/qt_text.h"
#include "platform/text_search.h"
#include "reading/find_bar.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace scrivlet;
using namespace scrivlet::bench;
using namespace Qt::StringLiterals;

const QString kNeedle = u"жаворонок"_s;
/// A word the document does not hold, whose first letters "с" and "о" are among its
/// commonest; in UTF-8 their last bytes end other common letters too ("т", "у").
const QString kAbsentNeedle = u"соловей"_s;

/// A window with one text area and the find bar over it.
struct Searcher {
  QWidget window;
  TextView* textArea = nullptr;
  FindBar* findBar = nullptr;
  /// Types a letter in the middle of the text, or takes it out again.
  std::function<void(qsizetype position, bool typed)> typeOrTakeOut;
};

struct Setup {
  Searcher searcher;
  std::string text;  ///< the document, as an open puts it in
  QString wholeText; ///< the floor's text: the document's own characters
  qsizetype wordPosition = 0;
  Searcher utf8Searcher; ///< over the document in UTF-8, searching for kAbsentNeedle
};

void build(Searcher& searcher, TextView* textArea, const QString& needle = kNeedle) {
  auto* layout = new QVBoxLayout(&searcher.window);
  searcher.textArea = textArea;
  searcher.findBar = new FindBar(*textArea, &searcher.window);
  layout->addWidget(&textArea->widget());
  layout->addWidget(searcher.findBar);
  searcher.window.resize(715, 400);
  searcher.window.show();
  searcher.findBar->showAndFocus();
  searcher.findBar->field()->setText(needle);
}

ProgramSetUp<Setup> programSetUp([] {
  auto made = std::make_unique<Setup>();
  std::string text = documentText(documentBytes());
  const std::string word = cp1251FromUtf8(" ЖАВОРОНОК ");
  const std::size_t at = text.size() - text.size() / 100;
  text.replace(at, word.size(), word);

  Searcher& over = made->searcher;
  auto* view = new BufferTextView(&over.window);
  build(over, view);
  over.typeOrTakeOut = [view](qsizetype position, bool typed) {
    const std::size_t at = view->positionOfCharacter(position);
    if (typed) {
      view->setSelection(at, at + 1);
      view->deleteSelection();
    } else {
      view->setCaretPosition(at);
      view->insertText(u"x"_s);
    }
  };
  view->setText(text, TextFileFormat{});
  made->text = std::move(text);
  made->wholeText = qStringFromCp1251(made->text).replace(u"\r\n"_s, u"\n"_s);
  made->wordPosition = made->wholeText.indexOf(u"ЖАВОРОНОК"_s);

  Searcher& overUtf8 = made->utf8Searcher;
  auto* utf8View = new BufferTextView(&overUtf8.window);
  build(overUtf8, utf8View, kAbsentNeedle);
  const QByteArray utf8 = qStringFromCp1251(made->text).toUtf8();
  utf8View->setText(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                    TextFileFormat{TextEncoding::Utf8, false, LineBreak::CrLf});
  return made;
});

Setup& setup() {
  return programSetUp.get();
}

Searcher& searcherOf(const benchmark::State& /*state*/) {
  return setup().searcher;
}

/// Times the find bar's Enter from the start of the text, after prepare (not timed)
/// has set the text up for each search.
void timeSearchesFromTheStart(benchmark::State& state, Searcher& s, const std::function<void()>& prepare) {
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    s.textArea->putCaretOnLine(0);
    state.ResumeTiming();
    s.findBar->findNext();
  }
}

/// Checks that the last search found the word, and reports the text it crossed.
void reportSearches(benchmark::State& state, const Searcher& s) {
  if (s.textArea->selectionStart() != setup().wordPosition) {
    state.SkipWithError("the find bar did not select the word");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * setup().wordPosition);
}

void BM_FindBarFirstSearch(benchmark::State& state) {
  Searcher& s = searcherOf(state);
  timeSearchesFromTheStart(state, s, [&s] { s.textArea->setText(setup().text, TextFileFormat{}); });
  reportSearches(state, s);
}

void BM_FindBarSearchAfterEdit(benchmark::State& state) {
  Searcher& s = searcherOf(state);
  // A letter typed in the middle of the text, and taken out again the next time, so
  // that the word stays where it is.
  bool typed = false;
  const qsizetype middle = setup().wordPosition / 2;
  const auto typeOrTakeOut = [&s, &typed, middle] {
    s.typeOrTakeOut(middle, typed);
    typed = !typed;
  };
  timeSearchesFromTheStart(state, s, typeOrTakeOut);
  if (typed) {
    typeOrTakeOut();
  }
  s.textArea->putCaretOnLine(0);
  s.findBar->findNext();
  reportSearches(state, s);
}

void BM_FindBarNextSearch(benchmark::State& state) {
  Searcher& s = searcherOf(state);
  timeSearchesFromTheStart(state, s, [] {});
  reportSearches(state, s);
}

void BM_QtIndexOf(benchmark::State& state) {
  Setup& s = setup();
  qsizetype found = -1;
  for (auto _ : state) {
    found = QStringView(s.wholeText).indexOf(kNeedle, 0, Qt::CaseInsensitive);
    benchmark::DoNotOptimize(found);
  }
  if (found != s.wordPosition) {
    state.SkipWithError("indexOf did not find the word");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * s.wordPosition);
}

void BM_FindBarAbsentWordUtf8(benchmark::State& state) {
  Searcher& s = setup().utf8Searcher;
  timeSearchesFromTheStart(state, s, [] {});
  if (s.textArea->selectionStart() != s.textArea->selectionEnd()) {
    state.SkipWithError("the find bar selected a word the text does not hold");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * setup().wholeText.size());
}

void BM_QtIndexOfAbsentWordUtf8(benchmark::State& state) {
  Setup& s = setup();
  qsizetype found = -1;
  for (auto _ : state) {
    found = QStringView(s.wholeText).indexOf(kAbsentNeedle, 0, Qt::CaseInsensitive);
    benchmark::DoNotOptimize(found);
  }
  if (found != -1) {
    state.SkipWithError("indexOf found a word the text does not hold");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * s.wholeText.size());
}

BENCHMARK(BM_FindBarFirstSearch)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_FindBarSearchAfterEdit)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_FindBarNextSearch)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_QtIndexOf)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_FindBarAbsentWordUtf8)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_QtIndexOfAbsentWordUtf8)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->UseRealTime();

/// Prints the find bar's median times as multiples of the floor's.
void printRatios(const SummaryReporter& results) {
  const Measurement* floor = results.statistic("median", "BM_QtIndexOf");
  for (const char* name : {"BM_FindBarFirstSearch", "BM_FindBarSearchAfterEdit", "BM_FindBarNextSearch"}) {
    if (const Measurement* find = results.statistic("median", name); find != nullptr && floor != nullptr) {
      std::printf("document %zu MiB: %s %.1f ms, indexOf %.1f ms, = %.3fx floor\n", documentBytes() >> 20, name,
                  find->realTime, floor->realTime, find->realTime / floor->realTime);
    }
  }
  const Measurement* absent = results.statistic("median", "BM_FindBarAbsentWordUtf8");
  const Measurement* absentFloor = results.statistic("median", "BM_QtIndexOfAbsentWordUtf8");
  if (absent != nullptr && absentFloor != nullptr) {
    std::printf("document %zu MiB in UTF-8: BM_FindBarAbsentWordUtf8 %.1f ms (two passes), indexOf %.1f ms, = %.3fx "
                "floor, %.3fx a pass\n",
                documentBytes() >> 20, absent->realTime, absentFloor->realTime, absent->realTime / absentFloor->realTime,
                absent->realTime / 2 / absentFloor->realTime);
  }
}

} // namespace

int main(int argc, char** argv) {
  BenchmarkApplication application(argc, argv);
  return runBenchmarks(argc, argv,
                       {.setUp = [] { setup(); }, .printSummary = printRatios, .tearDown = [] { programSetUp.end(); }});
}
