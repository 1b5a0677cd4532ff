// d3d_test_support.h: what the software device's tests share: a device on
// memory surfaces, vertex and matrix helpers, reading a target back as RGB,
// and comparison with the reference images in reference/.
//
// Reference images are binary PPM files of 64 x 64 pixels
// (reference_image.h: regenerating them, what a mismatch leaves behind).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <d3d.h>

#include "d3d/device.h"
#include "d3d/direct3d_object.h"
#include "d3d/texture_sampler.h"
#include "memory_surface.h"
#include "support/reference_image.h"

inline const DDPIXELFORMAT& FormatX8R8G8B8() { return TextureFormats[4]; }
inline const DDPIXELFORMAT& FormatR5G6B5() { return TextureFormats[0]; }
inline const DDPIXELFORMAT& FormatX1R5G5B5() { return TextureFormats[1]; }

inline constexpr DWORD TargetCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;

// A device on a memory target, with or without an attached z-buffer.
struct TestDevice {
  MemorySurface* target = nullptr;
  MemorySurface* zBuffer = nullptr;
  IDirect3D7* direct3D = nullptr;
  IDirect3DDevice7* device = nullptr;

  TestDevice(DWORD width, DWORD height, const DDPIXELFORMAT& format, const DDPIXELFORMAT* zFormat, unsigned threads = 0) {
    target = new MemorySurface(width, height, format, TargetCaps);
    if (zFormat) {
      zBuffer = new MemorySurface(width, height, *zFormat, DDSCAPS_ZBUFFER);
      target->AddAttachedSurface(zBuffer);
    }
    CreateDirect3DObject(nullptr, MemorySurfaceAccess(), &direct3D);
    if (FAILED(direct3D->CreateDevice(IID_IDirect3DRGBDevice, target, &device))) device = nullptr;
    if (device && threads) SetSoftwareDeviceThreads(device, threads);
  }
  ~TestDevice() {
    if (device) device->Release();
    if (direct3D) direct3D->Release();
    if (zBuffer) zBuffer->Release();
    target->Release();
  }
  TestDevice(const TestDevice&) = delete;
  TestDevice& operator=(const TestDevice&) = delete;
};

inline D3DVERTEX Vertex(float x, float y, float z, float u = 0.0f, float v = 0.0f, float nx = 0.0f, float ny = 0.0f,
                        float nz = -1.0f) {
  D3DVERTEX vertex;
  vertex.x = x, vertex.y = y, vertex.z = z;
  vertex.nx = nx, vertex.ny = ny, vertex.nz = nz;
  vertex.tu = u, vertex.tv = v;
  return vertex;
}

inline D3DMATRIX IdentityMatrix() {
  D3DMATRIX m = {};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Perspective as the saver builds it (left-handed, w = view z).
inline D3DMATRIX PerspectiveMatrix(float fieldOfView, float nearPlane, float farPlane) {
  D3DMATRIX m = {};
  const float c = 1.0f / std::tan(fieldOfView / 2.0f);
  const float q = farPlane / (farPlane - nearPlane);
  m._11 = c, m._22 = c, m._33 = q, m._34 = 1.0f, m._43 = -q * nearPlane;
  return m;
}

inline D3DMATERIAL7 Material(float r, float g, float b, float a = 1.0f) {
  D3DMATERIAL7 m = {};
  m.diffuse.r = r, m.diffuse.g = g, m.diffuse.b = b, m.diffuse.a = a;
  m.ambient = m.diffuse;
  return m;
}

// Draws a triangle list inside its own scene.
inline HRESULT DrawList(IDirect3DDevice7* device, std::vector<D3DVERTEX> vertices, std::vector<WORD> indices) {
  HRESULT result = device->BeginScene();
  if (FAILED(result)) return result;
  result = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, vertices.data(),
                                        static_cast<DWORD>(vertices.size()), indices.data(),
                                        static_cast<DWORD>(indices.size()), 0);
  const HRESULT ended = device->EndScene();
  return FAILED(result) ? result : ended;
}

inline BYTE Expand5(DWORD v) { return static_cast<BYTE>((v << 3) | (v >> 2)); }
inline BYTE Expand6(DWORD v) { return static_cast<BYTE>((v << 2) | (v >> 4)); }

// The target's pixels as 8-bit RGB (16-bit formats expanded by bit replication).
inline Image ReadImage(MemorySurface& surface) {
  Image image;
  image.width = static_cast<int>(surface.memory.width);
  image.height = static_cast<int>(surface.memory.height);
  const DDPIXELFORMAT& f = surface.memory.format;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const DWORD p = surface.Pixel(x, y);
      if (f.dwRGBBitCount == 32) {
        image.rgb.insert(image.rgb.end(), {BYTE(p >> 16), BYTE(p >> 8), BYTE(p)});
      } else if (f.dwGBitMask == 0x07E0) {
        image.rgb.insert(image.rgb.end(), {Expand5(p >> 11), Expand6((p >> 5) & 0x3F), Expand5(p & 0x1F)});
      } else {
        image.rgb.insert(image.rgb.end(), {Expand5((p >> 10) & 0x1F), Expand5((p >> 5) & 0x1F), Expand5(p & 0x1F)});
      }
    }
  return image;
}

inline std::string ReferencePath(const std::string& name) {
  return std::string(QUORVELLAN_D3D_REFERENCE_DIR) + "/" + name + ".ppm";
}

// Compares with reference/<name>.ppm (or writes it when regenerating).
inline void ExpectMatchesReference(const std::string& name, const Image& image) {
  ExpectMatchesReferenceFile(ReferencePath(name), name, image);
}
