#include "platform/work_progress.h"

#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

/// Waits until work that started now counts as long: a third of a second.
void waitUntilTheWorkIsLong() {
  QTest::qWait(400);
}

TEST(WorkProgress, ShortWorkShowsNothingAndTheBarGoesWithTheWork) {
  QProgressBar bar;
  bar.setRange(0, WorkProgress::kScale);
  {
    WorkProgress progress(bar);
    progress.report(1, 2);
    EXPECT_TRUE(bar.isHidden()) << "work of less than a third of a second would only flicker";
    waitUntilTheWorkIsLong();
    progress.report(1, 2);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_EQ(bar.value(), 500);
  }
  EXPECT_TRUE(bar.isHidden());
  EXPECT_EQ(bar.value(), 0);
}

TEST(WorkProgress, StagesTakeTheirSharesAndTheBarNeverGoesBack) {
  QProgressBar bar;
  bar.setRange(0, WorkProgress::kScale);
  WorkProgress progress(bar);
  waitUntilTheWorkIsLong();
  struct Step {
    double newStage; ///< share of a stage that begins before the report, or 0
    std::uint64_t done;
    std::uint64_t total;
    int shown;
  };
  const Step steps[] = {
      {0.25, 0, 10, 0},   {0, 5, 10, 125},  {0, 4, 10, 125}, // a report behind the last keeps the bar
      {0, 10, 10, 250},   {0.75, 0, 4, 250}, {0, 2, 4, 625},
      {0, 9, 4, 1000}, // more done than the total counts as all of it
      {0, 0, 0, 1000},
  };
  for (const Step& step : steps) {
    if (step.newStage > 0) {
      progress.beginStage(step.newStage);
    }
    progress.report(step.done, step.total);
    EXPECT_EQ(bar.value(), step.shown) << step.done << " of " << step.total;
  }
}

} // namespace
} // namespace scrivlet
