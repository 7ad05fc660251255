// Файл > Открыть of a large document, the whole text ready (loaded and indexed), in one
// run, against two floors:
// - reading the file and decoding its text into one QString, the least any open that
//   shows the text must do;
// - QPlainTextEdit::setPlainText of the same text (already converted, line breaks as
//   '\n', word wrap off as in the text area), for 1251 documents.
// Documents: long lines and prose (short lines, blank lines between paragraphs) in
// Windows-1251, and the prose in UTF-8.
//
// The windows are shown (offscreen), so the command paints between its slices; every
// contender's time ends with one pass of the event loop, which puts the text on
// screen. The command's time to its first slice on screen (from its start to the first
// pass of the event loop that finds text on screen) is reported as first_slice_ms.
//
// Time comes from Google Benchmark (interleaved repetitions; median and fastest).
// Resident memory is measured in fresh child processes, one per contender and
// document, so none sees another's heap: each reports its resident size before the
// text exists, after it is on screen (settled), and its peak. A table of ratios is
// printed at the end.
//
// The document is 50 MiB by default; set SCRIVLET_BENCH_MIB for another size. Beyond
// 256 MiB the toolkit's floor is left out: it would take minutes and many gigabytes.

#include "bench_support.h"
#include "platform/code_page.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "platform/qt_text.h"
#include "platform/text_encoding.h"
#include "platform/text_file_form.h"
#include "shell/main_window.h"
#include "textbuffer/text_codec.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace scrivlet;
using namespace scrivlet::bench;
using namespace Qt::StringLiterals;

/// The documents: each 1251 shape, and the prose in UTF-8.
struct DocumentKind {
  TextShape shape;
  TextEncoding encoding;
  const char* name;
};
constexpr DocumentKind kKinds[] = {
    {TextShape::LongLines, TextEncoding::Windows1251, "long lines, 1251"},
    {TextShape::Prose, TextEncoding::Windows1251, "prose, 1251"},
    {TextShape::Prose, TextEncoding::Utf8, "prose, UTF-8"},
};

/// The toolkit's floor is measured only for documents it can take in reasonable time.
bool measuresToolkitFloor() {
  return documentBytes() <= (std::size_t{256} << 20);
}

const DocumentKind& kindOf(const benchmark::State& state) {
  return kKinds[state.range(0)];
}

void forEachKind(benchmark::internal::Benchmark* benchmark) {
  benchmark->DenseRange(0, std::size(kKinds) - 1);
}

/// The text as the toolkit takes it: every 1251 byte through the one table, CR LF
/// as '\n'.
QString toolkitText(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      continue;
    }
    *out++ = QChar(byte == '\r' ? u'\n' : unicodeFromCp1251(byte));
  }
  text.truncate(out - text.constData());
  return text;
}

std::unique_ptr<QPlainTextEdit> floorEdit() {
  auto edit = std::make_unique<QPlainTextEdit>();
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  return edit;
}

/// Puts a document on screen with Файл > Открыть, as a drop or the last-file
/// command hands it over.
bool openWithTheCommand(MainWindow& form, const std::string& path) {
  form.openTextFile(path);
  return form.document().path() == path;
}

struct Document {
  std::string path;
  QString floorText;
};

struct Setup {
  QTemporaryDir folder;
  std::map<int, Document> documents;
  std::unique_ptr<MainWindow> form;
  std::unique_ptr<QPlainTextEdit> edit;
};

ProgramSetUp<Setup> programSetUp([] {
  auto made = std::make_unique<Setup>();
  // The main window keeps its settings and bookmark store in the working folder.
  QDir::setCurrent(made->folder.path());
  for (int kind = 0; kind < static_cast<int>(std::size(kKinds)); ++kind) {
    std::string text = documentText(documentBytes(), kKinds[kind].shape);
    Document& document = made->documents[kind];
    if (kKinds[kind].encoding == TextEncoding::Utf8) {
      text = utf8FromCp1251(text);
    } else if (measuresToolkitFloor()) {
      document.floorText = toolkitText(text);
    }
    document.path = pathFromQStringOrThrow(made->folder.path()) + "/document " + std::to_string(kind) + ".txt";
    writeWholeFile(document.path, text);
  }
  made->form = std::make_unique<MainWindow>();
  made->form->show();
  made->edit = floorEdit();
  made->edit->show();
  QCoreApplication::processEvents();
  return made;
});

