// thread_budget.cpp: the thread count a flush's measured work asks for.
#include "d3d/thread_budget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace thread_budget;

namespace {

constexpr unsigned AssumedRefreshRate = 60;
constexpr unsigned FlushesPerInterval = 4;  // the flush takes at most a quarter of the interval
constexpr double Smoothing = 0.25;          // weight of the newest flush in the running figure

unsigned ThreadsFor(double work, double budget, unsigned limit) {
  return unsigned(std::clamp(std::ceil(work / budget), 1.0, double(limit)));
}

void Switch(ThreadBudget& b, unsigned threads) {
  if (threads == b.threads) return;
  b.threads = threads;
  b.flushes = 0;
}

}  // namespace

std::chrono::nanoseconds FlushBudgetAt(unsigned refreshRate) {
  const unsigned rate = refreshRate ? refreshRate : AssumedRefreshRate;
  return std::chrono::nanoseconds(1'000'000'000LL / (std::int64_t(rate) * FlushesPerInterval));
}

unsigned NextThreadCount(ThreadBudget& b, double workNanoseconds, unsigned limit) {
  limit = std::max(limit, 1u);
  const double budget = std::max(double(b.budget.count()), 1.0);
  const double work = std::max(workNanoseconds, 0.0);
  if (b.threads > limit) Switch(b, limit);
  // The first flush on a new count also pays for starting it: it only
  // starts the running figure.
  b.work = b.flushes == 0 ? work : b.work + Smoothing * (work - b.work);
  ++b.flushes;
  if (b.holdOff > 0) --b.holdOff;
  if (b.threads == 1) {
    b.oneThreadWork = b.work;
    if (b.flushes >= SettleFlushes && b.holdOff == 0 && b.work > budget) Switch(b, ThreadsFor(b.work, budget, limit));
    return b.threads;
  }
  if (b.flushes < SettleFlushes) return b.threads;
  if (b.oneThreadWork > 0 && b.work > MostWorkPerThread * b.oneThreadWork) {
    // These threads cost more than they save: one thread it is, for a while.
    Switch(b, 1);
    b.holdOff = RetryAfter;
  } else if (ThreadsFor(b.work, budget * ShrinkMargin, limit) < b.threads) {
    Switch(b, ThreadsFor(b.work, budget * ShrinkMargin, limit));
  } else if (ThreadsFor(b.work, budget, limit) > b.threads) {
    Switch(b, ThreadsFor(b.work, budget, limit));
  }
  return b.threads;
}
