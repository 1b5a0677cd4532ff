// hal_targets.h: the framebuffer of the hardware device's render target: an
// RGBA8 colour texture and a depth texture of the attached z-buffer's
// depth, drawn upside down (row 0 is the surface's top row). The surfaces
// keep their own memory; the framebuffer is filled from it when it moved on
// (its content version), and read back into it when somebody is about to use
// it (the pending-work hook of surface_access.h).
//
// Depends on: OpenGL 3.3 core (epoxy), surface_access.h, output_merge.h,
// common/pixel_formats.h.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "d3d/output_merge.h"
#include "d3d/surface_access.h"

// One surface of the target, as the framebuffer mirrors it.
struct HalPlane {
  IDirectDrawSurface7* surface;  // null: no z-buffer
  GLuint texture;
  std::uint64_t version;  // the memory's content version when the texture last held the same
  bool known;             // `version` means something: the texture was filled or read back
  bool ahead;             // drawn into since: the memory lacks what the texture has
};

struct HalTarget {
  GLuint framebuffer;
  DWORD width, height;
  TargetFormat colourFormat;
  DepthFormat depthFormat;
  HalPlane colour;
  HalPlane depth;
  std::vector<std::uint32_t> scratch;  // a frame as A8R8G8B8 for 16-bit targets
};

// True for the z-buffer formats the framebuffer's depth textures hold
// exactly: 16 bits, and 24 bits in the top of 32.
bool IsHalDepthFormat(const DDPIXELFORMAT& format);

// Makes the framebuffer for `colour` (and `depth`, may be null); the memory
// is not read yet. DDERR_OUTOFVIDEOMEMORY when OpenGL has no room,
// DDERR_INVALIDPIXELFORMAT for formats it cannot mirror.
HRESULT CreateHalTarget(HalTarget& target, const SurfaceAccess& access, IDirectDrawSurface7* colour,
                        IDirectDrawSurface7* depth);
void DeleteHalTarget(HalTarget& target);

// Brings a plane's texture up to its surface's memory if the memory moved
// on, unless the caller is about to overwrite all of it (`overwritten`).
// DDERR_SURFACELOST when the memory cannot be read.
HRESULT SyncHalPlane(HalTarget& target, const SurfaceAccess& access, bool depth, bool overwritten);

// Copies a plane that is ahead into its surface's memory (the colour in the
// surface's format). The content version does not move: memory and texture
// agree again. A lost surface has no memory; the drawing is dropped.
void ReadBackHalPlane(HalTarget& target, const SurfaceAccess& access, bool depth);
