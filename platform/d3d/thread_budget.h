// thread_budget.h: how many threads the software device's next flush uses.
// A saver's frame waits for the display anyway, so more threads than its
// work needs only add the cost of handing it out (waking helpers, moving
// cache lines and memory traffic between cores). The device measures each
// flush's work, summed over the threads that did it, and
// - stays on one thread while a flush fits its budget, a quarter of the
//   display's frame interval (drawing, the present and the rest of the
//   frame then fit one interval);
// - otherwise tries as many threads as the work asks for at that budget,
//   and keeps them only if the work they do together stays within 1.3
//   times what one thread did: on a machine where the threads slow each
//   other down (cores far apart) the frame goes back to one thread, which
//   still keeps the display's pace, and tries again some seconds later;
// - gives threads back once fewer would do with a fifth to spare.
//
// Depends on nothing; the pipeline feeds it its measurements.
#pragma once

#include <chrono>

struct ThreadBudget {
  std::chrono::nanoseconds budget;  // the time one flush may take on its threads
  unsigned threads = 1;             // the count in use
  double work = 0;                  // nanoseconds of work per flush on this count, smoothed
  double oneThreadWork = 0;         // the same, the last time the count was one; 0: not measured yet
  unsigned flushes = 0;             // flushes on this count so far
  unsigned holdOff = 0;             // flushes left before more threads are tried again
};

// The budget at `refreshRate` frames a second (0 when the display does not
// say: 60 is assumed).
std::chrono::nanoseconds FlushBudgetAt(unsigned refreshRate);

// Takes the work of the flush just done (nanoseconds on all its threads
// together) and returns the threads for the next one: 1 to `limit`.
unsigned NextThreadCount(ThreadBudget& budget, double workNanoseconds, unsigned limit);

// The policy's constants, for its tests.
namespace thread_budget {
constexpr unsigned SettleFlushes = 8;    // flushes on a new count before it is judged
constexpr double MostWorkPerThread = 1.3;  // work on several threads, over one thread's
constexpr unsigned RetryAfter = 600;     // flushes before threads that did not pay are tried again
constexpr double ShrinkMargin = 0.8;     // fewer threads must stay within this share of the budget
}  // namespace thread_budget
