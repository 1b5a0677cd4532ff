// worker_pool.h: a set of threads that run the platform's parallel phases.
// The calling thread takes part, so a pool of one thread runs everything
// inline. Work is handed out by index; which thread runs an index never
// changes a result, because each index writes only its own outputs.
//
// A screen saver's frames wait for the display most of the time, so the
// pool is built to cost nothing while it waits:
// - A Run uses ActiveThreads() threads, not all of them; the owner of the
//   work (the software device) sets that number from what its work costs.
//   Helpers are started the first time they are needed.
// - Each helper sleeps on a word of its own: a Run wakes only the helpers
//   it uses, and a wake-up never passes through the others.
// - After a Run a helper spins for a short, bounded while (SpinTime) with a
//   pause instruction before it sleeps, but only where another Run is
//   expected at once: the caller says so (Next::Soon, between the phases of
//   one job), or the last Run of the same task was followed by another
//   within SpinTime (the copy that comes right after a frame's last phase;
//   every frame of a loop that draws as fast as it can). After the last Run
//   of a paced frame the helpers sleep at once.
//
// The pool also keeps two running totals, so that its owner can tell what
// its work costs: the time spent inside Run (the caller's wall time) and
// the time the threads spent running tasks (summed over the threads).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class WorkerPool {
 public:
  using Task = void (*)(void* context, unsigned index, unsigned worker);

  // How long a helper (or the caller waiting for the helpers) spins before
  // sleeping, where spinning is worth it.
  static constexpr std::chrono::microseconds SpinTime{200};

  // Whether another Run follows this one at once.
  enum class Next {
    Soon,     // the next phase of the same job: the helpers stay awake for it
    Unknown,  // the helpers spin only if the same task's last Run was followed at once
  };

  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The pool's size, the caller included; at least 1. `worker` indices
  // stay below it, for scratch space per thread.
  unsigned ThreadCount() const { return size_; }
  // How many threads a Run uses, the caller included: 1 to ThreadCount().
  unsigned ActiveThreads() const { return active_.load(std::memory_order_relaxed); }
  // Sets that number, clamped to [1, ThreadCount()]. Only from the thread
  // that calls Run, between Runs.
  void SetActiveThreads(unsigned threads);

  // Stops the helpers; the pool then has `threads` threads, all active.
  void Resize(unsigned threads);

  // Runs task(context, i, worker) for every i in [0, count) and returns
  // when all have finished.
  void Run(unsigned count, Task task, void* context, Next next = Next::Unknown);

  // Running totals, in nanoseconds, of Runs that used more than one thread:
  // the caller's time inside them, and the time all threads spent in their
  // tasks. A Run on one thread counts in neither (its tasks run inline).
  std::uint64_t RunNanoseconds() const { return runNanoseconds_; }
  std::uint64_t TaskNanoseconds() const { return taskNanoseconds_.load(std::memory_order_relaxed); }

 private:
  // One helper's wake-up word, on a cache line of its own so that waking
  // one helper does not disturb another's.
  struct alignas(64) Helper {
    std::atomic<std::uint32_t> ticket{0};  // bumped (release) to hand the helper the current job
    std::thread thread;
  };

  void StartHelpers(unsigned count);
  void StopHelpers();
  void HelperLoop(unsigned worker, Helper& self);
  void Drain(unsigned worker);

  unsigned size_ = 1;
  std::atomic<unsigned> active_{1};
  std::vector<std::unique_ptr<Helper>> helpers_;  // started so far; helper k is worker k + 1
  std::atomic<bool> stopping_{false};             // written before the tickets that announce it
  std::atomic<unsigned> busy_{0};                 // helpers still working on the current job
  std::atomic<bool> spinAfter_{false};            // the helpers of the current job spin when done

  // The current job: written before the ticket bumps that publish it.
  Task task_ = nullptr;
  void* context_ = nullptr;
  unsigned count_ = 0;
  std::atomic<unsigned> next_{0};

  // Whether the last Run of a task was followed within SpinTime, for the
  // few tasks a pool runs (a small table, replaced in turn when full).
  struct TaskHistory {
    Task task = nullptr;
    bool followedAtOnce = false;
  };
  static constexpr unsigned HistorySize = 8;
  TaskHistory& HistoryOf(Task task);
  TaskHistory history_[HistorySize];
  unsigned historyNext_ = 0;  // the entry a new task replaces
  TaskHistory* last_ = nullptr;  // the last Run's task, or null before the first
  std::chrono::steady_clock::time_point lastEnd_{};

  std::uint64_t runNanoseconds_ = 0;               // written by the caller only
  std::atomic<std::uint64_t> taskNanoseconds_{0};  // added to by every thread of a Run
};
