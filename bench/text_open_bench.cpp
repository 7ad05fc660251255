// Файл > Открыть of a large 1251 document, in one run, against:
// - the open at once: the same steps, but the text read whole and put into the text
//   area in one go, with the window frozen until it is all in, as the command did
//   before it loaded a slice at a time;
// - the toolkit's floor: QPlainTextEdit::setPlainText of the same text (already
//   converted, line breaks as '\n', word wrap off as in the text area).
// Each runs on a text of long lines and on prose (short lines, blank lines between
// paragraphs), which costs the text area far more for its size.
//
// The main window is shown (offscreen), so the command paints between its slices;
// every contender's time ends with one pass of the event loop, which puts the whole
// text on screen. The command's time to its first slice on screen (from its start to
// the first pass of the event loop that finds text on screen) is reported as the
// counter first_slice_ms.
//
// Time comes from Google Benchmark (interleaved repetitions; median and fastest).
// Resident memory is measured in fresh child processes, one per contender and shape,
// so none sees another's heap: each reports its resident size before the text
// exists, after it is on screen (settled), and its peak. A table of ratios is printed
// at the end.
//
// The document is 50 MiB by default; set SCRIVLET_BENCH_MIB for another size.

#include "bench_support.h"
#include "platform/text_file_form.h"
#include "platform/code_page.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_names.h"
#include "platform/qt_text.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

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

/// The open as it was before it loaded a slice at a time: the file read whole, the
/// text put in at once, then the same steps as the command.
bool openAtOnce(MainWindow& form, const std::string& path) {
  form.bookmarkPanel().saveReadingPosition();
  form.textView().setText(readTextForTextArea(path), TextFileFormat{});
  form.document().setSavePath(path);
  form.document().setPath(path);
  form.bookmarkPanel().loadFileBookmarks(FillWhenWrapped::Yes);
  form.document().setFormat(form.formats().openedBy(OpenCommand::PlainText));
  form.textView().setModified(false);
  return form.document().path() == path;
}

struct Document {
  std::string path;
  QString floorText;
};

struct Setup {
  QTemporaryDir folder;
  std::map<TextShape, Document> documents;
  std::unique_ptr<MainWindow> form;
  std::unique_ptr<QPlainTextEdit> edit;
};

