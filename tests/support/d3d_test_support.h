// d3d_test_support.h: what the software device's tests share: a device on
// memory surfaces, vertex and matrix helpers, reading a target back as RGB,
// and comparison with the reference images in reference/.
//
// Reference images are binary PPM files of 64 x 64 pixels
// (reference_image.h: regenerating them, what a mismatch leaves behind).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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
#include "reference_image.h"

inline const DDPIXELFORMAT& FormatX8R8G8B8() { return TextureFormats[4]; }
inline const DDPIXELFORMAT& FormatR5G6B5() { return TextureFormats[0]; }
inline const DDPIXELFORMAT& FormatX1R5G5B5() { return TextureFormats[1]; }

inline constexpr DWORD TargetCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;

// The two devices that the suites below run against: the software device,
// and the HAL on OpenGL (in these tests Mesa's llvmpipe, which CTest lets
// count as hardware with QUORVELLAN_SOFTWARE_GL=1).
enum class DeviceKind { Software, Hal };

inline const GUID& DeviceGuid(DeviceKind kind) {
  return kind == DeviceKind::Hal ? IID_IDirect3DHALDevice : IID_IDirect3DRGBDevice;
}

inline std::string DeviceKindName(const ::testing::TestParamInfo<DeviceKind>& info) {
  return info.param == DeviceKind::Hal ? "Hal" : "Software";
}

// A device on a memory target, with or without an attached z-buffer.
struct TestDevice {
  MemorySurface* target = nullptr;
  MemorySurface* zBuffer = nullptr;
  IDirect3D7* direct3D = nullptr;
  IDirect3DDevice7* device = nullptr;

  TestDevice(DWORD width, DWORD height, const DDPIXELFORMAT& format, const DDPIXELFORMAT* zFormat, unsigned threads = 0)
      : TestDevice(DeviceKind::Software, width, height, format, zFormat) {
    if (device && threads) SetSoftwareDeviceThreads(device, threads);
  }
  TestDevice(DeviceKind kind, DWORD width, DWORD height, const DDPIXELFORMAT& format, const DDPIXELFORMAT* zFormat) {
    target = new MemorySurface(width, height, format, TargetCaps);
    if (zFormat) {
      zBuffer = new MemorySurface(width, height, *zFormat, DDSCAPS_ZBUFFER);
      target->AddAttachedSurface(zBuffer);
    }
    CreateDirect3DObject(nullptr, MemorySurfaceAccess(), &direct3D);
    const HRESULT created = direct3D->CreateDevice(DeviceGuid(kind), target, &device);
    if (FAILED(created)) {
      device = nullptr;
      ADD_FAILURE() << "no " << (kind == DeviceKind::Hal ? "HAL" : "software") << " device: 0x" << std::hex
                    << static_cast<unsigned long>(static_cast<DWORD>(created));
    }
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

// The references are the software device's pictures, exactly. The HAL's
// rasterizer breaks ties its own way: colours exactly between two 8-bit
// values, and edges or texel boundaries through a pixel centre, which the
// symmetric test pictures have many of. So each HAL pixel is taken against
// the nearest of the reference's pixels within one pixel of it (a boundary
// may move by one pixel, nothing may move further), and the picture is held
// to a bound: a mean of those largest channel differences of at most 1, and
// at most 1 pixel in 64 more than 8 away.
inline void ExpectMatchesReference(DeviceKind kind, const std::string& name, const Image& image) {
  if (kind == DeviceKind::Software || Regenerating()) {
    if (kind == DeviceKind::Software) ExpectMatchesReference(name, image);
    return;
  }
  Image reference;
  ASSERT_TRUE(ReadPpm(ReferencePath(name), reference)) << "missing reference image " << name;
  ASSERT_EQ(reference.width, image.width) << name;
  ASSERT_EQ(reference.height, image.height) << name;
  double total = 0;
  int far = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Rgb p = image.At(x, y);
      int nearest = 256;
      for (int ry = std::max(0, y - 1); ry <= std::min(image.height - 1, y + 1); ++ry)
        for (int rx = std::max(0, x - 1); rx <= std::min(image.width - 1, x + 1); ++rx) {
          const Rgb r = reference.At(rx, ry);
          const int d = std::max({std::abs(p.r - r.r), std::abs(p.g - r.g), std::abs(p.b - r.b)});
          nearest = std::min(nearest, d);
        }
      total += nearest;
      far += nearest > 8;
    }
  const int pixels = image.width * image.height;
  const double mean = total / pixels;
  if (mean > 1.0 || far * 64 > pixels) {
    WritePpm(name + ".hal.actual.ppm", image);
    ADD_FAILURE() << name << " (HAL): mean difference " << mean << ", " << far << " of " << pixels
                  << " pixels more than 8 from the reference nearby (written to " << name << ".hal.actual.ppm)";
  }
}

// A suite run once per device kind; SetUp fails (never skips) when the
// device cannot be made, so a machine without OpenGL shows up as failures.
class DeviceKindTest : public ::testing::TestWithParam<DeviceKind> {
 protected:
  DeviceKind Kind() const { return GetParam(); }
  bool IsHal() const { return GetParam() == DeviceKind::Hal; }
  void SetUp() override {
    TestDevice probe(Kind(), 1, 1, FormatX8R8G8B8(), nullptr);
    ASSERT_NE(probe.device, nullptr) << "the device under test cannot be created here";
  }
};

#define QUORVELLAN_DEVICE_SUITE(Suite)           \
  class Suite : public DeviceKindTest {};        \
  INSTANTIATE_TEST_SUITE_P(Devices, Suite, ::testing::Values(DeviceKind::Software, DeviceKind::Hal), DeviceKindName)
