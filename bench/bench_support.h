#pragma once

// What the benchmarks of the windows share: their application (offscreen, no
// dialogs), the document size (SCRIVLET_BENCH_MIB, 50 by default), 1251 texts of two
// shapes, and how their times are reported.

#include "benchmark_run.h"
#include "platform/code_page.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scrivlet::bench {

/// Any dialog or message during the benchmark is a fault: it would wait for a user.
class NoDialogs final : public DialogHost {
public:
  std::optional<QString> askOpenFileName(QWidget*, const QString&, const QString&) override { fail("open"); }
  std::optional<QString> askSaveFileName(QWidget*, const QString&, const QString&, QString&) override {
    fail("save");
  }
  std::optional<FontChoice> askFont(QWidget*, const FontChoice&) override { fail("font"); }
  std::optional<ColourNumber> askColour(QWidget*, ColourNumber) override { fail("colour"); }
  void showMessage(QWidget*, const QString& text) override { fail(text.toStdString().c_str()); }
  void runModal(QDialog&) override { fail("modal"); }

private:
  [[noreturn]] static void fail(const char* what) {
    std::fprintf(stderr, "unexpected dialog during the benchmark: %s\n", what);
    std::abort();
  }
};

inline std::size_t documentBytes() {
  const char* mebibytes = std::getenv("SCRIVLET_BENCH_MIB");
  const long value = mebibytes != nullptr ? std::strtol(mebibytes, nullptr, 10) : 50;
  return static_cast<std::size_t>(value > 0 ? value : 50) << 20;
}

/// The shape of a benchmark document's lines. The text area's cost grows with the
/// number of lines, so prose as people have it costs far more than its bytes suggest.
enum class TextShape {
  LongLines, ///< a line break after every line of about 70 bytes
  Prose,     ///< lines of about 30 bytes, a blank line after every paragraph of six
};

inline const char* shapeName(TextShape shape) {
  switch (shape) {
  case TextShape::LongLines:
    return "long lines";
  case TextShape::Prose:
    return "prose";
  }
  return "";
}

/// Russian 1251 text of the given shape with CR LF line breaks.
inline std::string documentText(std::size_t length, TextShape shape = TextShape::LongLines) {
  const std::string words[] = {cp1251FromUtf8("слово "), cp1251FromUtf8("текст "), cp1251FromUtf8("и "),
                               cp1251FromUtf8("документ, "), "Scrivlet ", cp1251FromUtf8("строка. ")};
  const std::size_t lineLength = shape == TextShape::Prose ? 28 : 70;
  std::string text;
  text.reserve(length + 80);
  std::size_t lineStart = 0;
  std::size_t lines = 0;
  for (std::size_t i = 0; text.size() < length; ++i) {
    text += words[(i * 7 + i / 5) % std::size(words)];
    if (text.size() - lineStart >= lineLength) {
      text += shape == TextShape::Prose && ++lines % 6 == 0 ? "\r\n\r\n" : "\r\n";
      lineStart = text.size();
    }
  }
  text.resize(length);
  return text;
}

/// The shapes a benchmark runs on, one per argument of a benchmark given
/// forEachTextShape.
constexpr TextShape kTextShapes[] = {TextShape::LongLines, TextShape::Prose};

/// Runs a benchmark once per text shape; shapeOf(state) tells which.
inline void forEachTextShape(benchmark::internal::Benchmark* benchmark) {
  benchmark->DenseRange(0, std::size(kTextShapes) - 1);
}

inline TextShape shapeOf(const benchmark::State& state) {
  return kTextShapes[state.range(0)];
}

/// Reports the document bytes a benchmark of forEachTextShape went through, and its
/// shape as the label.
inline void reportDocumentBytesAndShape(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(documentBytes()));
  state.SetLabel(shapeName(shapeOf(state)));
}

/// On a shared machine the fastest repetition is the one least disturbed by others.
inline double fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

/// Real time in milliseconds, with the fastest repetition ("min") beside the median.
inline void timeInMillisecondsWithFastest(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest)->UseRealTime();
}

/// The one set-up of a benchmark program (its documents, temporary folder and windows),
/// made on first use. end() destroys it while the application still exists, so its
/// windows go before the application and its temporary folder is removed with the
/// documents in it.
template <typename T>
class ProgramSetUp {
public:
  using Make = std::unique_ptr<T> (*)();

  explicit ProgramSetUp(Make make) : m_make(make) {}
  ProgramSetUp(const ProgramSetUp&) = delete;
  ProgramSetUp& operator=(const ProgramSetUp&) = delete;
  /// A set-up that end() never reached is left to the end of the process: its
  /// windows cannot outlive the application they were made in.
  ~ProgramSetUp() { static_cast<void>(m_made.release()); }

  T& get() {
    if (!m_made) {
      m_made = m_make();
    }
    return *m_made;
  }

  void end() { m_made.reset(); }

private:
  Make m_make;
  std::unique_ptr<T> m_made;
};

/// The application a benchmark of the windows runs in: offscreen unless the
/// environment names a platform, and with a dialog host that fails on any dialog.
class BenchmarkApplication {
public:
  // The platform is chosen before the application is made.
  BenchmarkApplication(int& argc, char** argv) : m_application((useOffscreenUnlessSet(), argc), argv) {
    installDialogHost(&m_noDialogs);
  }
  ~BenchmarkApplication() { installDialogHost(nullptr); }
  BenchmarkApplication(const BenchmarkApplication&) = delete;
  BenchmarkApplication& operator=(const BenchmarkApplication&) = delete;

private:
  /// Without a display and without a platform named, QApplication aborts.
  static void useOffscreenUnlessSet() {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
  }

  QApplication m_application;
  NoDialogs m_noDialogs;
};

} // namespace scrivlet::bench
