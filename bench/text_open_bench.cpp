// Файл > Открыть of a large 1251 document against the toolkit's floor, in one run:
// QPlainTextEdit::setPlainText of the same text (already converted, line breaks as
// '\n', word wrap off as in the text area). The open does everything the command
// does: the size check, reading the file, the code-page conversion, the line-count
// check, putting the text in, the bookmark store and the labels.
//
// Time comes from Google Benchmark (median of interleaved repetitions). Resident
// memory is measured in fresh child processes, one per contender, so neither sees
// the other's heap: each reports its resident size before the text exists, after
// it is on screen (settled), and its peak. A table and both ratios are printed at
// the end.
//
// The document is 50 MiB by default; set SCRIVLET_BENCH_MIB for another size.

#include "bench_support.h"
#include "platform/code_page.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/qt_text.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
  form.state.pendingPath = path;
  form.state.openPending = true;
  form.openTextFile();
  return form.state.currentFile == path;
}

struct Setup {
  QTemporaryDir folder;
  std::string path;
  QString floorText;
  std::unique_ptr<MainWindow> form;
  std::unique_ptr<QPlainTextEdit> edit;
};

Setup& setup() {
  static Setup* instance = [] {
    auto* made = new Setup;
    // The main window keeps its settings and bookmark store in the working folder.
    QDir::setCurrent(made->folder.path());
    made->path = pathFromQStringOrThrow(made->folder.path()) + "/document.txt";
    const std::string text = documentText(documentBytes());
    writeWholeFile(made->path, text);
    made->floorText = toolkitText(text);
    made->form = std::make_unique<MainWindow>();
    made->edit = floorEdit();
    return made;
  }();
  return *instance;
}

void BM_TextOpen(benchmark::State& state) {
  MainWindow& form = *setup().form;
  for (auto _ : state) {
    if (!openWithTheCommand(form, setup().path)) {
      state.SkipWithError("the document did not open");
      return;
    }
    // Leave the next open nothing to store, as for a first open; the floor's
    // widget is emptied the same way.
    state.PauseTiming();
    form.state.currentFile.clear();
    form.m_textArea->setText({});
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(documentBytes()));
}

void BM_ToolkitFloor(benchmark::State& state) {
  QPlainTextEdit& edit = *setup().edit;
  for (auto _ : state) {
    edit.setPlainText(setup().floorText);
    state.PauseTiming();
    edit.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(documentBytes()));
}

// Repetitions are interleaved at random (see main), so both see the same states of
// the page cache and the heap.
BENCHMARK(BM_TextOpen)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ToolkitFloor)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();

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
  NoDialogs noDialogs;
  installDialogHost(&noDialogs);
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
    QString text = toolkitText(readWholeFile(path));
    edit->setPlainText(text);
  }
  QCoreApplication::processEvents();
  std::printf("%ld %ld %ld\n", before, statusKiB("VmRSS"), statusKiB("VmHWM"));
  installDialogHost(nullptr);
  return 0;
}

struct Resident {
  double settledMiB = 0;
  double peakMiB = 0;
};

/// Runs this program as a child that measures one contender. The program is found by
/// its absolute path: the benchmark has left the folder it was started from.
std::optional<Resident> residentOf(const std::string& contender) {
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(),
              {QString::fromLatin1(kResidentOption) + QString::fromStdString(contender), qStringFromPath(setup().path)});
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

/// Collects the medians and prints the open's time and memory as multiples of the
/// floor's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printSummary() const {
    const auto open = m_medians.find("BM_TextOpen");
    const auto floor = m_medians.find("BM_ToolkitFloor");
    if (open != m_medians.end() && floor != m_medians.end()) {
      std::printf("document %zu MiB: open %.0f ms, setPlainText %.0f ms, open = %.3fx floor\n",
                  documentBytes() >> 20, open->second, floor->second, open->second / floor->second);
    }
    const auto openResident = residentOf("open");
    const auto floorResident = residentOf("floor");
    if (!openResident || !floorResident) {
      std::printf("resident memory: a measuring child failed\n");
      return;
    }
    std::printf("resident growth, settled: open %.0f MiB, setPlainText %.0f MiB, open = %.3fx floor\n",
                openResident->settledMiB, floorResident->settledMiB,
                openResident->settledMiB / floorResident->settledMiB);
    std::printf("resident growth, peak:    open %.0f MiB, setPlainText %.0f MiB, open = %.3fx floor\n",
                openResident->peakMiB, floorResident->peakMiB, openResident->peakMiB / floorResident->peakMiB);
  }

private:
  std::map<std::string, double> m_medians;
};

} // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication application(argc, argv);
  if (argc == 3 && std::strncmp(argv[1], kResidentOption, std::strlen(kResidentOption)) == 0) {
    return measureResident(argv[1] + std::strlen(kResidentOption), pathFromQStringOrThrow(QString::fromLocal8Bit(argv[2])));
  }
  NoDialogs noDialogs;
  installDialogHost(&noDialogs);
  if (!initialiseInterleavedBenchmarks(argc, argv)) {
    return 1;
  }
  setup();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printSummary();
  benchmark::Shutdown();
  setup().form.reset();
  setup().edit.reset();
  installDialogHost(nullptr);
  return 0;
}
