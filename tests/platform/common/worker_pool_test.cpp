// worker_pool_test.cpp: every index runs once, on no more threads than the
// pool is told to use; helpers start only when a Run needs them; and after
// a Run that nothing follows at once, the helpers sleep instead of spinning.
#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <set>
#include <thread>
#include <vector>

#include "common/worker_pool.h"

namespace {

struct Record {
  std::vector<std::atomic<int>> runs;
  std::atomic<unsigned> workersSeen{0};  // one bit per worker index
  explicit Record(unsigned count) : runs(count) {}
};

void Count(void* context, unsigned index, unsigned worker) {
  auto* r = static_cast<Record*>(context);
  r->runs[index].fetch_add(1, std::memory_order_relaxed);
  r->workersSeen.fetch_or(1u << worker, std::memory_order_relaxed);
  if (index % 8 == 0) std::this_thread::yield();  // lets the other threads take a share
}

unsigned ThreadsOfThisProcess() {
  unsigned threads = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') ++threads;
    closedir(tasks);
  }
  return threads;
}

TEST(WorkerPool, RunsEveryIndexOnceOnTheActiveThreadsOnly) {
  WorkerPool pool(8);
  for (unsigned active : {1u, 3u, 8u, 20u}) {
    pool.SetActiveThreads(active);
    const unsigned used = std::min(active, 8u);
    EXPECT_EQ(pool.ActiveThreads(), used);
    for (unsigned count : {1u, 2u, 7u, 1000u}) {
      Record record(count);
      for (int pass = 0; pass < 3; ++pass) pool.Run(count, &Count, &record, WorkerPool::Next::Unknown);
      for (unsigned i = 0; i < count; ++i) ASSERT_EQ(record.runs[i].load(), 3) << "index " << i << " of " << count;
      EXPECT_EQ(record.workersSeen.load() >> used, 0u) << count << " indices on " << used << " threads";
    }
  }
  pool.SetActiveThreads(0);
  EXPECT_EQ(pool.ActiveThreads(), 1u);
}

// The threads of this process once those that have been joined are gone
// from its list too (the kernel drops them a moment after the join), as
// soon as there are `expected`, or what there are after a second.
unsigned ThreadsSettledAt(unsigned expected) {
  unsigned threads = ThreadsOfThisProcess();
  for (int i = 0; i < 100 && threads != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    threads = ThreadsOfThisProcess();
  }
  return threads;
}

TEST(WorkerPool, StartsHelpersOnlyAsRunsNeedThem) {
  const unsigned before = ThreadsSettledAt(1);  // a test binary runs on one thread
  {
    WorkerPool pool(12);
    EXPECT_EQ(ThreadsSettledAt(before), before);  // no Run yet
    pool.SetActiveThreads(3);
    Record record(64);
    pool.Run(64, &Count, &record);
    EXPECT_EQ(ThreadsSettledAt(before + 2), before + 2);
    pool.Resize(5);  // all five active again
    EXPECT_EQ(ThreadsSettledAt(before), before);
    pool.Run(64, &Count, &record);
    EXPECT_EQ(ThreadsSettledAt(before + 4), before + 4);
  }
  EXPECT_EQ(ThreadsSettledAt(before), before);
}

// CPU time the process's threads other than this one have used.
double HelperCpuSeconds() {
  timespec all{}, mine{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &all);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &mine);
  return double(all.tv_sec - mine.tv_sec) + double(all.tv_nsec - mine.tv_nsec) * 1e-9;
}

void Vertices(void*, unsigned, unsigned) {}
void Triangles(void*, unsigned, unsigned) {}
void Tiles(void*, unsigned, unsigned) {}
void Copy(void*, unsigned, unsigned) {}

TEST(WorkerPool, HelpersSleepBetweenPacedRuns) {
  // As in a paced frame: three phases back to back, the first two saying
  // that another follows, the copy to the screen right after the last, then
  // a wait for the display. What the helpers use during the waits is
  // counted: spinning, they would burn up to SpinTime each after every frame.
  constexpr unsigned Helpers = 3;
  constexpr int Frames = 40;
  WorkerPool pool(Helpers + 1);
  double waiting = 0;
  for (int frame = 0; frame < Frames; ++frame) {
    pool.Run(64, &Vertices, nullptr, WorkerPool::Next::Soon);
    pool.Run(64, &Triangles, nullptr, WorkerPool::Next::Soon);
    pool.Run(64, &Tiles, nullptr);
    pool.Run(64, &Copy, nullptr);
    const double before = HelperCpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (frame > 0) waiting += HelperCpuSeconds() - before;  // the first frame starts the helpers
  }
  const double spinning = double(Frames - 1) * Helpers * std::chrono::duration<double>(WorkerPool::SpinTime).count();
  EXPECT_LT(waiting, spinning / 2) << "the helpers used " << waiting * 1e3 << " ms of CPU in the waits of " << Frames
                                   << " frames";
}

}  // namespace
