#pragma once

// How every benchmark program runs: the command line read, the benchmarks run (their
// repetitions interleaved at random unless a program asks otherwise), and a summary
// printed from what they measured. Free of Qt, so the core's benchmarks use it too.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace scrivlet::bench {

/// What one run of a benchmark, or one statistic over its repetitions, measured.
struct Measurement {
  double realTime = 0; ///< in the benchmark's own time unit
  double cpuTime = 0;
  std::map<std::string, double> counters; ///< "bytes_per_second", the benchmark's own counters
};

/// The console output as usual, and what each benchmark measured kept for a summary
/// printed after the last benchmark.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      Measurement measurement{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), {}};
      for (const auto& [name, counter] : run.counters) {
        measurement.counters[name] = counter.value;
      }
      if (run.run_type == Run::RT_Aggregate) {
        m_statistics[run.aggregate_name][nameWithArguments(run)] = std::move(measurement);
      } else {
        m_runs[run.benchmark_name()] = std::move(measurement);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  /// A statistic of a benchmark's repetitions ("median", "min"). The benchmark is named
  /// by its function, followed by "/" and its arguments where it has any
  /// ("BM_PlainOpen/1"). Null where that benchmark or statistic did not run.
  const Measurement* statistic(const std::string& statistic, const std::string& benchmark) const {
    const auto byBenchmark = m_statistics.find(statistic);
    if (byBenchmark == m_statistics.end()) {
      return nullptr;
    }
    const auto found = byBenchmark->second.find(benchmark);
    return found != byBenchmark->second.end() ? &found->second : nullptr;
  }

  /// Each benchmark's last single run, by its whole name as the console shows it
  /// ("BM_Memcpy/min_time:2.000").
  const std::map<std::string, Measurement>& lastRuns() const { return m_runs; }

private:
  static std::string nameWithArguments(const Run& run) {
    const std::string& arguments = run.run_name.args;
    return arguments.empty() ? run.run_name.function_name : run.run_name.function_name + "/" + arguments;
  }

  /// By statistic, then by benchmark.
  std::map<std::string, std::map<std::string, Measurement>> m_statistics;
  std::map<std::string, Measurement> m_runs;
};

/// Whether the repetitions of different benchmarks take turns at random, so that a busy
/// spell of the machine does not fall on one contender alone.
enum class Interleaving { Random, None };

/// What a benchmark program adds to the run; every part may be left out.
struct BenchmarkRun {
  Interleaving interleaving = Interleaving::Random;
  /// Once the command line is accepted, before the first benchmark.
  std::function<void()> setUp = {};
  /// After the last benchmark. A program without one keeps the library's own console
  /// output.
  std::function<void(const SummaryReporter&)> printSummary = {};
  /// After the summary, while the application still exists.
  std::function<void()> tearDown = {};
};

namespace detail {

/// Initialises Google Benchmark, with random interleaving switched on where asked.
/// False when the command line holds an argument the library does not know.
inline bool initialiseBenchmarks(int argc, char** argv, Interleaving interleaving) {
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> arguments{argv[0]};
  if (interleaving == Interleaving::Random) {
    arguments.push_back(interleave.data());
  }
  for (int i = 1; i < argc; ++i) {
    arguments.push_back(argv[i]);
  }
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  return !benchmark::ReportUnrecognizedArguments(count, arguments.data());
}

} // namespace detail

/// Runs the benchmarks the program registered, with its set-up, summary and tear-down.
/// Returns the program's exit status: 1 for a command line the library does not
/// accept (and then nothing is set up), 0 otherwise.
inline int runBenchmarks(int argc, char** argv, const BenchmarkRun& run) {
  if (!detail::initialiseBenchmarks(argc, argv, run.interleaving)) {
    return 1;
  }
  if (run.setUp) {
    run.setUp();
  }
  if (run.printSummary) {
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    run.printSummary(reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  if (run.tearDown) {
    run.tearDown();
  }
  return 0;
}

} // namespace scrivlet::bench
