// thread_budget.h: how many threads the software device's next flush uses.
// A saver's frame waits for the display anyway, so more threads than its
// work needs only add the cost of handing it out (waking helpers, moving
// cache lines between cores). The device measures each flush's work,
// summed over the threads that did it, and uses as many threads as keep a
// flush within its budget: a quarter of the display's frame interval, so
// that drawing, the present and the rest of the frame fit in one interval.
//
// Depends on nothing; the pipeline feeds it its measurements.
#pragma once

#include <chrono>

struct ThreadBudget {
  std::chrono::nanoseconds budget;  // the time one flush may take on its threads
  double work = 0;                  // nanoseconds of work per flush, smoothed over the last few; 0: none yet
  unsigned threads = 1;             // what the last choice was
};

// The budget at `refreshRate` frames a second (0 when the display does not
// say: 60 is assumed).
std::chrono::nanoseconds FlushBudgetAt(unsigned refreshRate);

// Takes the work of the flush just done (nanoseconds on all its threads
// together) and returns the threads for the next one: 1 to `limit`. It
// grows as soon as the work exceeds what the threads in use may spend, and
// shrinks only once one thread fewer would have kept a fifth to spare, so
// that work near a boundary does not switch the count every frame.
unsigned NextThreadCount(ThreadBudget& budget, double workNanoseconds, unsigned limit);
