// sdl_keys.h: SDL's keys as the VK_* codes window procedures see.
#pragma once

#include <windows.h>

struct SDL_Keysym;

// The VK_* code of a key (letters 'A'-'Z' and digits '0'-'9' as their ASCII
// codes); 0 for a key the subset has no code for.
int VirtualKeyOf(const SDL_Keysym& key);
