// hal_targets.cpp: the framebuffer of hal_targets.h, its filling from the
// surfaces' memory and its reading back. 32-bit colour and both z-buffer
// formats go straight between memory and OpenGL (GL_BGRA bytes are
// X8R8G8B8 in memory; GL_UNSIGNED_INT depth has its 24 bits on top); 16-bit
// colour goes through DirectDraw's converters and the scratch frame.
#include "d3d/hal_targets.h"

#include <new>

#include "common/pixel_formats.h"
#include "d3d/hal_errors.h"

namespace {

void ClearErrors() { ClearHalGlErrors(); }
HRESULT GlResult() { return HalGlResult(); }

// Picks between the two transfer types: GL_UNSIGNED_SHORT for 2 bytes per pixel, GL_UNSIGNED_INT
// otherwise.
bool Depth16(const DepthFormat& f) { return f.bytesPerPixel == 2; }

// Views the scratch frame as tightly packed A8R8G8B8 rows, 2560 bytes apart for a width of 640.
// The view points into the vector, so it must not outlive a resize, and only 16-bit targets have
// given the vector its size.
PixelView ScratchView(HalTarget& t) {
  return PixelView{reinterpret_cast<BYTE*>(t.scratch.data()), LONG(t.width * 4), t.width, t.height,
                   LayoutOfSurfaceFormat(PixelFormatOf(PixelFormatId::A8R8G8B8)), nullptr};
}

}  // namespace

// The whole mask is compared, not only the depth: 24 bits in the low part of 32 are refused,
// because a GL_UNSIGNED_INT transfer puts them at the top.
bool IsHalDepthFormat(const DDPIXELFORMAT& f) {
  if (!(f.dwFlags & DDPF_ZBUFFER)) return false;
  return (f.dwZBufferBitDepth == 16 && f.dwZBitMask == 0xFFFF) ||
         (f.dwZBufferBitDepth == 32 && f.dwZBitMask == 0xFFFFFF00u);
}

// The formats and pitches are checked before the first OpenGL object is made, so the early returns
// have nothing to delete. The old contents of `t` are overwritten without being freed, so an
// existing target must go through DeleteHalTarget first. The surfaces are kept without AddRef: the
// caller must keep them alive.
HRESULT CreateHalTarget(HalTarget& t, const SurfaceAccess& access, IDirectDrawSurface7* colour,
                        IDirectDrawSurface7* depth) {
  t = HalTarget{};
  SurfaceMemory c, z;
  if (!access.memory(colour, c) || !DescribeTargetFormat(c.format, t.colourFormat)) return DDERR_INVALIDPIXELFORMAT;
  // OpenGL takes row lengths in pixels, so a remainder would be lost: a pitch of 2562 at 4 bytes
  // per pixel would become 640 pixels, or 2560 bytes, and each row would be read 2 bytes further
  // off.
  if (c.pitch % t.colourFormat.bytesPerPixel != 0) return DDERR_INVALIDPARAMS;  // rows must be whole pixels apart
  if (depth) {
    if (!access.memory(depth, z) || !IsHalDepthFormat(z.format) || !DescribeDepthFormat(z.format, t.depthFormat))
      return DDERR_INVALIDPIXELFORMAT;
    if (z.pitch % t.depthFormat.bytesPerPixel != 0) return DDERR_INVALIDPARAMS;
  }
  t.width = c.width, t.height = c.height;
  t.colour.surface = colour;
  t.depth.surface = depth;
  // An OpenGL error stays recorded until it is read, so one left by earlier calls would be taken
  // for a failure of the allocations below.
  ClearErrors();
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glGenTextures(1, &t.colour.texture);
  glBindTexture(GL_TEXTURE_2D, t.colour.texture);
  // The null pointer reserves storage only. `known` is still false, so the first SyncHalPlane
  // fills it.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(t.width), GLsizei(t.height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour.texture, 0);
  if (depth) {
    glGenTextures(1, &t.depth.texture);
    glBindTexture(GL_TEXTURE_2D, t.depth.texture);
    const bool narrow = Depth16(t.depthFormat);
    glTexImage2D(GL_TEXTURE_2D, 0, narrow ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, GLsizei(z.width),
                 GLsizei(z.height), 0, GL_DEPTH_COMPONENT, narrow ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth.texture, 0);
  }
  HRESULT result = GlResult();
  // Asked only when the allocations worked, so that running out of memory keeps its own error
  // code.
  if (SUCCEEDED(result) && glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    result = DDERR_INVALIDPIXELFORMAT;  // the driver cannot draw into this pair
  if (SUCCEEDED(result) && t.colourFormat.bytesPerPixel == 2) {
    try {
      // One 32-bit element per pixel, 307,200 of them for 640x480.
      t.scratch.resize(std::size_t(t.width) * t.height);
    } catch (const std::bad_alloc&) {
      result = DDERR_OUTOFMEMORY;
    }
  }
  if (FAILED(result)) DeleteHalTarget(t);
  return result;
}

// Also serves a half-made target, since names still zero are skipped, and a second call finds
// nothing to do. Drawing not yet read back is lost.
void DeleteHalTarget(HalTarget& t) {
  if (t.colour.texture) glDeleteTextures(1, &t.colour.texture);
  if (t.depth.texture) glDeleteTextures(1, &t.depth.texture);
  if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
  t = HalTarget{};
}

// Compares the memory's version with the one the texture last matched and uploads the whole plane
// when they differ. Drawing does not change the version, so a texture that is ahead passes the
// check with its pixels kept.
HRESULT SyncHalPlane(HalTarget& t, const SurfaceAccess& access, bool depth, bool overwritten) {
  HalPlane& plane = depth ? t.depth : t.colour;
  if (!plane.surface) return D3D_OK;
  SurfaceMemory m;
  if (!access.memory(plane.surface, m) || m.lost || !m.bits) return DDERR_SURFACELOST;
  if (plane.known && plane.version == m.version) return D3D_OK;
  plane.known = true;
  plane.version = m.version;
  // The newer memory wins over what was drawn; were this left true, ReadBackHalPlane would later
  // copy the texture over it.
  plane.ahead = false;
  // The texture now counts as current although it still holds old pixels, so the caller must
  // really replace all of them.
  if (overwritten) return D3D_OK;  // what the memory holds is about to go anyway
  glBindTexture(GL_TEXTURE_2D, plane.texture);
  // The default alignment of 4 would round rows up: 321 pixels of 16-bit depth take 642 bytes, but
  // OpenGL would step 644.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (depth) {
    const bool narrow = Depth16(t.depthFormat);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, m.pitch / t.depthFormat.bytesPerPixel);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(t.width), GLsizei(t.height), GL_DEPTH_COMPONENT,
                    narrow ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, m.bits);
  } else if (t.colourFormat.bytesPerPixel == 4) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, m.pitch / 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(t.width), GLsizei(t.height), GL_BGRA, GL_UNSIGNED_BYTE, m.bits);
  } else {
    const PixelView memory{m.bits, m.pitch, m.width, m.height, LayoutOfSurfaceFormat(m.format), nullptr};
    const RECT whole{0, 0, LONG(t.width), LONG(t.height)};
    CopyPixels(memory, whole, ScratchView(t), whole, whole);
    // Zero means rows as long as the upload is wide, which is how the scratch frame is packed.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(t.width), GLsizei(t.height), GL_BGRA, GL_UNSIGNED_BYTE,
                    t.scratch.data());
  }
  // Pixel store settings belong to the context, not the texture, so the defaults are put back for
  // later transfers.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const HRESULT result = GlResult();
  // Without this the matching version would make the next call skip the upload that failed.
  if (FAILED(result)) plane.known = false;
  return result;
}

