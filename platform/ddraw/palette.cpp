// palette.cpp: IDirectDrawPalette, 256 entries for 8-bit palettised surfaces.
// With DDPCAPS_ALPHA an entry's peFlags is its alpha, as Direct3D reads it for
// textures; without, every entry is opaque.
//
// Not offered: 1, 2 and 4-bit palettes, SetEntries, the primary's system
// palette (entries 0 and 255 are the caller's even without DDPCAPS_ALLOW256).
#include <algorithm>
#include <new>

#include "ddraw/directdraw_objects.h"

HRESULT DirectDrawObject::CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette,
                                        IUnknown* outer) {
  if (!palette) return DDERR_INVALIDPARAMS;
  *palette = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!entries || !(flags & DDPCAPS_8BIT) || (flags & ~(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA))) {
    return DDERR_INVALIDPARAMS;
  }
  auto* made = new (std::nothrow) Palette(this, flags, entries);
  if (!made) return DDERR_OUTOFMEMORY;
  AddRef();  // the palette keeps its DirectDraw object alive
  *palette = made;
  return DD_OK;
}

Palette::Palette(DirectDrawObject* owner, DWORD caps, const PALETTEENTRY* entries) : owner_(owner) {
  std::copy(entries, entries + 256, entries_);
  const bool alpha = (caps & DDPCAPS_ALPHA) != 0;
  for (int i = 0; i < 256; ++i) {
    const PALETTEENTRY& e = entries_[i];
    const DWORD a = alpha ? e.peFlags : 0xFF;
    argb_[i] = a << 24 | DWORD(e.peRed) << 16 | DWORD(e.peGreen) << 8 | e.peBlue;
  }
}

Palette* Palette::FromInterface(IDirectDrawPalette* palette) { return dynamic_cast<Palette*>(palette); }

HRESULT Palette::QueryInterface(REFIID, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  return E_NOINTERFACE;  // no palette interface identifier is offered on the host
}

ULONG Palette::AddRef() { return ++refs_; }

ULONG Palette::Release() {
  const ULONG count = --refs_;
  if (count == 0) {
    DirectDrawObject* owner = owner_;
    delete this;
    owner->Release();
  }
  return count;
}

HRESULT Palette::GetEntries(DWORD flags, DWORD base, DWORD count, LPPALETTEENTRY entries) {
  if (flags != 0 || !entries || base >= 256 || count > 256 - base) return DDERR_INVALIDPARAMS;
  std::copy(entries_ + base, entries_ + base + count, entries);
  return DD_OK;
}
