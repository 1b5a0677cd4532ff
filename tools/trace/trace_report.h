// trace_report.h: the arena trace. Starts the arena with StartArena(balls, 1),
// runs it step by step exactly as drawn frames do (StepArena on a device that
// draws nothing, then RecoverStrayBalls), and reports its state:
//
//   S <step> <frameCounter> <paddle0> <paddle1> <paddle2> <paddle3>
//   B <index> <x> <z> <vx> <vz>          one line per ball in play
//
// <step> and <index> are decimal; every float is its IEEE-754 bit pattern as
// 8 lower-case hex digits, so two builds can be compared byte for byte.
#pragma once

#include <cstdint>
#include <cstdio>

#include "arena/arena.h"

struct TraceRequest {
  std::int32_t balls;  // handed to StartArena unchanged (capped there at 500)
  std::int64_t steps;  // steps to run after start-up, 0 or more
  std::int64_t every;  // report after every every-th step, 1 or more
};

inline constexpr const char* TraceUsage = "usage: quorvellan-trace BALLS STEPS [EVERY]";

// Reads BALLS STEPS [EVERY] (argv[0] is the program). False for a missing,
// extra, non-numeric or out-of-range argument.
bool ParseTraceArguments(int argc, const char* const* argv, TraceRequest& request);

// Writes the report of `arena` after step `step`.
void WriteArenaReport(std::FILE* out, std::int64_t step, const Arena& arena);

// Starts the arena and writes the reports of step 0 and of every every-th step.
void RunTrace(const TraceRequest& request, std::FILE* out);
