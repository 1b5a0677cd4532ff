// thread_budget_test.cpp: the thread count that follows a flush's measured
// work: up at once when the work outgrows its threads, down only with room
// to spare, never past the pool.
#include <gtest/gtest.h>

#include <chrono>

#include "d3d/thread_budget.h"

namespace {

using std::chrono::nanoseconds;

TEST(FlushBudget, IsAQuarterOfTheFrameInterval) {
  EXPECT_EQ(FlushBudgetAt(60), nanoseconds(4'166'666));
  EXPECT_EQ(FlushBudgetAt(0), FlushBudgetAt(60));  // a display that does not say is taken for 60 Hz
  EXPECT_EQ(FlushBudgetAt(144), nanoseconds(1'736'111));
}

TEST(ThreadCount, FollowsTheWorkOfEachFlush) {
  constexpr double ms = 1e6;
  struct Case {
    const char* what;
    unsigned threadsBefore;
    double workBefore;  // the smoothed figure so far (0: first flush)
    double work;        // this flush's
    unsigned limit;
    unsigned expected;
  };
  const Case cases[] = {
      {"small work stays on one thread", 1, 0, 1.5 * ms, 15, 1},
      {"the first flush's work counts whole", 1, 0, 9 * ms, 15, 3},       // 9 / 4 ms: 3 threads
      {"more than the budget adds threads at once", 1, 3 * ms, 11 * ms, 15, 2},  // smoothed 5 ms
      {"never more than the pool", 1, 0, 200 * ms, 6, 6},
      {"never fewer than one", 4, 0, 0, 15, 1},
      {"just under the budget of one fewer keeps the count", 2, 3.8 * ms, 3.8 * ms, 15, 2},
      {"well under it lets one go", 2, 3.2 * ms, 3.2 * ms, 15, 1},
      {"a sudden drop lowers the count step by step", 8, 30 * ms, 2 * ms, 15, 7},  // smoothed 23 ms
  };
  for (const Case& c : cases) {
    ThreadBudget budget{FlushBudgetAt(60), c.workBefore, c.threadsBefore};
    EXPECT_EQ(NextThreadCount(budget, c.work, c.limit), c.expected) << c.what;
    EXPECT_EQ(budget.threads, c.expected) << c.what;
  }
}

TEST(ThreadCount, SettlesOnSteadyWork) {
  // Work of 2.2 budgets on any count: three threads, and no switching after.
  ThreadBudget budget{FlushBudgetAt(60)};
  const double work = 2.2 * double(FlushBudgetAt(60).count());
  unsigned threads = 0;
  for (int flush = 0; flush < 50; ++flush) {
    const unsigned next = NextThreadCount(budget, work, 15);
    if (flush > 0) {
      EXPECT_EQ(next, threads) << "flush " << flush;
    }
    threads = next;
  }
  EXPECT_EQ(threads, 3u);
}

}  // namespace
