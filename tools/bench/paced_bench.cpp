// paced_bench.cpp: the paced table of quorvellan-bench.
#include "paced_bench.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

#include <d3d.h>

#include "bench_session.h"
#include "d3d/device.h"
#include "device/render_framework.h"
#include "headless_saver.h"

namespace {

using Clock = std::chrono::steady_clock;

// User plus system time used by the whole process so far; 2 s and 500000 us read as 2.5. The total
// includes start-up and earlier sessions, so only the difference between two calls measures a
// stretch.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Linux keeps one entry per live thread in this directory, the calling thread included. An error
// ends the loop instead of throwing, and a directory that cannot be opened gives 0.
int ThreadsAlive() {
  std::error_code error;
  int count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
       it.increment(error))
    ++count;
  return count;
}

struct Stretch {
  long frames = 0;
  double wallSeconds = 0;
  double cpuSeconds = 0;
  int threads = 0;
  bool failed = false;
};

// Frames for `seconds`, each followed by a sleep to the next deadline of a
// display at `hz`. A frame that ends after its deadline makes the next
// deadline count from now: a late frame is not made up for by running the
// following ones back to back, as a display's next vertical blank would not
// come sooner either.
Stretch RunPaced(HeadlessSaver& saver, double hz, double seconds) {
  // The division needs a positive `hz`. The cast drops the fraction of a clock tick: with
  // nanosecond ticks, 60 Hz gives 16666666 ns.
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
  const auto length = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  Stretch stretch;
  const double cpuBefore = CpuSeconds();
  const Clock::time_point start = Clock::now();
  Clock::time_point deadline = start;
  // The length is tested only before a frame, so the last frame and its sleep can run past it.
  // That is why wallSeconds is measured afterwards rather than taken from `seconds`.
  while (Clock::now() - start < length) {
    if (FAILED(saver.Frame())) {
      stretch.failed = true;
      break;
    }
    ++stretch.frames;
    // At 100 Hz the period is 10 ms. A first frame that ends at 4 ms sleeps until 10; one that
    // ends at 13 ms resets the deadline to 13, so the next is 23 and not 20.
    deadline += period;
    const Clock::time_point now = Clock::now();
    if (now < deadline)
      std::this_thread::sleep_until(deadline);
    else
      deadline = now;
  }
  stretch.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  stretch.cpuSeconds = CpuSeconds() - cpuBefore;
  stretch.threads = ThreadsAlive();
  return stretch;
}

}  // namespace

int RunPacedBench(double hz, double seconds, bool hardware) {
  struct Size {
    DWORD width, height;
  };
  const Size sizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};
  const int ballCounts[] = {50, 500};

  std::printf("quorvellan-bench --paced %g: RunFrame as --whole-frame, then a sleep to the next deadline of a\n", hz);
  std::printf("display at %g Hz (a late frame moves the deadlines, no debt); %.1f s measured after 0.5 s of\n", hz,
              seconds);
  std::printf("warm-up; CPU: getrusage user+system of every thread of the process; %u hardware threads\n",
              std::thread::hardware_concurrency());
  std::printf("%s\n\n", hardware ? "the hardware device (OpenGL) in the desktop's mode: threads \"gl\""
                                  : "the software device in the desktop's mode");
  std::printf("%-10s %5s %7s %8s %12s %8s %8s %9s\n", "size", "balls", "threads", "fps", "cpu ms/frame", "cpu %",
              "alive", "cpu ratio");
  for (const Size& size : sizes) {
    for (int balls : ballCounts) {
      // Each variant is a fresh session, so both see the same frames (the
      // arena moves, and what a frame costs moves with it).
      struct Variant {
        const char* label;
        unsigned threads;  // 0: the device's own choice, as the saver runs it
        Stretch stretch;
      } softwareVariants[] = {{"1", 1, {}}, {"auto", 0, {}}}, hardwareVariants[] = {{"gl", 0, {}}};
      Variant* const variants = hardware ? hardwareVariants : softwareVariants;
      const std::size_t variantCount = hardware ? std::size(hardwareVariants) : std::size(softwareVariants);
      for (std::size_t v = 0; v < variantCount; ++v) {
        Variant& variant = variants[v];
        // The saver lives for one pass of this loop, so its session ends before the next variant's
        // begins. The results outlive it in variant.stretch.
        HeadlessSaver saver(BenchSessionConfig(size.width, size.height, balls, hardware));
        if (!StartBenchSession(saver, hardware)) return 1;
        // The thread count can be set only after the start, when the device exists, and it comes
        // before the warm-up so that the measured frames run with it already settled.
        if (!hardware && FAILED(SetSoftwareDeviceThreads(theFramework->device, variant.threads))) {
          std::fprintf(stderr, "quorvellan-bench: the saver's device is not the software device; no thread count\n");
          return 1;
        }
        const Stretch warmUp = RunPaced(saver, hz, 0.5);
        // A failed warm-up stands in for the measured stretch, so the one test below catches a
        // failure in either.
        variant.stretch = warmUp.failed ? warmUp : RunPaced(saver, hz, seconds);
        // A stretch without frames, as when `seconds` is not positive, is refused here because
        // cpuPerFrame divides by the frame count.
        if (variant.stretch.failed || variant.stretch.frames == 0) {
          std::fprintf(stderr, "quorvellan-bench: %ux%u, %d balls, %s threads: a frame failed\n", size.width,
                       size.height, balls, variant.label);
          return 1;
        }
      }
      const auto cpuPerFrame = [](const Stretch& s) { return 1000.0 * s.cpuSeconds / static_cast<double>(s.frames); };
      // Element 0 must stay the one-thread variant, since it is the base of the ratio. The 0.0 for
      // hardware leaves the ratio column blank.
      const double oneThread = hardware ? 0.0 : cpuPerFrame(variants[0].stretch);
      char label[32];
      std::snprintf(label, sizeof label, "%ux%u", size.width, size.height);
      for (std::size_t v = 0; v < variantCount; ++v) {
        const Variant& variant = variants[v];
        const Stretch& s = variant.stretch;
        // The CPU share can exceed 100, as it sums all threads: 3 CPU seconds over 2 wall seconds
        // print 150.0.
        std::printf("%-10s %5d %7s %8.1f %12.3f %8.1f %8d", label, balls, variant.label, s.frames / s.wallSeconds,
                    cpuPerFrame(s), 100.0 * s.cpuSeconds / s.wallSeconds, s.threads);
        if (variant.threads == 0 && oneThread > 0)
          std::printf(" %9.2f\n", cpuPerFrame(s) / oneThread);
        else
          std::printf(" %9s\n", "");
      }
      std::fflush(stdout);
    }
  }
  return 0;
}
