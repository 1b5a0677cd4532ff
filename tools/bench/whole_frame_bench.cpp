// whole_frame_bench.cpp: the whole-frame table of quorvellan-bench.
#include "whole_frame_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <d3d.h>

#include "bench_session.h"
#include "d3d/device.h"
#include "device/render_framework.h"
#include "headless_saver.h"

namespace {

using Clock = std::chrono::steady_clock;

struct RowResult {
  double milliseconds;  // median
  unsigned long long allocations;
  bool failed;          // some call returned a failure
};

// Sorts the caller's vector in place, so the order of measurement is lost. It needs at least one
// value; an even count averages the middle two, so 4, 1, 3, 2 gives 2.5.
double Median(std::vector<double>& values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// `frames` calls of `frame` after a warm-up of five; the allocations are
// counted over the measured calls only (`times` is reserved beforehand).
template <typename Frame>
RowResult Measure(int frames, unsigned long long (*allocationCount)(), Frame frame) {
  bool failed = false;
  // A failure in the warm-up also marks the row as failed. Failures are only collected, here and
  // in the measured loop, and the caller decides after the whole run.
  for (int i = 0; i < 5; ++i) failed |= FAILED(frame());
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(frames));
  const unsigned long long before = allocationCount();
  for (int i = 0; i < frames; ++i) {
    const Clock::time_point start = Clock::now();
    failed |= FAILED(frame());
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  // Read before Median runs and the result is built, so that only the timed loop lies between the
  // two readings.
  const unsigned long long allocations = allocationCount() - before;
  return {Median(times), allocations, failed};
}

}  // namespace

int RunWholeFrameBench(int frames, unsigned long long (*allocationCount)(), bool hardware) {
  // hardware_concurrency may return 0 when the count is unknown. At least 1 is needed here,
  // because a row of 0 threads means the hardware device below.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  struct Size {
    DWORD width, height;
  };
  const Size sizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};
  const int ballCounts[] = {50, 500};

  std::printf("quorvellan-bench --whole-frame: RunFrame (arena step, DrawFrame, PresentFrame), static view, on the\n");
  if (hardware)
    std::printf("offscreen host: full-screen window, the saver's ladder ending on the hardware device (OpenGL) in\n"
                "the desktop's mode at 32 bits; median of %d frames; %u hardware threads\n\n",
                frames, cores);
  else
    std::printf("offscreen host: full-screen window, software device in the desktop's mode at 32 bits, as\n"
                "quorvellan-render --software; median of %d frames; %u hardware threads\n\n",
                frames, cores);
  std::printf("%-10s %5s %7s %10s %9s %10s %7s %12s\n", "size", "balls", "threads", "ms/frame", "fps", "floor ms",
              "ratio", "allocs/frame");
  bool allocationFree = true;
  for (const Size& size : sizes) {
    for (int balls : ballCounts) {
      // Both thread rows share this one session, so the second row goes on from the state the
      // first left behind.
      HeadlessSaver saver(BenchSessionConfig(size.width, size.height, balls, hardware));
      if (!StartBenchSession(saver, hardware)) return 1;
      IDirect3DDevice7* device = theFramework->device;
      // The hardware device has no thread count of ours: one row, "gl" (0).
      const std::vector<unsigned> threadRows = hardware ? std::vector<unsigned>{0u} : std::vector<unsigned>{cores, 1u};
      for (unsigned threads : threadRows) {
        if (threads > 0 && FAILED(SetSoftwareDeviceThreads(device, threads))) {
          std::fprintf(stderr, "quorvellan-bench: the saver's device is not the software device; no thread count\n");
          return 1;
        }
        // The floor: what every frame costs with nothing drawn.
        const RowResult floor = Measure(frames, allocationCount, [&] {
          const HRESULT cleared = device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
          return FAILED(cleared) ? cleared : theFramework->PresentFrame();
        });
        const RowResult frame = Measure(frames, allocationCount, [&] { return saver.Frame(); });
        if (floor.failed || frame.failed) {
          std::fprintf(stderr, "quorvellan-bench: %ux%u, %d balls, %u threads (0: gl): a frame or the floor failed\n",
                       size.width, size.height, balls, threads);
          return 1;
        }
        // Shows the worse of the two counts: 3 allocations in the frames and none in the floor
        // over 300 frames print as 0.01.
        const double allocationsPerFrame = static_cast<double>(std::max(frame.allocations, floor.allocations)) / frames;
        // Tests the raw counts and not the printed average: a single allocation in 300 frames
        // prints as 0.00 but still makes the run return 1.
        allocationFree &= frame.allocations == 0 && floor.allocations == 0;
        char label[32];
        std::snprintf(label, sizeof label, "%ux%u", size.width, size.height);
        // A median of 0 would make these divisions meaningless, so it prints 0 instead. A frame of
        // 8 ms over a floor of 2 ms gives a ratio of 4.00 and 125.0 fps.
        const double ratio = floor.milliseconds > 0 ? frame.milliseconds / floor.milliseconds : 0.0;
        const double fps = frame.milliseconds > 0 ? 1000.0 / frame.milliseconds : 0.0;
        char threadLabel[16];
        // With 0 threads the format is plain "gl", and the spare argument is ignored, as the C
        // standard allows.
        std::snprintf(threadLabel, sizeof threadLabel, threads ? "%u" : "gl", threads);
        std::printf("%-10s %5d %7s %10.3f %9.1f %10.3f %7.2f %12.2f\n", label, balls, threadLabel, frame.milliseconds,
                    fps, floor.milliseconds, ratio, allocationsPerFrame);
        // Flushed per row, so finished rows are visible while the slower sizes still run.
        std::fflush(stdout);
      }
    }
  }
  std::printf("\nallocations per frame: %s\n", allocationFree ? "0" : "NOT 0");
  return allocationFree ? 0 : 1;
}