Setup& setup() {
  return programSetUp.get();
}

/// Leaves the next open nothing to store and an empty text area, as for a first open.
void emptyTheWindow(MainWindow& form) {
  form.document().setPath({});
  form.textView().setText({}, TextFileFormat{});
  QCoreApplication::processEvents();
}

void BM_TextOpen(benchmark::State& state) {
  MainWindow& form = *setup().form;
  const std::string& path = setup().documents[static_cast<int>(state.range(0))].path;
  double firstSliceMilliseconds = 0;
  double longestPauseMilliseconds = 0;
  for (auto _ : state) {
    // The first pass of the event loop that finds text on screen paints it; the
    // longest time between two passes is the longest the window could not answer.
    QElapsedTimer clock;
    std::optional<double> firstSlice;
    double lastPass = 0;
    QTimer watch;
    watch.setInterval(0);
    const auto notePass = [&] {
      const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      longestPauseMilliseconds = std::max(longestPauseMilliseconds, now - lastPass);
      lastPass = now;
    };
    QObject::connect(&watch, &QTimer::timeout, [&] {
      notePass();
      if (!firstSlice && !form.textView().isEmpty()) {
        firstSlice = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      }
    });
    watch.start();
    clock.start();
    if (!openWithTheCommand(form, path)) {
      state.SkipWithError("the document did not open");
      return;
    }
    notePass();
    QCoreApplication::processEvents();
    state.PauseTiming();
    watch.stop();
    firstSliceMilliseconds += firstSlice.value_or(0);
    emptyTheWindow(form);
    state.ResumeTiming();
  }
  state.counters["first_slice_ms"] = benchmark::Counter(firstSliceMilliseconds, benchmark::Counter::kAvgIterations);
  state.counters["longest_pause_ms"] = longestPauseMilliseconds;
  state.SetLabel(kindOf(state).name);
}

void BM_ReadAndDecode(benchmark::State& state) {
  const std::string& path = setup().documents[static_cast<int>(state.range(0))].path;
  const TextEncoding encoding = kindOf(state).encoding;
  for (auto _ : state) {
    const std::string bytes = readWholeFile(path, std::uint64_t{1} << 40);
    const QString text = decodeText(bytes, encoding);
    benchmark::DoNotOptimize(text.constData());
  }
  state.SetLabel(kindOf(state).name);
}

void BM_ToolkitFloor(benchmark::State& state) {
  if (!measuresToolkitFloor()) {
    state.SkipWithError("beyond the toolkit's reach");
    return;
  }
  QPlainTextEdit& edit = *setup().edit;
  const QString& text = setup().documents[static_cast<int>(state.range(0))].floorText;
  for (auto _ : state) {
    edit.setPlainText(text);
    QCoreApplication::processEvents();
    state.PauseTiming();
    edit.clear();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetLabel(kindOf(state).name);
}

// Repetitions are interleaved at random, so all see the same states of the page
// cache and the heap.
void configure(benchmark::internal::Benchmark* benchmark) {
  benchmark->Apply(forEachKind)->Iterations(1)->Repetitions(7)->Apply(timeInMillisecondsWithFastest);
}

BENCHMARK(BM_TextOpen)->Apply(configure);
BENCHMARK(BM_ReadAndDecode)->Apply(configure);
BENCHMARK(BM_ToolkitFloor)->DenseRange(0, 1)->Iterations(1)->Repetitions(7)->Apply(timeInMillisecondsWithFastest);

// Resident memory, measured in a child process of this program.

constexpr char kResidentOption[] = "--resident-of=";

/// A line "Name:  1234 kB" of /proc/self/status, in KiB.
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

/// Child: puts the document on screen one way ("open" or "floor") and prints
/// "before settled peak" in KiB. The floor's text is converted first and then handed
/// over alone, as a toolkit caller holding the text would do.
int measureResident(const std::string& contender, const std::string& path) {
  QTemporaryDir folder;
  QDir::setCurrent(folder.path());
  std::unique_ptr<MainWindow> form;
  std::unique_ptr<QPlainTextEdit> edit;
  if (contender == "floor") {
    edit = floorEdit();
  } else {
    form = std::make_unique<MainWindow>();
  }
  QCoreApplication::processEvents();
  const long before = statusKiB("VmRSS");
  if (form) {
    if (!openWithTheCommand(*form, path)) {
      return 1;
    }
  } else {
    QString text = toolkitText(readWholeFile(path, documentCapacity()));
    edit->setPlainText(text);
  }
  QCoreApplication::processEvents();
  std::printf("%ld %ld %ld\n", before, statusKiB("VmRSS"), statusKiB("VmHWM"));
  return 0;
}

struct Resident {
  double settledMiB = 0;
  double peakMiB = 0;
};

/// Runs this program as a child that measures one contender. The program is found by
/// its absolute path: the benchmark has left the folder it was started from.
std::optional<Resident> residentOf(const std::string& contender, const std::string& path) {
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(),
              {QString::fromLatin1(kResidentOption) + QString::fromStdString(contender), qStringFromPath(path)});
  if (!child.waitForFinished(-1) || child.exitCode() != 0) {
    return std::nullopt;
  }
  const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
  if (fields.size() != 3) {
    return std::nullopt;
  }
  const double before = fields[0].toDouble();
  return Resident{(fields[1].toDouble() - before) / 1024.0, (fields[2].toDouble() - before) / 1024.0};
}

