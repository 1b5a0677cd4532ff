// hal_textures.h: the hardware device's copies of texture surfaces in
// OpenGL. A surface's memory goes up (as RGBA8, through DirectDraw's pixel
// converters) the first time it is drawn with and again whenever its content
// version (surface_memory.h) or, for a palettised one, its palette has moved.
// FIXME: a texture that another hardware device draws into changes when that
// device reads its framebuffer back, which moves no version, so a copy made
// before is not renewed; nothing in the saver draws into textures.
//
// Depends on: OpenGL 3.3 core (epoxy), surface_access.h, texture_sampler.h.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "d3d/surface_access.h"
#include "d3d/texture_sampler.h"

class HalTextures {
 public:
  explicit HalTextures(const SurfaceAccess& access) : access_(access) {}
  ~HalTextures() { Clear(); }
  HalTextures(const HalTextures&) = delete;
  HalTextures& operator=(const HalTextures&) = delete;

  // Binds `surface`'s texture to unit 0 with the sampler's filters and
  // address modes, uploading it first if it changed. D3D_OK with `bound`
  // false when the surface cannot be read now (lost): the draw goes
  // untextured, as on the software device. DDERR_OUTOFVIDEOMEMORY when
  // OpenGL has no room for it.
  HRESULT Bind(IDirectDrawSurface7* surface, const SamplerState& sampler, bool& bound);
  // Lets go of the copies of surfaces nobody else holds any more.
  void ForgetUnused();
  // Every copy, and the references to their surfaces.
  void Clear();
  // The same without deleting the textures: their context is gone (a reset).
  void Forget();

 private:
  struct Entry {
    IDirectDrawSurface7* surface;  // referenced, so its address is not reused while cached
    GLuint texture;
    std::uint64_t version;         // of the memory last uploaded
    DWORD width, height;
    std::vector<DWORD> palette;    // P8: the colours it was uploaded with
  };
  HRESULT Upload(Entry& entry, const SurfaceMemory& memory, const PALETTEENTRY* palette);

  SurfaceAccess access_;
  std::vector<Entry> entries_;
  std::vector<DWORD> scratch_;  // one texture as A8R8G8B8, reused
  DWORD paletteArgb_[256] = {};
};
