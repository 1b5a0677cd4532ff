// texture_lookup.cpp: finding entries by name (ignoring case) and the
// operations over the whole list: rebuild every entry's surface for a device,
// look up a surface, drop every surface.
//
// Every entry is reached through its name, so of two entries whose names
// differ only in case the first is rebuilt twice and the second never.
#include "device/texture_manager.h"

TextureEntry* FindTexture(const char* name) {
  for (TextureEntry* entry = textureList; entry; entry = entry->next)
    if (lstrcmpiA(name, entry->name) == 0) return entry;
  return nullptr;
}

HRESULT RebuildTextureSurfaceByName(const char* name, IDirect3DDevice7* device) {
  TextureEntry* entry = FindTexture(name);
  if (!entry) return DDERR_NOTFOUND;
  return RebuildTextureSurface(entry, device);
}

HRESULT RebuildAllTextureSurfaces(IDirect3DDevice7* device) {
  for (TextureEntry* entry = textureList; entry; entry = entry->next)
    RebuildTextureSurfaceByName(entry->name, device);  // one bad entry does not stop the others
  return 0;
}

IDirectDrawSurface7* LookUpTextureSurface(const char* name) {
  const TextureEntry* entry = FindTexture(name);
  return entry ? entry->surface : nullptr;  // no reference added
}

HRESULT DropAllTextureSurfaces() {
  for (TextureEntry* entry = textureList; entry; entry = entry->next) {
    if (entry->surface) {
      entry->surface->Release();
      entry->surface = nullptr;
    }
  }
  return 0;  // entries, bitmaps and pixels stay for the next device
}
