// framework_device.cpp: the Direct3D side of the framework: the Direct3D
// object, the device on the back buffer with its viewport, and the z-buffer
// attached to the back buffer in a depth the device enumerates.
//
// Depends on: Direct3D 7, DirectDraw 7.
#include "device/render_framework.h"

#include <cstring>

namespace {

constexpr DWORD FallbackZBufferDepth = 16;  // the depth the widest range of devices offers

// A request still marked with size 0 has found no format.
bool Found(const DDPIXELFORMAT& request) { return request.dwSize != 0; }

}  // namespace

HRESULT CALLBACK MatchZBufferFormat(DDPIXELFORMAT* format, void* request) {
  auto* wanted = static_cast<DDPIXELFORMAT*>(request);
  if (format->dwZBufferBitDepth != wanted->dwZBufferBitDepth) return DDENUMRET_OK;
  std::memcpy(wanted, format, sizeof(DDPIXELFORMAT));
  return DDENUMRET_CANCEL;
}

HRESULT RenderFramework::OpenRenderDevice(const GUID* deviceId) {
  if (FAILED(directDraw->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&direct3D)))) {
    return ErrDirect3DQuery;
  }
  if (FAILED(direct3D->CreateDevice(*deviceId, backBuffer, &device))) return ErrCreateDevice;
  D3DVIEWPORT7 viewport{};
  viewport.dwX = 0;
  viewport.dwY = 0;
  viewport.dwWidth = width;
  viewport.dwHeight = height;
  viewport.dvMinZ = 0.0f;
  viewport.dvMaxZ = 1.0f;
  if (FAILED(device->SetViewport(&viewport))) return ErrViewport;
  return S_OK;
}

HRESULT RenderFramework::AttachDepthBuffer(const GUID* deviceId) {
  D3DDEVICEDESC7 caps{};
  device->GetCaps(&caps);  // not tested: empty caps simply ask for a z-buffer
  if (caps.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_ZBUFFERLESSHSR) return S_OK;  // sorts without one

  // The z-buffer has the back buffer's size; its depth is wanted equal to the
  // back buffer's colour depth (dwZBufferBitDepth shares dwRGBBitCount's place).
  DDSURFACEDESC2 depth{};
  depth.dwSize = sizeof depth;
  backBuffer->GetSurfaceDesc(&depth);
  depth.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  depth.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | zBufferMemory;

  DDPIXELFORMAT& request = depth.ddpfPixelFormat;
  request.dwSize = 0;
  direct3D->EnumZBufferFormats(*deviceId, MatchZBufferFormat, &request);
  if (!Found(request)) {
    request.dwZBufferBitDepth = FallbackZBufferDepth;
    direct3D->EnumZBufferFormats(*deviceId, MatchZBufferFormat, &request);
    if (!Found(request)) return ErrZBuffer;
  }

  const HRESULT result = directDraw->CreateSurface(&depth, &zBuffer, nullptr);
  if (FAILED(result)) return result == DDERR_OUTOFVIDEOMEMORY ? result : ErrZBuffer;
  if (FAILED(backBuffer->AddAttachedSurface(zBuffer))) return ErrZBuffer;
  // The device takes up the attached z-buffer only when its target is set anew.
  if (FAILED(device->SetRenderTarget(backBuffer, 0))) return ErrZBuffer;
  return S_OK;
}