/// Prints, per document, the open's time (real and CPU: on a shared machine the CPU
/// time is the less disturbed) against reading and decoding the file and against the
/// toolkit's floor, its time to the first slice and longest pause, and its memory
/// against the file's size.
void printSummary(const SummaryReporter& results) {
  for (std::size_t kind = 0; kind < std::size(kKinds); ++kind) {
    const std::string args = "/" + std::to_string(kind);
    const std::string& path = setup().documents.at(static_cast<int>(kind)).path;
    const double fileMiB = static_cast<double>(fileSize(path).value_or(0)) / (1 << 20);
    std::printf("document of %.1f MiB, %s:\n", fileMiB, kKinds[kind].name);
    for (const char* statistic : {"median", "min"}) {
      const Measurement* open = results.statistic(statistic, "BM_TextOpen" + args);
      const Measurement* floor = results.statistic(statistic, "BM_ReadAndDecode" + args);
      if (open == nullptr || floor == nullptr) {
        continue;
      }
      std::printf("  %-6s open %.0f ms, read and decode %.0f ms: open = %.2fx read and decode\n", statistic,
                  open->realTime, floor->realTime, open->realTime / floor->realTime);
      std::printf("  %-6s CPU time: open %.0f ms, read and decode %.0f ms\n", statistic, open->cpuTime, floor->cpuTime);
      if (const Measurement* toolkit = results.statistic(statistic, "BM_ToolkitFloor" + args); toolkit != nullptr) {
        std::printf("  %-6s setPlainText %.0f ms: open = %.3fx setPlainText\n", statistic, toolkit->realTime,
                    open->realTime / toolkit->realTime);
      }
    }
    for (const char* name : {"BM_TextOpen"}) {
      if (const Measurement* open = results.statistic("median", name + args); open != nullptr) {
        if (const auto firstSlice = open->counters.find("first_slice_ms"); firstSlice != open->counters.end()) {
          std::printf("  %s: first slice on screen after %.0f ms (median)\n", name, firstSlice->second);
        }
        if (const auto pause = open->counters.find("longest_pause_ms"); pause != open->counters.end()) {
          std::printf("  %s: longest pause of the event loop %.0f ms (median)\n", name, pause->second);
        }
      }
    }
    for (const char* contender : {"open", "floor"}) {
      if (std::strcmp(contender, "floor") == 0 &&
          (kKinds[kind].encoding != TextEncoding::Windows1251 || !measuresToolkitFloor())) {
        continue;
      }
      if (const auto resident = residentOf(contender, path)) {
        std::printf("  resident growth (%s): settled %.0f MiB (%.2fx the file), peak %.0f MiB (%.2fx the file)\n",
                    contender, resident->settledMiB, resident->settledMiB / fileMiB, resident->peakMiB,
                    resident->peakMiB / fileMiB);
      } else {
        std::printf("  resident memory (%s): a measuring child failed\n", contender);
      }
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  BenchmarkApplication application(argc, argv);
  if (argc == 3 && std::strncmp(argv[1], kResidentOption, std::strlen(kResidentOption)) == 0) {
    return measureResident(argv[1] + std::strlen(kResidentOption), pathFromQStringOrThrow(QString::fromLocal8Bit(argv[2])));
  }
  return runBenchmarks(argc, argv,
                       {.setUp = [] { setup(); }, .printSummary = printSummary, .tearDown = [] { programSetUp.end(); }});
}
