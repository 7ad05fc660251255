// Файл > Открыть and Файл > Сохранить of a large UTF-8 document whose lines keep their
// own line ends, on a real main window (offscreen), in one run: prose with CR LF after
// every line, and the same with LF after every other line instead, so that half the
// lines remember an end of their own. The save writes the document back to its file
// without an edit and checks that the bytes come back as they were.
//
// The UTF-8 documents are 50 MiB by default (set SCRIVLET_BENCH_MIB for another size).

#include "bench_support.h"
#include "platform/code_page.h"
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

struct Document {
  std::string path;
  std::string bytes;
  TextEncoding encoding;
};

struct Setup {
  QTemporaryDir folder;
  Document uniform; ///< CR LF after every line
  Document mixed;   ///< LF after every other line
  std::unique_ptr<MainWindow> form;
};

/// The text with LF instead of CR LF after every other line.
std::string withEveryOtherLineLf(const std::string& text) {
  std::string mixed;
  mixed.reserve(text.size());
  bool keepCr = true;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      keepCr = !keepCr;
      if (!keepCr) {
        continue;
      }
    }
    mixed += text[at];
  }
  return mixed;
}

ProgramSetUp<Setup> programSetUp([] {
  auto made = std::make_unique<Setup>();
  QDir::setCurrent(made->folder.path());
  const std::string folder = pathFromQStringOrThrow(made->folder.path());
  std::string utf8 = utf8FromCp1251(documentText(documentBytes(), TextShape::Prose));
  utf8.resize(utf8.rfind("\r\n", documentBytes() - 2) + 2);
  made->uniform = {folder + "/uniform.txt", utf8, TextEncoding::Utf8};
  made->mixed = {folder + "/mixed.txt", withEveryOtherLineLf(utf8), TextEncoding::Utf8};
  made->form = std::make_unique<MainWindow>();
  return made;
});

Setup& setup() {
  return programSetUp.get();
}

void open(MainWindow& form, const Document& document) {
  form.openTextFile(document.path);
}

void openDocument(benchmark::State& state, const Document& document) {
  MainWindow& form = *setup().form;
  writeWholeFile(document.path, document.bytes);
  for (auto _ : state) {
    open(form, document);
    if (form.textView().fileFormat().encoding != document.encoding) {
      state.SkipWithError("the document did not open in its encoding");
      return;
    }
    state.PauseTiming();
    form.document().setPath({});
    form.textView().setText({}, TextFileFormat{});
    state.ResumeTiming();
  }
}

void saveDocument(benchmark::State& state, const Document& document) {
  MainWindow& form = *setup().form;
  writeWholeFile(document.path, document.bytes);
  open(form, document);
  for (auto _ : state) {
    form.saveTextFile();
  }
  if (readWholeFile(document.path, document.bytes.size() + 1) != document.bytes) {
    state.SkipWithError("the unedited save changed the file");
  }
  form.document().setPath({});
  form.textView().setText({}, TextFileFormat{});
}

void BM_OpenUtf8Uniform(benchmark::State& state) {
  openDocument(state, setup().uniform);
}
void BM_OpenUtf8Mixed(benchmark::State& state) {
  openDocument(state, setup().mixed);
}
void BM_SaveUtf8Uniform(benchmark::State& state) {
  saveDocument(state, setup().uniform);
}
void BM_SaveUtf8Mixed(benchmark::State& state) {
  saveDocument(state, setup().mixed);
}
BENCHMARK(BM_OpenUtf8Uniform)->Iterations(2)->Repetitions(3)->Apply(timeInMillisecondsWithFastest);
BENCHMARK(BM_OpenUtf8Mixed)->Iterations(2)->Repetitions(3)->Apply(timeInMillisecondsWithFastest);
BENCHMARK(BM_SaveUtf8Uniform)->Iterations(2)->Repetitions(3)->Apply(timeInMillisecondsWithFastest);
BENCHMARK(BM_SaveUtf8Mixed)->Iterations(2)->Repetitions(3)->Apply(timeInMillisecondsWithFastest);

void printSizes(const SummaryReporter&) {
  std::printf("UTF-8 documents of %.1f MiB\n", static_cast<double>(setup().uniform.bytes.size()) / (1 << 20));
}

} // namespace

int main(int argc, char** argv) {
  BenchmarkApplication application(argc, argv);
  return runBenchmarks(argc, argv,
                       {.setUp = [] { setup(); }, .printSummary = printSizes, .tearDown = [] { programSetUp.end(); }});
}
