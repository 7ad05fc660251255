// The text area of our own over the text buffer, on a 1 GiB document of Russian prose
// in Windows-1251 (lines of about 30 bytes, CR LF; SCRIVLET_BENCH_LARGE_MIB for another
// size), shown offscreen at 800 x 600:
//
//   BM_FirstScreen         the file read, the buffer made, the view given it and its
//                          first screen painted,
//                          while its line index is still to be built (the view builds
//                          it a slice at a time after the first screen)
//   BM_FirstScreenRead     the same, the file already in memory: the view's own part
//   BM_IndexWhileShown     the view's slices of the index run to the end, turn by turn
//                          of the event loop
//   BM_FirstPaint          the first paint alone, of a buffer read and indexed
//   BM_TypeLine/{start,middle,end}
//                          Enter and a letter typed at the place as key presses, then
//                          the screen painted; the repaint's own time is the counter
//                          repaint_ms (the target is one frame, 16 ms)
//   BM_LongLineTyping      a letter typed at the end of a single line of 10 MiB and
//                          the screen painted, wrap off
//   BM_CopyAtTheLimit      Copy of a selection as large as the clipboard takes (64 MiB
//                          of the document's bytes); the target is well under 100 ms

#include "benchmark_run.h"
#include "bufferview/buffer_view.h"
#include "platform/code_page.h"
#include "textbuffer/text_buffer.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace scrivlet;
using namespace scrivlet::bench;

std::size_t largeDocumentBytes() {
  const char* value = std::getenv("SCRIVLET_BENCH_LARGE_MIB");
  const long mebibytes = value != nullptr ? std::strtol(value, nullptr, 10) : 1024;
  return static_cast<std::size_t>(mebibytes > 0 ? mebibytes : 1024) << 20;
}

const TextFileFormat kFormat{TextEncoding::Windows1251, false, LineBreak::CrLf};

/// Russian prose in Windows-1251: "слово текст и документ, строка." in turn.
std::string proseOf(std::size_t length) {
  const std::string words[] = {"\xF1\xEB\xEE\xE2\xEE ", "\xF2\xE5\xEA\xF1\xF2 ", "\xE8 ",
                               "\xE4\xEE\xEA\xF3\xEC\xE5\xED\xF2, ", "Scrivlet ", "\xF1\xF2\xF0\xEE\xEA\xE0. "};
  std::string text;
  text.reserve(length + 80);
  std::size_t lineStart = 0;
  for (std::size_t i = 0; text.size() < length; ++i) {
    text += words[(i * 7 + i / 5) % std::size(words)];
    if (text.size() - lineStart >= 28) {
      text += "\r\n";
      lineStart = text.size();
    }
  }
  text.resize(length);
  return text;
}

/// The document on disk, made once, in a folder removed at the end.
struct LargeFile {
  std::filesystem::path folder;
  std::filesystem::path path;

  LargeFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "buffer-view-bench-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    path = folder / "large.txt";
    const std::string bytes = proseOf(largeDocumentBytes());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~LargeFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  LargeFile(const LargeFile&) = delete;
  LargeFile& operator=(const LargeFile&) = delete;
};

LargeFile& largeFile() {
  static LargeFile file;
  return file;
}

/// Paints the text area into an image, as a screen update would: the offscreen
/// platform exposes no window, so repaint() alone might paint nothing.
void paint(BufferView& view) {
  static QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
  view.viewport()->render(&image);
}

std::unique_ptr<BufferView> shownView() {
  auto view = std::make_unique<BufferView>();
  view->resize(800, 600);
  view->show();
  view->setFocus();
  return view;
}

std::unique_ptr<TextBuffer> readLarge() {
  return std::make_unique<TextBuffer>(readOriginalFile(largeFile().path.string(), std::uint64_t{1} << 40), kFormat);
}

void BM_FirstScreen(benchmark::State& state) {
  largeFile();
  for (auto _ : state) {
    std::unique_ptr<TextBuffer> buffer = readLarge();
    std::unique_ptr<BufferView> view = shownView();
    view->setBuffer(buffer.get());
    paint(*view);
    state.PauseTiming();
    view.reset();
    buffer.reset();
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(largeDocumentBytes() >> 20) + " MiB");
}

