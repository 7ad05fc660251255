// Текст > Найти in a large document against a plain case-blind search of the same
// text held as one QString (QStringView::indexOf with Qt::CaseInsensitive), in one
// run. The word occurs once, near the end of a Russian document, and is written in
// capitals there, so a search from the start crosses nearly the whole text.
//
//   BM_FindBarFirstSearch  the find bar's first Enter after the document was opened
//                          (the open itself is not timed): the scan, selecting and
//                          scrolling to the match
//   BM_FindBarSearchAfterEdit
//                          the first Enter after the text was edited in its middle:
//                          the edit is applied to the bar's copy of the text first
//   BM_FindBarNextSearch   every later Enter while the text stays the same
//   BM_QtIndexOf           the floor: indexOf over the text already in one QString
//
// The document is 50 MiB by default; set SCRIVLET_BENCH_MIB for another size.

#include "bench_support.h"
#include "platform/code_page.h"
#include "platform/memo.h"
#include "reading/find_bar.h"
#include "platform/text_search.h"

#include <QLineEdit>
#include <QTextCursor>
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

struct Setup {
  QWidget window;
  Memo* textArea = nullptr;
  FindBar* findBar = nullptr;
  std::string text;  ///< the document, as an open puts it in
  QString wholeText; ///< the floor's text: the document's own characters
  qsizetype wordPosition = 0;
};

ProgramSetUp<Setup> programSetUp([] {
  auto made = std::make_unique<Setup>();
  std::string text = documentText(documentBytes());
  const std::string word = cp1251FromUtf8(" ЖАВОРОНОК ");
  const std::size_t at = text.size() - text.size() / 100;
  text.replace(at, word.size(), word);
  auto* layout = new QVBoxLayout(&made->window);
  made->textArea = new Memo(&made->window);
  made->findBar = new FindBar(*made->textArea, &made->window);
  layout->addWidget(made->textArea);
  layout->addWidget(made->findBar);
  made->textArea->setText(text);
  made->text = std::move(text);
  made->window.resize(715, 400);
  made->window.show();
  made->wholeText = made->textArea->document()->toRawText();
  made->wordPosition = made->wholeText.indexOf(u"ЖАВОРОНОК"_s);
  made->findBar->showAndFocus();
  made->findBar->field()->setText(kNeedle);
  return made;
});

Setup& setup() {
  return programSetUp.get();
}

void putCaretAtStart(Memo& textArea) {
  textArea.setTextCursor(QTextCursor(textArea.document()));
}

bool foundTheWord(const Setup& s) {
  return s.textArea->textCursor().selectionStart() == s.wordPosition;
}

/// Times the find bar's Enter from the start of the text, after prepare (not timed)
/// has set the text up for each search.
void timeSearchesFromTheStart(benchmark::State& state, Setup& s, const std::function<void()>& prepare) {
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    putCaretAtStart(*s.textArea);
    state.ResumeTiming();
    s.findBar->findNext();
  }
}

/// Checks that the last search found the word, and reports the text it crossed.
void reportSearches(benchmark::State& state, const Setup& s) {
  if (!foundTheWord(s)) {
    state.SkipWithError("the find bar did not select the word");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * s.wordPosition);
}

void BM_FindBarFirstSearch(benchmark::State& state) {
  Setup& s = setup();
  timeSearchesFromTheStart(state, s, [&s] { s.textArea->setText(s.text); });
  reportSearches(state, s);
}

void BM_FindBarSearchAfterEdit(benchmark::State& state) {
  Setup& s = setup();
  // A letter typed in the middle of the text, and taken out again the next time, so
  // that the word stays where it is.
  bool typed = false;
  const auto typeOrTakeOut = [&s, &typed] {
    QTextCursor edit(s.textArea->document());
    edit.setPosition(static_cast<int>(s.wordPosition / 2));
    if (typed) {
      edit.deleteChar();
    } else {
      edit.insertText(u"x"_s);
    }
    typed = !typed;
  };
  timeSearchesFromTheStart(state, s, typeOrTakeOut);
  if (typed) {
    typeOrTakeOut();
  }
  putCaretAtStart(*s.textArea);
  s.findBar->findNext();
  reportSearches(state, s);
}

void BM_FindBarNextSearch(benchmark::State& state) {
  Setup& s = setup();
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

BENCHMARK(BM_FindBarFirstSearch)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_FindBarSearchAfterEdit)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_FindBarNextSearch)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_QtIndexOf)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->UseRealTime();

/// Prints the find bar's median times as multiples of the floor's.
void printRatios(const SummaryReporter& results) {
  const Measurement* floor = results.statistic("median", "BM_QtIndexOf");
  if (floor == nullptr) {
    return;
  }
  for (const char* name : {"BM_FindBarFirstSearch", "BM_FindBarSearchAfterEdit", "BM_FindBarNextSearch"}) {
    if (const Measurement* find = results.statistic("median", name); find != nullptr) {
      std::printf("document %zu MiB: %s %.1f ms, indexOf %.1f ms, = %.3fx floor\n", documentBytes() >> 20, name,
                  find->realTime, floor->realTime, find->realTime / floor->realTime);
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  BenchmarkApplication application(argc, argv);
  return runBenchmarks(argc, argv,
                       {.setUp = [] { setup(); }, .printSummary = printRatios, .tearDown = [] { programSetUp.end(); }});
}
