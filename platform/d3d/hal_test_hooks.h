// hal_test_hooks.h: OpenGL failures that a test cannot bring about on a
// working driver, made to happen, so that the hardware device's answers to
// them can be seen.
#pragma once

// The next HalGlResult answers DDERR_OUTOFVIDEOMEMORY, as if the driver had
// run out of memory for the texture or framebuffer just made.
void FailNextHalAllocation();

// The next HalContextWasReset answers true, as if the card had been reset.
void ResetHalContextForTests();