// Reports no error to the caller: a failure only clears `known`, so that the next SyncHalPlane
// fills the texture again from memory. Row 0 of the framebuffer is the surface's top row, so
// nothing is flipped.
void ReadBackHalPlane(HalTarget& t, const SurfaceAccess& access, bool depth) {
  HalPlane& plane = depth ? t.depth : t.colour;
  if (!plane.surface || !plane.ahead) return;
  plane.ahead = false;
  SurfaceMemory m;
  if (!access.memory(plane.surface, m) || m.lost || !m.bits) {
    plane.known = false;  // Restore brings the memory back cleared; the next draw starts from that
    return;
  }
  // Binds for reading only; the framebuffer bound for drawing stays as it was.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (depth) {
    const bool narrow = Depth16(t.depthFormat);
    glPixelStorei(GL_PACK_ROW_LENGTH, m.pitch / t.depthFormat.bytesPerPixel);
    glReadPixels(0, 0, GLsizei(t.width), GLsizei(t.height), GL_DEPTH_COMPONENT,
                 narrow ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, m.bits);
    if (!narrow) {  // 24 bits widened to 32 repeat their top byte below them; the format holds 24
      for (DWORD y = 0; y < t.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(m.bits + std::ptrdiff_t(y) * m.pitch);
        // For example, a stored depth of 0x123456 arrives as 0x12345612 and is written as
        // 0x12345600.
        for (DWORD x = 0; x < t.width; ++x) row[x] &= t.depthFormat.mask;
      }
    }
  } else if (t.colourFormat.bytesPerPixel == 4) {
    glPixelStorei(GL_PACK_ROW_LENGTH, m.pitch / 4);
    glReadPixels(0, 0, GLsizei(t.width), GLsizei(t.height), GL_BGRA, GL_UNSIGNED_BYTE, m.bits);
  } else {
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, GLsizei(t.width), GLsizei(t.height), GL_BGRA, GL_UNSIGNED_BYTE, t.scratch.data());
    const PixelView memory{m.bits, m.pitch, m.width, m.height, LayoutOfSurfaceFormat(m.format), nullptr};
    const RECT whole{0, 0, LONG(t.width), LONG(t.height)};
    CopyPixels(ScratchView(t), whole, memory, whole, whole);
  }
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  if (FAILED(GlResult())) plane.known = false;  // memory and texture may differ now: fill it again before drawing
  else {
    plane.known = true;
    // Taking over the memory's current version lets the next SyncHalPlane skip uploading the same
    // pixels.
    plane.version = m.version;
  }
}