const std::shared_ptr<const OriginalBytes>& largeOriginal() {
  static const auto original = readOriginalFile(largeFile().path.string(), std::uint64_t{1} << 40);
  return original;
}

void BM_FirstScreenRead(benchmark::State& state) {
  largeOriginal();
  for (auto _ : state) {
    TextBuffer buffer(largeOriginal(), kFormat);
    std::unique_ptr<BufferView> view = shownView();
    view->setBuffer(&buffer);
    paint(*view);
    state.PauseTiming();
    view.reset();
    state.ResumeTiming();
  }
}

void BM_IndexWhileShown(benchmark::State& state) {
  for (auto _ : state) {
    TextBuffer buffer(largeOriginal(), kFormat);
    std::unique_ptr<BufferView> view = shownView();
    view->setBuffer(&buffer);
    paint(*view);
    while (!buffer.isIndexed()) {
      QApplication::processEvents();
    }
    paint(*view);
    state.PauseTiming();
    view.reset();
    state.ResumeTiming();
  }
}

void BM_FirstPaint(benchmark::State& state) {
  std::unique_ptr<TextBuffer> buffer = readLarge();
  buffer->lineCount();
  for (auto _ : state) {
    std::unique_ptr<BufferView> view = shownView();
    view->setBuffer(buffer.get());
    paint(*view);
    state.PauseTiming();
    view.reset();
    state.ResumeTiming();
  }
}

void pressKey(QWidget& widget, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(&widget, &press);
}

constexpr const char* kPlaces[] = {"start", "middle", "end"};

void BM_TypeLine(benchmark::State& state) {
  static std::unique_ptr<TextBuffer> buffer = [] {
    std::unique_ptr<TextBuffer> made = readLarge();
    made->lineCount();
    return made;
  }();
  std::unique_ptr<BufferView> view = shownView();
  view->setBuffer(buffer.get());
  paint(*view);
  const auto place = static_cast<std::size_t>(state.range(0));
  double repaintMs = 0;
  for (auto _ : state) {
    const std::size_t size = buffer->size();
    view->setCaretPosition(place == 0 ? 0 : place == 1 ? buffer->lineStart(buffer->lineCount() / 2) : size);
    pressKey(*view, Qt::Key_Return, QStringLiteral("\r"));
    pressKey(*view, Qt::Key_A, QString(QChar(0x0436)));
    QElapsedTimer timer;
    timer.start();
    paint(*view);
    repaintMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
  }
  state.counters["repaint_ms"] = benchmark::Counter(repaintMs, benchmark::Counter::kAvgIterations);
  state.SetLabel(kPlaces[place]);
}

void BM_LongLineTyping(benchmark::State& state) {
  TextBuffer buffer(storedOriginalBytes(std::string(std::size_t{10} << 20, 'x')), kFormat);
  std::unique_ptr<BufferView> view = shownView();
  view->setBuffer(&buffer);
  view->setCaretPosition(buffer.size());
  paint(*view);
  for (auto _ : state) {
    pressKey(*view, Qt::Key_A, QStringLiteral("a"));
    paint(*view);
  }
}

void BM_CopyAtTheLimit(benchmark::State& state) {
  // 0: Windows-1251; 1: the same prose in UTF-8, as much of it as the limit takes.
  const bool utf8 = state.range(0) == 1;
  const std::string prose = proseOf(utf8 ? BufferView::kClipboardLimit / 2 : BufferView::kClipboardLimit);
  TextBuffer buffer(storedOriginalBytes(utf8 ? utf8FromCp1251(prose) : prose),
                    utf8 ? TextFileFormat{TextEncoding::Utf8, false, LineBreak::CrLf} : kFormat);
  std::unique_ptr<BufferView> view = shownView();
  view->setBuffer(&buffer);
  view->selectAll();
  for (auto _ : state) {
    view->copy();
    state.PauseTiming();
    QApplication::clipboard()->clear();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_FirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstScreenRead)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_IndexWhileShown)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TypeLine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_LongLineTyping)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_CopyAtTheLimit)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication application(argc, argv);
  return runBenchmarks(argc, argv, {.interleaving = Interleaving::None});
}
