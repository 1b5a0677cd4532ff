// thread_budget_test.cpp: the thread count that follows a flush's measured
// work, run against model machines: one where threads share the work well,
// one where they slow each other down. Whatever the machine, the work done
// stays within 1.3 times one thread's, and extra threads come only where a
// flush would overrun its budget on one.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "d3d/thread_budget.h"

namespace {

using std::chrono::nanoseconds;
constexpr double Budget = 4'166'666;  // nanoseconds, at 60 Hz

TEST(FlushBudget, IsAQuarterOfTheFrameInterval) {
  EXPECT_EQ(FlushBudgetAt(60), nanoseconds(4'166'666));
  EXPECT_EQ(FlushBudgetAt(0), FlushBudgetAt(60));  // a display that does not say is taken for 60 Hz
  EXPECT_EQ(FlushBudgetAt(144), nanoseconds(1'736'111));
}

// A machine: the work of one flush on `threads` threads.
using Machine = std::function<double(unsigned threads)>;

struct Outcome {
  unsigned finalThreads = 0;
  unsigned mostThreads = 0;
  double meanWork = 0;  // per flush, over the whole run
  int switches = 0;
};

Outcome Simulate(const Machine& machine, int flushes, unsigned limit = 15) {
  ThreadBudget budget{FlushBudgetAt(60)};
  Outcome run;
  unsigned threads = budget.threads;
  double total = 0;
  for (int i = 0; i < flushes; ++i) {
    const double work = machine(threads);
    total += work;
    const unsigned next = NextThreadCount(budget, work, limit);
    run.switches += next != threads;
    threads = next;
    run.mostThreads = std::max(run.mostThreads, threads);
  }
  run.finalThreads = threads;
  run.meanWork = total / flushes;
  return run;
}

// Work that costs `oneThread` on one thread and `perExtraThread` more for
// every thread after the first (a share of one thread's work).
Machine Scaling(double oneThread, double perExtraThread) {
  return [=](unsigned threads) { return oneThread * (1.0 + perExtraThread * (threads - 1)); };
}

TEST(ThreadCount, FollowsTheWorkOnAMachineWhoseThreadsShareItWell) {
  // The count settles on the fewest threads that keep a flush within its
  // budget, counting what each extra thread adds.
  for (double oneThread : {0.9, 2.2, 10.0}) {  // in budgets
    const Machine machine = Scaling(oneThread * Budget, 0.02);
    const Outcome run = Simulate(machine, 3000);
    const unsigned n = run.finalThreads;
    EXPECT_LE(machine(n), n * Budget) << oneThread << " budgets: " << n << " threads overrun";
    if (n > 1) {
      EXPECT_GT(machine(n - 1), (n - 1) * Budget * thread_budget::ShrinkMargin)
          << oneThread << " budgets: " << n << " threads where fewer would do";
    }
    EXPECT_LE(run.switches, 4) << oneThread << " budgets: the count settles";
    EXPECT_LE(run.meanWork, 1.3 * machine(1)) << oneThread << " budgets";
  }
  EXPECT_EQ(Simulate(Scaling(0.9 * Budget, 0.02), 100).mostThreads, 1u);  // never tried more
}

TEST(ThreadCount, StaysOnOneThreadWhereThreadsSlowEachOtherDown) {
  // Twice the work on two threads, as on a virtual machine whose cores are
  // far apart: trying costs a few flushes every RetryAfter, no more.
  const Outcome run = Simulate(Scaling(1.6 * Budget, 1.0), 3000);
  EXPECT_EQ(run.finalThreads, 1u);
  EXPECT_LE(run.meanWork, 1.1 * 1.6 * Budget);
  EXPECT_GE(run.switches, 2);  // it did try, and tries again
  EXPECT_LE(run.switches, 2 * (3000 / int(thread_budget::RetryAfter) + 1));
}

TEST(ThreadCount, GivesThreadsBackWhenTheWorkShrinks) {
  ThreadBudget budget{FlushBudgetAt(60)};
  const Machine heavy = Scaling(3.5 * Budget, 0.02), light = Scaling(0.5 * Budget, 0.02);
  unsigned threads = 1;
  for (int i = 0; i < 100; ++i) threads = NextThreadCount(budget, heavy(threads), 15);
  EXPECT_EQ(threads, 4u);
  for (int i = 0; i < 100; ++i) threads = NextThreadCount(budget, light(threads), 15);
  EXPECT_EQ(threads, 1u);
}

TEST(ThreadCount, NeverPastThePoolNorBelowOne) {
  EXPECT_EQ(Simulate(Scaling(100 * Budget, 0.0), 200, 6).finalThreads, 6u);
  EXPECT_EQ(Simulate(Scaling(0.0, 0.0), 200).finalThreads, 1u);
  ThreadBudget budget{FlushBudgetAt(60)};
  budget.threads = 9;  // a pool made smaller since
  EXPECT_LE(NextThreadCount(budget, 9 * Budget, 4), 4u);
}

}  // namespace
