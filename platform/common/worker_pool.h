// worker_pool.h: a fixed set of threads that run the platform's parallel
// phases. The calling thread takes part, so a pool of one thread runs
// everything inline. Work is handed out by index; which thread runs an
// index never changes a result, because each index writes only its own
// outputs.
//
// Between phases a helper spins for a short, bounded while (SpinTime) with
// a pause instruction before it sleeps, so that the phases of one frame
// follow each other without paying for a wake-up each; a pool left idle
// sleeps and burns nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
 public:
  using Task = void (*)(void* context, unsigned index, unsigned worker);

  // How long a helper (or the caller waiting for the helpers) spins before
  // sleeping.
  static constexpr std::chrono::microseconds SpinTime{200};

  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Threads in use, the caller included; at least 1.
  unsigned ThreadCount() const { return static_cast<unsigned>(workers_.size()) + 1; }

  // Stops the helpers and starts `threads` - 1 new ones.
  void Resize(unsigned threads);

  // Runs task(context, i, worker) for every i in [0, count) and returns
  // when all have finished. `worker` is below ThreadCount(), for scratch
  // space per thread.
  void Run(unsigned count, Task task, void* context);

 private:
  void Start(unsigned threads);
  void Stop();
  void WorkerLoop(unsigned worker, std::uint64_t seen);
  void Drain(unsigned worker);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::atomic<std::uint64_t> generation_{0};  // bumped (under mutex_) for every Run and for Stop
  std::atomic<bool> stopping_{false};         // written before the generation bump that announces it
  std::atomic<unsigned> busy_{0};             // helpers still working on this generation
  Task task_ = nullptr;  // the current job; written before the generation bump that publishes it
  void* context_ = nullptr;
  unsigned count_ = 0;
  std::atomic<unsigned> next_{0};
};
