// trace_report.cpp: the arena trace's argument grammar, report format and run.
#include "trace_report.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "null_device.h"
#include "scene/scene_meshes.h"

namespace {

// A whole decimal number in [low, high], nothing before or after it.
bool ParseWhole(const char* text, std::int64_t low, std::int64_t high, std::int64_t& value) {
  if (text == nullptr || *text == '\0') return false;
  if (!(*text == '-' || *text == '+' || (*text >= '0' && *text <= '9'))) return false;  // strtoll skips spaces
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so a stale value would reject a good
  // number.
  errno = 0;
  const long long parsed = std::strtoll(text, &end, 10);
  // "12x" stops with end at the x, and a lone "-" converts nothing, leaving end equal to text.
  if (errno != 0 || end == text || *end != '\0') return false;
  if (parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

// Copies the representation instead of converting the value: 1.0f gives 3f800000, and -0.0f stays
// distinct from 0.0f.
std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

bool ParseTraceArguments(int argc, const char* const* argv, TraceRequest& request) {
  if (argc != 3 && argc != 4) return false;
  std::int64_t balls = 0, steps = 0, every = 1;
  // Negative counts pass; the bounds keep the narrowing cast below lossless.
  if (!ParseWhole(argv[1], INT32_MIN, INT32_MAX, balls)) return false;
  if (!ParseWhole(argv[2], 0, INT64_MAX, steps)) return false;
  if (argc == 4 && !ParseWhole(argv[3], 1, INT64_MAX, every)) return false;
  // Reached only once every argument has parsed, so a failed call leaves request untouched.
  request = {static_cast<std::int32_t>(balls), steps, every};
  return true;
}

// Write results are not checked here; the stream's error flag persists, and main tests it after
// flushing.
void WriteArenaReport(std::FILE* out, std::int64_t step, const Arena& arena) {
  std::fprintf(out, "S %" PRId64 " %08" PRIx32 " %08" PRIx32 " %08" PRIx32 " %08" PRIx32 " %08" PRIx32 "\n", step,
               Bits(arena.frameCounter), Bits(arena.paddle[0]), Bits(arena.paddle[1]), Bits(arena.paddle[2]),
               Bits(arena.paddle[3]));
  // Uses the arena's own count, which can be lower than the requested one because of the cap.
  for (int i = 0; i < arena.ballCount; ++i) {
    std::fprintf(out, "B %d %08" PRIx32 " %08" PRIx32 " %08" PRIx32 " %08" PRIx32 "\n", i, Bits(arena.ballX[i]),
                 Bits(arena.ballZ[i]), Bits(arena.ballVX[i]), Bits(arena.ballVZ[i]));
  }
}

void RunTrace(const TraceRequest& request, std::FILE* out) {
  NullDevice device;
  StartArena(request.balls, 1);
  WriteArenaReport(out, 0, theArena);
  for (std::int64_t step = 1; step <= request.steps; ++step) {
    StepArena(&device);  // what one drawn frame does to the arena
    RecoverStrayBalls();
    // With steps 10 and every 3, reports follow steps 3, 6 and 9, and the final state goes
    // unreported. The parser's minimum of 1 keeps this from dividing by zero.
    if (step % request.every == 0) WriteArenaReport(out, step, theArena);
  }
  FreeSceneMeshes();
}
