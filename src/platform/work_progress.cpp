#include "platform/work_progress.h"

#include <QProgressBar>

#include <algorithm>

namespace scrivlet {
namespace {

/// Work that ends sooner shows no bar: it would only flicker.
constexpr qint64 kQuietMilliseconds = 333;

} // namespace

WorkProgress::WorkProgress(QProgressBar& bar) : m_bar(&bar) {
  m_clock.start();
  bar.setValue(0);
}

WorkProgress::~WorkProgress() {
  if (!m_bar.isNull()) {
    m_bar->hide();
    m_bar->setValue(0);
  }
}

void WorkProgress::beginStage(double share) {
  // The single stage that stands for all the work until now ends without a share.
  m_stageStart = m_staged ? m_stageStart + m_stageShare : 0.0;
  m_stageShare = share;
  m_staged = true;
}

void WorkProgress::report(std::uint64_t done, std::uint64_t total) {
  if (m_bar.isNull() || m_clock.elapsed() < kQuietMilliseconds) {
    return;
  }
  const double stage = total == 0 ? 1.0 : static_cast<double>(std::min(done, total)) / static_cast<double>(total);
  const double whole = std::clamp(m_stageStart + m_stageShare * stage, 0.0, 1.0);
  // Shares that do not add up exactly never make the bar go back.
  m_shown = std::max(m_shown, static_cast<int>(whole * kScale));
  m_bar->setValue(m_shown);
  m_bar->show();
}

} // namespace scrivlet
