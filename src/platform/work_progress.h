#pragma once

// How far a long open or save has come, shown in the main window's bottom strip.

#include <QElapsedTimer>
#include <QPointer>

#include <cstdint>

class QProgressBar;

namespace scrivlet {

/// Shows the progress of one open or save on a bar of the bottom strip. Work that
/// ends within a third of a second shows nothing; longer work shows the bar from
/// then on, and the bar only ever grows. The bar goes when the object does.
///
/// The work may come in stages of known shares (deciphering, then loading the text,
/// say): each report tells how far the current stage has come.
class WorkProgress {
public:
  explicit WorkProgress(QProgressBar& bar);
  ~WorkProgress();
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  /// Ends the current stage and starts one that stands for the given share (0 to 1)
  /// of the whole work. Until the first call, a single stage stands for all of it.
  void beginStage(double share);

  /// How far the current stage has come: done of total units.
  void report(std::uint64_t done, std::uint64_t total);

  /// The bar's range: it counts in thousandths of the work.
  static constexpr int kScale = 1000;

private:
  QPointer<QProgressBar> m_bar;
  QElapsedTimer m_clock;
  double m_stageStart = 0;
  double m_stageShare = 1;
  bool m_staged = false;
  int m_shown = 0;
};

} // namespace scrivlet
