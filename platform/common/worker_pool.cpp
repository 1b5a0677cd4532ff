// worker_pool.cpp: each helper waits on its own atomic ticket. A Run
// publishes the job, sets the count of helpers still busy, and bumps the
// tickets of the helpers it uses, waking only those that sleep; each takes
// indices from the shared counter until none are left and reports back.
// The caller spins for SpinTime at most before it sleeps on the busy count;
// a helper spins after a job only where the job said another follows.
#include "common/worker_pool.h"

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define QUORVELLAN_POOL_PAUSE() _mm_pause()
#else
#define QUORVELLAN_POOL_PAUSE() ((void)0)  // no pause instruction known here: spin plainly
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr int PausesPerClockRead = 64;  // reading the clock costs more than a pause

// Spins until `ready` holds or SpinTime has passed; true when it holds.
template <typename Ready>
bool SpinUntil(Ready ready) {
  const Clock::time_point deadline = Clock::now() + WorkerPool::SpinTime;
  for (;;) {
    for (int i = 0; i < PausesPerClockRead; ++i) {
      if (ready()) return true;
      QUORVELLAN_POOL_PAUSE();
    }
    if (Clock::now() >= deadline) return ready();
  }
}

std::uint64_t Nanoseconds(Clock::duration d) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

}  // namespace

WorkerPool::WorkerPool(unsigned threads) { Resize(threads); }

WorkerPool::~WorkerPool() { StopHelpers(); }

void WorkerPool::SetActiveThreads(unsigned threads) {
  active_.store(std::clamp(threads, 1u, size_), std::memory_order_relaxed);
}

void WorkerPool::Resize(unsigned threads) {
  StopHelpers();
  size_ = std::max(threads, 1u);
  active_.store(size_, std::memory_order_relaxed);
}

void WorkerPool::StartHelpers(unsigned count) {
  helpers_.reserve(count);
  while (helpers_.size() < count) {
    helpers_.push_back(std::make_unique<Helper>());
    Helper& helper = *helpers_.back();
    const unsigned worker = static_cast<unsigned>(helpers_.size());
    // The ticket is 0 and nobody has bumped it yet, so the helper's first
    // wait cannot miss its first job.
    helper.thread = std::thread([this, worker, &helper] { HelperLoop(worker, helper); });
  }
}

void WorkerPool::StopHelpers() {
  stopping_.store(true, std::memory_order_relaxed);
  for (auto& helper : helpers_) {
    helper->ticket.fetch_add(1, std::memory_order_release);  // ends a spin as well as a sleep
    helper->ticket.notify_one();
  }
  for (auto& helper : helpers_) helper->thread.join();
  helpers_.clear();
  stopping_.store(false, std::memory_order_relaxed);
}

void WorkerPool::Drain(unsigned worker) {
  const Clock::time_point start = Clock::now();
  for (;;) {
    const unsigned index = next_.fetch_add(1, std::memory_order_relaxed);
    if (index >= count_) break;
    task_(context_, index, worker);
  }
  taskNanoseconds_.fetch_add(Nanoseconds(Clock::now() - start), std::memory_order_relaxed);
}

void WorkerPool::Run(unsigned count, Task task, void* context, Next next) {
  if (count == 0) return;
  const unsigned threads = std::min(ActiveThreads(), count);
  if (threads <= 1) {
    for (unsigned i = 0; i < count; ++i) task(context, i, 0);
    return;
  }
  const Clock::time_point start = Clock::now();
  if (last_) last_->followedAtOnce = start - lastEnd_ < SpinTime;
  last_ = &HistoryOf(task);
  spinAfter_.store(next == Next::Soon || last_->followedAtOnce, std::memory_order_relaxed);

  const unsigned helpers = threads - 1;
  if (helpers_.size() < helpers) StartHelpers(helpers);
  // Every helper has reported the previous job, so none reads these fields
  // now; each ticket's release bump publishes them to its helper.
  task_ = task;
  context_ = context;
  count_ = count;
  next_.store(0, std::memory_order_relaxed);
  busy_.store(helpers, std::memory_order_relaxed);
  for (unsigned k = 0; k < helpers; ++k) {
    helpers_[k]->ticket.fetch_add(1, std::memory_order_release);
    helpers_[k]->ticket.notify_one();  // no system call when the helper still spins
  }
  Drain(0);
  const auto finished = [this] { return busy_.load(std::memory_order_acquire) == 0; };
  if (!SpinUntil(finished)) {
    for (unsigned left = busy_.load(std::memory_order_acquire); left != 0; left = busy_.load(std::memory_order_acquire))
      busy_.wait(left, std::memory_order_acquire);
  }
  lastEnd_ = Clock::now();
  runNanoseconds_ += Nanoseconds(lastEnd_ - start);
}

WorkerPool::TaskHistory& WorkerPool::HistoryOf(Task task) {
  for (TaskHistory& entry : history_)
    if (entry.task == task) return entry;
  TaskHistory& entry = history_[historyNext_];
  historyNext_ = (historyNext_ + 1) % HistorySize;
  entry = TaskHistory{task, false};
  return entry;
}

void WorkerPool::HelperLoop(unsigned worker, Helper& self) {
  std::uint32_t seen = 0;
  bool spin = false;
  for (;;) {
    const auto published = [&] { return self.ticket.load(std::memory_order_acquire) != seen; };
    if (!(spin && SpinUntil(published))) self.ticket.wait(seen, std::memory_order_acquire);
    seen = self.ticket.load(std::memory_order_acquire);
    if (stopping_.load(std::memory_order_relaxed)) return;  // ordered by the acquire of the bump
    spin = spinAfter_.load(std::memory_order_relaxed);      // read before reporting: the next job rewrites it
    Drain(worker);
    if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) busy_.notify_one();
  }
}
