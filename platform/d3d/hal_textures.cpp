// hal_textures.cpp: the texture cache of hal_textures.h.
#include "d3d/hal_textures.h"

#include <cstring>

#include "common/pixel_formats.h"
#include "d3d/hal_errors.h"

namespace {

// Modes other than mirror and clamp repeat, D3DTADDRESS_BORDER included.
GLint AddressMode(DWORD mode) {
  if (mode == D3DTADDRESS_MIRROR) return GL_MIRRORED_REPEAT;
  if (mode == D3DTADDRESS_CLAMP) return GL_CLAMP_TO_EDGE;
  return GL_REPEAT;
}

// `kept` is empty until an upload with a palette, so its size is checked before 256 entries are
// compared.
bool SamePalette(const std::vector<DWORD>& kept, const DWORD* now) {
  return kept.size() == 256 && std::memcmp(kept.data(), now, 256 * sizeof(DWORD)) == 0;
}

}  // namespace

// Converts the surface to A8R8G8B8 in scratch_ and sends that to OpenGL. The entry's version is
// recorded only on success, and `memory.bits` must not be null.
HRESULT HalTextures::Upload(Entry& e, const SurfaceMemory& memory, const PALETTEENTRY* palette) {
  const std::size_t pixels = std::size_t(memory.width) * memory.height;
  // Only ever grows, so it may be longer than this texture; the code below uses just the first
  // `pixels` elements.
  if (scratch_.size() < pixels) scratch_.resize(pixels);
  PixelView source{memory.bits, memory.pitch, memory.width, memory.height, LayoutOfSurfaceFormat(memory.format),
                   nullptr};
  if (source.layout.kind == PixelKind::Palette8 && palette) {
    // Reorders each entry into 0xAARRGGBB with full alpha and leaves peFlags out: red 255, green
    // 128, blue 0 becomes 0xFFFF8000.
    for (int i = 0; i < 256; ++i)
      paletteArgb_[i] = 0xFF000000u | (DWORD(palette[i].peRed) << 16) | (DWORD(palette[i].peGreen) << 8) |
                        palette[i].peBlue;
    source.palette = paletteArgb_;
    e.palette.assign(paletteArgb_, paletteArgb_ + 256);
  }
  const PixelView copy{reinterpret_cast<BYTE*>(scratch_.data()), LONG(memory.width * 4), memory.width, memory.height,
                       LayoutOfSurfaceFormat(PixelFormatOf(PixelFormatId::A8R8G8B8)), nullptr};
  const RECT whole{0, 0, LONG(memory.width), LONG(memory.height)};
  if (!CopyPixels(source, whole, copy, whole, whole))
    std::fill(scratch_.begin(), scratch_.begin() + std::ptrdiff_t(pixels), 0xFF000000u);  // no palette: black

  glBindTexture(GL_TEXTURE_2D, e.texture);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  ClearHalGlErrors();
  // A new entry is 0 by 0, so its first upload comes here and allocates storage; later ones of the
  // same size reuse it.
  if (e.width != memory.width || e.height != memory.height) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(memory.width), GLsizei(memory.height), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, scratch_.data());
    e.width = memory.width, e.height = memory.height;
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(memory.width), GLsizei(memory.height), GL_BGRA, GL_UNSIGNED_BYTE,
                    scratch_.data());
  }
  if (const HRESULT result = HalGlResult(); FAILED(result)) {
    e.width = e.height = 0;  // nothing usable is there: the next draw tries again
    return result;
  }
  e.version = memory.version;
  return D3D_OK;
}

// Finds or makes the surface's entry, uploads if needed, then sets the sampler state. `bound`
// turns true only at the very end, so callers must check it even on D3D_OK.
HRESULT HalTextures::Bind(IDirectDrawSurface7* surface, const SamplerState& sampler, bool& bound) {
  bound = false;
  if (access_.runPendingWork) access_.runPendingWork(surface);  // another device's drawing, first
  SurfaceMemory memory;
  if (!access_.memory(surface, memory) || memory.lost || !memory.bits) return D3D_OK;
  TextureView view;
  const PALETTEENTRY* palette = access_.palette(surface);
  if (!DescribeTexture(memory, palette, view)) return D3D_OK;

  Entry* entry = nullptr;
  // Comparing addresses is enough, because the reference each entry holds keeps its surface's
  // address from being reused.
  for (Entry& e : entries_)
    if (e.surface == surface) entry = &e;
  if (!entry) {
    Entry made{surface, 0, 0, 0, 0, {}};
    glGenTextures(1, &made.texture);
    if (!made.texture) return DDERR_OUTOFVIDEOMEMORY;
    // This reference belongs to the entry; ForgetUnused, Clear or Forget gives it back.
    surface->AddRef();
    entries_.push_back(made);
    entry = &entries_.back();
    // On failure the entry stays in the cache with a size of zero, which the next Bind sees as
    // stale and uploads again.
    if (const HRESULT result = Upload(*entry, memory, palette); FAILED(result)) return result;
  } else {
    bool stale = entry->version != memory.version || entry->width != memory.width || entry->height != memory.height;
    if (view.format == TexelFormat::P8 && palette) {
      // The palette is compared by its colours, since the same surface may now show others with
      // its pixels untouched.
      for (int i = 0; i < 256; ++i)
        paletteArgb_[i] = 0xFF000000u | (DWORD(palette[i].peRed) << 16) | (DWORD(palette[i].peGreen) << 8) |
                          palette[i].peBlue;
      stale = stale || !SamePalette(entry->palette, paletteArgb_);
    }
    if (stale) {
      if (const HRESULT result = Upload(*entry, memory, palette); FAILED(result)) return result;
    }
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, entry->texture);
  // There are no mipmaps: the minifying filter is the level's own.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampler.linearMinify ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampler.linearMagnify ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressMode(sampler.addressU));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressMode(sampler.addressV));
  bound = true;
  return D3D_OK;
}

void HalTextures::ForgetUnused() {
  for (std::size_t i = 0; i < entries_.size();) {
    Entry& e = entries_[i];
    // AddRef returns the new count: 2 when only the cache holds the surface, giving 0 others, and
    // 3 with one more holder, giving 1.
    const ULONG others = e.surface->AddRef() - 2;  // less ours and the one just added
    e.surface->Release();
    if (others == 0) {
      glDeleteTextures(1, &e.texture);
      e.surface->Release();
      // The last entry fills the gap, and `i` stays put so that this entry is examined too. The
      // order of entries carries no meaning.
      entries_[i] = std::move(entries_.back());
      entries_.pop_back();
    } else {
      ++i;
    }
  }
}

// Deletes textures, so their OpenGL context must be current, also when the destructor calls this.
void HalTextures::Clear() {
  for (Entry& e : entries_) {
    if (e.texture) glDeleteTextures(1, &e.texture);
    e.surface->Release();
  }
  entries_.clear();
}

// After a reset the old texture names could belong to new textures in another context, and
// deleting them would destroy those. With the list emptied, the destructor's Clear has nothing to
// delete.
void HalTextures::Forget() {
  for (Entry& e : entries_) e.surface->Release();
  entries_.clear();
}
