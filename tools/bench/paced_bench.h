// paced_bench.h: quorvellan-bench --paced HZ, what a second of running the
// saver costs when a display at HZ makes it wait. The frame path is the
// --whole-frame one (HeadlessSaver::Frame, software device in the desktop's
// mode, static view), but after each frame the bench sleeps until the next
// refresh deadline. For 640x480, 1920x1080 and 3840x2160 with 50 and 500
// balls, with the device's own thread choice ("auto") and with one thread,
// it prints the frames per second achieved, the process's CPU time per frame
// (every thread's, from getrusage), the CPU time as a percentage of one core,
// the threads alive in the process, and the auto row's CPU per frame over
// the one-thread row's.
//
// Depends on: the headless session (tools/render/headless_saver.h).
#pragma once

// Each variant is paced at `hz` for about half a second of warm-up, then for
// `seconds` measured. Returns 0, or 1 when a session could not start or a
// frame failed (the reason on stderr).
// With `hardware`, the saver's own ladder runs instead and must end on the
// hardware device in the desktop's mode: one variant, threads "gl".
int RunPacedBench(double hz, double seconds, bool hardware);
