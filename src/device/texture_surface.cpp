// texture_surface.cpp: building an entry's texture surface for a device: the
// surface description, the device's size rules (powers of two, size limit,
// square only), the choice of pixel format from the device's enumeration, the
// surface itself on the render target's DirectDraw object, and the fill.
//
// Hardware devices get textures Direct3D manages; other devices get them in
// system memory. The first acceptable format in the device's order is taken;
// formats are not ranked.
#include <cstring>

#include "device/texture_manager.h"

namespace {

constexpr DWORD kTextureDescFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
constexpr DWORD kDefaultMaxTextureSize = 256;  // for devices that report no maximum
constexpr DWORD kKeyFlags = TextureKeyWhite | TextureKeyBlack;

// The smallest power of two not below `size` (1 for 0 and 1), at most 2^31.
DWORD RoundUpToPowerOfTwo(DWORD size) {
  DWORD power = 1;
  while (power < size && power < 0x80000000u) power <<= 1;
  return power;
}

DWORD LimitSize(DWORD size, DWORD reportedMaximum) {
  const DWORD limit = reportedMaximum ? reportedMaximum : kDefaultMaxTextureSize;
  return size >= limit ? limit : size;
}

// The device's size rules, in order: powers of two, the size limit, square only.
void ApplySizeRules(const D3DDEVICEDESC7& caps, DWORD& width, DWORD& height) {
  const DWORD textureCaps = caps.dpcTriCaps.dwTextureCaps;
  if (textureCaps & D3DPTEXTURECAPS_POW2) {
    width = RoundUpToPowerOfTwo(width);
    height = RoundUpToPowerOfTwo(height);
  }
  width = LimitSize(width, caps.dwMaxTextureWidth);
  height = LimitSize(height, caps.dwMaxTextureHeight);
  if (textureCaps & D3DPTEXTURECAPS_SQUAREONLY) width = height = width > height ? width : height;
}

bool IsHardwareDevice(const D3DDEVICEDESC7& caps) {
  return IsEqualGUID(caps.deviceGUID, IID_IDirect3DHALDevice) || IsEqualGUID(caps.deviceGUID, IID_IDirect3DTnLHalDevice);
}

// The DirectDraw object that owns the device's render target, with a reference.
HRESULT DirectDrawOfDevice(IDirect3DDevice7* device, IDirectDraw7** directDraw) {
  *directDraw = nullptr;
  IDirectDrawSurface7* target = nullptr;
  HRESULT result = device->GetRenderTarget(&target);
  if (FAILED(result)) return result;
  result = target->GetDDInterface(reinterpret_cast<LPVOID*>(directDraw));
  target->Release();
  return result;
}

}  // namespace

void InitSurfaceDesc(DDSURFACEDESC2* description, DWORD flags, DWORD caps) {
  std::memset(description, 0, sizeof *description);
  description->dwSize = sizeof(DDSURFACEDESC2);
  description->dwFlags = flags;
  description->ddsCaps.dwCaps = caps;
  description->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
}

HRESULT CALLBACK MatchTextureFormat(LPDDPIXELFORMAT format, LPVOID context) {
  auto* request = static_cast<TextureFormatRequest*>(context);
  if (!format || !request) return DDENUMRET_OK;
  if (format->dwFlags & (DDPF_LUMINANCE | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV)) return DDENUMRET_OK;
  if (request->palettised) {
    if (!(format->dwFlags & DDPF_PALETTEINDEXED8)) return DDENUMRET_OK;
  } else {
    const bool hasAlpha = (format->dwFlags & DDPF_ALPHAPIXELS) != 0;
    if (format->dwRGBBitCount < 16) return DDENUMRET_OK;
    if (format->dwFourCC != 0) return DDENUMRET_OK;
    if (format->dwRGBAlphaBitMask == 0xF000) return DDENUMRET_OK;  // 4-bit alpha is never taken
    if (request->alphaWanted == 1 && !hasAlpha) return DDENUMRET_OK;
    if (request->alphaWanted == 0 && hasAlpha) return DDENUMRET_OK;
    if (format->dwRGBBitCount != request->wantedBits) return DDENUMRET_OK;
  }
  if (request->output) *request->output = *format;
  request->found = 1;
  return DDENUMRET_CANCEL;
}

HRESULT RebuildTextureSurface(TextureEntry* entry, IDirect3DDevice7* device) {
  if (!entry) return E_INVALIDARG;
  if (entry->surface) {  // a rebuild always makes a new surface
    entry->surface->Release();
    entry->surface = nullptr;
  }
  if (!device) return E_INVALIDARG;
  D3DDEVICEDESC7 caps = {};
  if (FAILED(device->GetCaps(&caps))) return E_FAIL;

  DDSURFACEDESC2 description;
  InitSurfaceDesc(&description, 0, 0);
  description.dwFlags = kTextureDescFlags;
  description.dwWidth = entry->width;
  description.dwHeight = entry->height;
  description.dwTextureStage = entry->stage;
  description.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  if (IsHardwareDevice(caps))
    description.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  else
    description.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
  ApplySizeRules(caps, description.dwWidth, description.dwHeight);

  const bool sourcePalettised = entry->bitsPerPixel <= 8;
  TextureFormatRequest request = {};
  request.wantedBits = entry->bitsPerPixel;
  if (entry->flags & Texture16Bit)
    request.wantedBits = 16;
  else if (entry->flags & Texture32Bit)
    request.wantedBits = 32;
  request.alphaWanted = entry->alphaWanted;
  request.palettised = sourcePalettised ? 1 : 0;
  request.output = &description.ddpfPixelFormat;
  if ((entry->flags & kKeyFlags) && sourcePalettised) {
    // The key needs alpha: in the palette if the device has alpha palettes, else in a direct-colour format.
    request.alphaWanted = 1;
    request.palettised = (caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE) ? 1 : 0;
  }
  device->EnumTextureFormats(MatchTextureFormat, &request);
  if (!request.found) {  // second try: any 16-bit direct-colour format
    request.palettised = 0;
    request.wantedBits = 16;
    device->EnumTextureFormats(MatchTextureFormat, &request);
  }
  if (!request.found) return E_FAIL;

  // The texture belongs to the render target's DirectDraw object, so the
  // framework's surface recovery covers it.
  IDirectDraw7* directDraw = nullptr;
  HRESULT result = DirectDrawOfDevice(device, &directDraw);
  if (FAILED(result)) return result;
  IDirectDrawSurface7* surface = nullptr;
  result = directDraw->CreateSurface(&description, &surface, nullptr);
  directDraw->Release();
  if (FAILED(result)) return result;  // the entry is left without a surface
  entry->surface = surface;

  if (entry->bitmap) return FillTextureFromBitmap(entry);
  if (entry->rgbaPixels) return FillTextureFromPixels(entry);
  return 0;  // no source: the contents are whatever the surface came with
}
