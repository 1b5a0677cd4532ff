// worker_pool.cpp: one mutex, two condition variables and an atomic
// generation. A Run publishes the job and bumps the generation; every
// helper sees the bump (spinning, or woken from its wait), takes indices
// from the shared counter until none are left, and reports back. Both
// sides spin for SpinTime before they sleep on a condition variable.
#include "common/worker_pool.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define QUORVELLAN_POOL_PAUSE() _mm_pause()
#else
#define QUORVELLAN_POOL_PAUSE() ((void)0)  // no pause instruction known here: spin plainly
#endif

namespace {

using SpinClock = std::chrono::steady_clock;
constexpr int PausesPerClockRead = 64;  // reading the clock costs more than a pause

// Spins until `ready` holds or SpinTime has passed; true when it holds.
template <typename Ready>
bool SpinUntil(Ready ready) {
  const SpinClock::time_point deadline = SpinClock::now() + WorkerPool::SpinTime;
  for (;;) {
    for (int i = 0; i < PausesPerClockRead; ++i) {
      if (ready()) return true;
      QUORVELLAN_POOL_PAUSE();
    }
    if (SpinClock::now() >= deadline) return ready();
  }
}

}  // namespace

WorkerPool::WorkerPool(unsigned threads) { Start(threads); }

WorkerPool::~WorkerPool() { Stop(); }

void WorkerPool::Resize(unsigned threads) {
  Stop();
  Start(threads);
}

void WorkerPool::Start(unsigned threads) {
  if (threads < 1) threads = 1;
  std::uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_.store(false, std::memory_order_relaxed);
    generation = generation_.load(std::memory_order_relaxed);
  }
  workers_.reserve(threads - 1);
  // Each helper starts from the generation current now, so that a Run
  // issued before it first waits is not missed.
  for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this, i, generation] { WorkerLoop(i, generation); });
}

void WorkerPool::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_.store(true, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);  // wakes the spinning helpers too
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void WorkerPool::Drain(unsigned worker) {
  for (;;) {
    const unsigned index = next_.fetch_add(1, std::memory_order_relaxed);
    if (index >= count_) return;
    task_(context_, index, worker);
  }
}

void WorkerPool::Run(unsigned count, Task task, void* context) {
  if (count == 0) return;
  if (workers_.empty() || count == 1) {
    for (unsigned i = 0; i < count; ++i) task(context, i, 0);
    return;
  }
  {
    // Every helper has reported the previous generation, so none reads
    // these fields now; the release bump publishes them.
    std::lock_guard<std::mutex> lock(mutex_);
    task_ = task;
    context_ = context;
    count_ = count;
    next_.store(0, std::memory_order_relaxed);
    busy_.store(static_cast<unsigned>(workers_.size()), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_all();  // cheap when every helper is still spinning
  Drain(0);
  const auto finished = [this] { return busy_.load(std::memory_order_acquire) == 0; };
  if (SpinUntil(finished)) return;
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, finished);
}

void WorkerPool::WorkerLoop(unsigned worker, std::uint64_t seen) {
  for (;;) {
    const auto published = [&] { return generation_.load(std::memory_order_acquire) != seen; };
    if (!SpinUntil(published)) {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, published);
    }
    seen = generation_.load(std::memory_order_acquire);
    if (stopping_.load(std::memory_order_relaxed)) return;  // ordered by the acquire of the bump
    Drain(worker);
    if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // Taking the lock orders this notice after a sleeping caller's test of busy_.
      std::lock_guard<std::mutex> lock(mutex_);
      done_.notify_one();
    }
  }
}
