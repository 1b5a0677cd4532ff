// texture_list.cpp: the head of the texture manager's list; empty until
// something registers an entry.
#include "device/texture_manager.h"

TextureEntry* textureList = nullptr;
