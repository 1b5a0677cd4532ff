// worker_pool.cpp: one mutex and two condition variables. A Run publishes
// the job and bumps the generation; every helper wakes, takes indices from
// the shared counter until none are left, and reports back.
#include "common/worker_pool.h"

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
    stopping_ = false;
    generation = generation_;
  }
  workers_.reserve(threads - 1);
  // Each helper starts from the generation current now, so that a Run
  // issued before it first waits is not missed.
  for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this, i, generation] { WorkerLoop(i, generation); });
}

void WorkerPool::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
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
    std::lock_guard<std::mutex> lock(mutex_);
    task_ = task;
    context_ = context;
    count_ = count;
    next_.store(0, std::memory_order_relaxed);
    busy_.store(static_cast<unsigned>(workers_.size()), std::memory_order_relaxed);
    ++generation_;
  }
  wake_.notify_all();
  Drain(0);
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return busy_.load(std::memory_order_acquire) == 0; });
}

void WorkerPool::WorkerLoop(unsigned worker, std::uint64_t seen) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    Drain(worker);
    if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // Taking the lock orders this notice after the caller's test of busy_.
      std::lock_guard<std::mutex> lock(mutex_);
      done_.notify_one();
    }
  }
}
