// whole_frame_bench.h: quorvellan-bench --whole-frame, the saver's RunFrame
// itself (cooperative-level test, arena step, DrawFrame, PresentFrame) on
// the offscreen host, set up as `quorvellan-render --software` sets it up (a
// full-screen window, theOptions with useHardware 0, CreateSaverDevice), so
// the software device draws in the desktop's own mode (the saver's default
// ladder would end at 640x480x16 on this host). For 640x480, 1920x1080 and
// 3840x2160 with 50 and 500 balls, on all hardware threads and on one, it
// prints the median RunFrame time, frames per second, the ratio to the
// clear-and-copy floor (the same device's Clear of the target and the
// framework's PresentFrame, nothing drawn, measured in the same session) and
// the heap allocations per frame. Unlike the device table the arena moves
// here, so the scene differs from frame to frame.
//
// Depends on: the headless session (tools/render/headless_saver.h) and the
// allocation counter of the program it is linked into.
#pragma once

// `frames` frames are measured per row, after a warm-up. `allocationCount`
// reads the program's count of global operator new calls. Returns the exit
// status: 0 when every row ran without allocating, 1 otherwise or when a
// session could not start (the reason on stderr).
// With `hardware`, the saver's own ladder runs instead (theOptions.useHardware 1)
// and must end on the hardware device in the desktop's mode: one row per size
// and ball count, threads "gl".
int RunWholeFrameBench(int frames, unsigned long long (*allocationCount)(), bool hardware);
