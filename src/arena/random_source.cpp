// random_source.cpp: the arena's never-reseeded linear congruential generator.
#include "arena/random_source.h"

RandomSource theRandomSource = {RandomSourceInitialState};

int DrawRandomNumber() {
  theRandomSource.state = theRandomSource.state * 214013u + 2531011u;  // wraps modulo 2^32
  return static_cast<int>((theRandomSource.state >> 16) & 0x7FFFu);
}
