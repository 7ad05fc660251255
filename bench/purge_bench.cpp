// The start-up purge of the bookmark store: a store of 2,000 documents of which 500
// are gone, purged once by the program's own command, against erasing the same
// sections one at a time (a full read, rewrite and flush of the store for each).

#include "bench_support.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/qt_text.h"
#include "shell/main_window.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace scrivlet::bench {
namespace {

constexpr int kSections = 2000;
constexpr int kGoneSections = 500;

struct Setup {
  std::unique_ptr<QTemporaryDir> folder;
  std::unique_ptr<MainWindow> form;
  std::string storeBytes;
  std::string storePath;
  std::string settingsPath;
  std::vector<std::string> gone;
};

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(nativeFileName(path), std::ios::binary | std::ios::trunc) << bytes;
}

// Documents in one folder; the 500 oldest have been deleted since their bookmarks
// were stored. Each section holds a reading position and two bookmarks. A purge
// looks at the sections that a listing of 16384 bytes holds, so the names are short
// enough for the listing to reach every gone one.
ProgramSetUp<Setup> programSetUp([] {
  auto setup = std::make_unique<Setup>();
  setup->folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pb-XXXXXX"));
  QDir::setCurrent(setup->folder->path());
  const std::string folder = pathFromQStringOrThrow(setup->folder->path());
  const std::string documents = folder + "/d";
  QDir().mkpath(qStringFromPath(documents));
  for (int i = 0; i < kSections; ++i) {
    const std::string document = documents + "/" + std::to_string(1000 + i) + ".txt";
    if (i < kGoneSections) {
      setup->gone.push_back(document);
    } else {
      writeBytes(document, "text");
    }
    setup->storeBytes += "[" + document + "]\r\nend=" + std::to_string(i) + "\r\nchapter=12\r\nnotes=345\r\n";
  }
  setup->storePath = folder + "/Bookmarks.ini";
  setup->settingsPath = folder + "/Scrivlet.ini";
  setup->form = std::make_unique<MainWindow>();
  return setup;
});

Setup& setup() {
  return programSetUp.get();
}

// The sections left in the store, counted from its header lines.
long sectionsLeft(const Setup& setup) {
  std::ifstream store(nativeFileName(setup.storePath), std::ios::binary);
  std::string line;
  long count = 0;
  while (std::getline(store, line)) {
    count += line.starts_with('[') ? 1 : 0;
  }
  return count;
}

// Puts the store back as it was and sets the start counter so that the purge runs.
void prepareStore(Setup& setup) {
  writeBytes(setup.storePath, setup.storeBytes);
  IniFile(setup.settingsPath, SectionNames::CaseBlind).writeInteger("fon1", "sak1", 31);
}

void BM_Purge(benchmark::State& state) {
  Setup& made = setup();
  for (auto _ : state) {
    state.PauseTiming();
    prepareStore(made);
    state.ResumeTiming();
    made.form->purgeBookmarkStore();
  }
  if (sectionsLeft(made) != kSections - kGoneSections) {
    state.SkipWithError("the purge left the wrong sections");
  }
}

void BM_EraseOneSectionAtATime(benchmark::State& state) {
  Setup& made = setup();
  for (auto _ : state) {
    state.PauseTiming();
    prepareStore(made);
    state.ResumeTiming();
    IniFile store(made.storePath, SectionNames::AsFileNames);
    for (const std::string& section : store.sectionNames()) {
      if (!fileExists(section)) {
        store.eraseSection(section);
      }
    }
  }
  if (sectionsLeft(made) != kSections - kGoneSections) {
    state.SkipWithError("the erases left the wrong sections");
  }
}

BENCHMARK(BM_Purge)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_EraseOneSectionAtATime)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

} // namespace
} // namespace scrivlet::bench

int main(int argc, char** argv) {
  scrivlet::bench::BenchmarkApplication application(argc, argv);
  return scrivlet::bench::runBenchmarks(argc, argv, {.tearDown = [] { scrivlet::bench::programSetUp.end(); }});
}
