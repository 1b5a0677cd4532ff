// thread_budget.cpp: the thread count a flush's measured work asks for.
#include "d3d/thread_budget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr unsigned AssumedRefreshRate = 60;
constexpr unsigned FlushesPerInterval = 4;  // the flush takes at most a quarter of the interval
constexpr double Smoothing = 0.25;          // weight of the newest flush in the running figure
constexpr double ShrinkMargin = 0.8;        // one thread fewer must stay within this share of the budget

}  // namespace

std::chrono::nanoseconds FlushBudgetAt(unsigned refreshRate) {
  const unsigned rate = refreshRate ? refreshRate : AssumedRefreshRate;
  return std::chrono::nanoseconds(1'000'000'000LL / (std::int64_t(rate) * FlushesPerInterval));
}

unsigned NextThreadCount(ThreadBudget& b, double workNanoseconds, unsigned limit) {
  limit = std::max(limit, 1u);
  const double work = std::max(workNanoseconds, 0.0);
  b.work = b.work > 0 ? b.work + Smoothing * (work - b.work) : work;
  const double budget = std::max(double(b.budget.count()), 1.0);
  const auto needed = [&](double share) {
    const double threads = std::ceil(b.work / (budget * share));
    return unsigned(std::clamp(threads, 1.0, double(limit)));
  };
  unsigned threads = std::clamp(b.threads, 1u, limit);
  if (needed(1.0) > threads) {
    threads = needed(1.0);
  } else if (needed(ShrinkMargin) < threads) {
    threads = needed(ShrinkMargin);
  }
  b.threads = threads;
  return threads;
}
