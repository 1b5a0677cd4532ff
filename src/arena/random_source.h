// random_source.h: the arena's random numbers, a linear congruential generator
// (state = state x 214013 + 2531011 modulo 2^32, result bits 16..30) whose
// state is 1 when the process starts and is never seeded again. So every start
// of the saver shows the same opening.
#pragma once

#include <cstdint>

struct RandomSource {
  std::uint32_t state;  // advanced by each draw
};

extern RandomSource theRandomSource;

inline constexpr std::uint32_t RandomSourceInitialState = 1;

// The next number of the sequence, 0 .. 32767. Only the arena start-up draws.
int DrawRandomNumber();
