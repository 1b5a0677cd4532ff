// arena_state.cpp: the one arena record, in static storage (all zero until
// StartArena fills it).
#include "arena/arena.h"

Arena theArena;