ProgramSetUp<Setup> programSetUp([] {
  auto made = std::make_unique<Setup>();
  // The main window keeps its settings and bookmark store in the working folder.
  QDir::setCurrent(made->folder.path());
  for (const TextShape shape : kTextShapes) {
    const std::string text = documentText(documentBytes(), shape);
    Document& document = made->documents[shape];
    document.path = pathFromQStringOrThrow(made->folder.path()) + "/document " + shapeName(shape) + ".txt";
    writeWholeFile(document.path, text);
    document.floorText = toolkitText(text);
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
  const std::string& path = setup().documents[shapeOf(state)].path;
  double firstSliceMilliseconds = 0;
  for (auto _ : state) {
    // The first pass of the event loop that finds text on screen paints it.
    QElapsedTimer clock;
    std::optional<double> firstSlice;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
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
    QCoreApplication::processEvents();
    state.PauseTiming();
    watch.stop();
    firstSliceMilliseconds += firstSlice.value_or(0);
    emptyTheWindow(form);
    state.ResumeTiming();
  }
  state.counters["first_slice_ms"] = benchmark::Counter(firstSliceMilliseconds, benchmark::Counter::kAvgIterations);
  reportDocumentBytesAndShape(state);
}

void BM_TextOpenAtOnce(benchmark::State& state) {
  MainWindow& form = *setup().form;
  const std::string& path = setup().documents[shapeOf(state)].path;
  for (auto _ : state) {
    if (!openAtOnce(form, path)) {
      state.SkipWithError("the document did not open");
      return;
    }
    QCoreApplication::processEvents();
    state.PauseTiming();
    emptyTheWindow(form);
    state.ResumeTiming();
  }
  reportDocumentBytesAndShape(state);
}

void BM_ToolkitFloor(benchmark::State& state) {
  QPlainTextEdit& edit = *setup().edit;
  const QString& text = setup().documents[shapeOf(state)].floorText;
  for (auto _ : state) {
    edit.setPlainText(text);
    QCoreApplication::processEvents();
    state.PauseTiming();
    edit.clear();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  reportDocumentBytesAndShape(state);
}

// Repetitions are interleaved at random, so all see the same states of the page
// cache and the heap.
void configure(benchmark::internal::Benchmark* benchmark) {
  benchmark->Apply(forEachTextShape)->Iterations(1)->Repetitions(7)->Apply(timeInMillisecondsWithFastest);
}

BENCHMARK(BM_TextOpen)->Apply(configure);
BENCHMARK(BM_TextOpenAtOnce)->Apply(configure);
BENCHMARK(BM_ToolkitFloor)->Apply(configure);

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

/// Child: puts the document on screen one way and prints "before settled peak" in
/// KiB. The floor's text is converted first and then handed over alone, as a
/// toolkit caller holding the text would do.
int measureResident(const std::string& contender, const std::string& path) {
  QTemporaryDir folder;
  QDir::setCurrent(folder.path());
  std::unique_ptr<MainWindow> form;
  std::unique_ptr<QPlainTextEdit> edit;
  if (contender == "open") {
    form = std::make_unique<MainWindow>();
  } else {
    edit = floorEdit();
  }
  QCoreApplication::processEvents();
  const long before = statusKiB("VmRSS");
  if (form) {
    if (!openWithTheCommand(*form, path)) {
      return 1;
    }
  } else {
    QString text = toolkitText(readWholeFile(path, kMemoCapacity));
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

/// Prints, per shape, the open's time (real and CPU: on a shared machine the CPU time
/// is the less disturbed) as a multiple of the open at once and of the floor, its time
/// to the first slice, and its memory as a multiple of the floor's.
void printSummary(const SummaryReporter& results) {
  for (std::size_t shape = 0; shape < std::size(kTextShapes); ++shape) {
    const std::string args = "/" + std::to_string(shape);
    std::printf("document %zu MiB, %s:\n", documentBytes() >> 20, shapeName(kTextShapes[shape]));
    for (const char* statistic : {"median", "min"}) {
      const Measurement* open = results.statistic(statistic, "BM_TextOpen" + args);
      const Measurement* atOnce = results.statistic(statistic, "BM_TextOpenAtOnce" + args);
      const Measurement* floor = results.statistic(statistic, "BM_ToolkitFloor" + args);
      if (open == nullptr || atOnce == nullptr || floor == nullptr) {
        continue;
      }
      std::printf("  %-6s open in slices %.0f ms, open at once %.0f ms, setPlainText %.0f ms: "
                  "slices = %.3fx at once, %.3fx floor\n",
                  statistic, open->realTime, atOnce->realTime, floor->realTime, open->realTime / atOnce->realTime,
                  open->realTime / floor->realTime);
      std::printf("  %-6s CPU time: in slices %.0f ms, at once %.0f ms, setPlainText %.0f ms: "
                  "slices = %.3fx at once, %.3fx floor\n",
                  statistic, open->cpuTime, atOnce->cpuTime, floor->cpuTime, open->cpuTime / atOnce->cpuTime,
                  open->cpuTime / floor->cpuTime);
    }
    if (const Measurement* open = results.statistic("median", "BM_TextOpen" + args); open != nullptr) {
      if (const auto firstSlice = open->counters.find("first_slice_ms"); firstSlice != open->counters.end()) {
        std::printf("  first slice on screen after %.0f ms (median)\n", firstSlice->second);
      }
    }
    const std::string& path = setup().documents.at(kTextShapes[shape]).path;
    const auto openResident = residentOf("open", path);
    const auto floorResident = residentOf("floor", path);
    if (!openResident || !floorResident) {
      std::printf("  resident memory: a measuring child failed\n");
      continue;
    }
    std::printf("  resident growth, settled: open %.0f MiB, setPlainText %.0f MiB, open = %.3fx floor\n",
                openResident->settledMiB, floorResident->settledMiB,
                openResident->settledMiB / floorResident->settledMiB);
    std::printf("  resident growth, peak:    open %.0f MiB, setPlainText %.0f MiB, open = %.3fx floor\n",
                openResident->peakMiB, floorResident->peakMiB, openResident->peakMiB / floorResident->peakMiB);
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
