// surface_description.h: the DDSURFACEDESC2 a test hands CreateSurface, with
// its sizes filled in so that DirectDraw reads the rest.
#pragma once

#include <ddraw.h>

inline DDSURFACEDESC2 Description(DWORD flags, DWORD caps, DWORD width = 0, DWORD height = 0) {
  DDSURFACEDESC2 d = {};
  d.dwSize = sizeof d;
  d.dwFlags = flags;
  d.ddsCaps.dwCaps = caps;
  d.dwWidth = width;
  d.dwHeight = height;
  d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  return d;
}
