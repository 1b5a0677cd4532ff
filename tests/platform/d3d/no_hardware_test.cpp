// no_hardware_test.cpp: without QUORVELLAN_SOFTWARE_GL, on a machine whose
// only OpenGL is a software renderer (or none), Direct3D behaves as it
// always did on the host: the hardware identifiers are refused, so the
// saver's ladder falls through to the software device, and OpenGL's
// libraries are never loaded into the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "d3d_test_support.h"

namespace {

struct Enumerated {
  int count = 0;
};

HRESULT CALLBACK Collect(LPDDPIXELFORMAT, LPVOID context) {
  ++static_cast<Enumerated*>(context)->count;
  return DDENUMRET_OK;
}

// Whether a library whose file name starts with one of these is mapped.
bool MapsLibrary(std::string& found) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const std::size_t slash = line.rfind('/');
    if (slash == std::string::npos) continue;
    const std::string file = line.substr(slash + 1);
    for (const char* prefix : {"libGL", "libEGL", "libgallium", "libGLX", "libglapi"})
      if (file.rfind(prefix, 0) == 0) {
        found = file;
        return true;
      }
  }
  return false;
}

TEST(Direct3DWithoutHardware, HardwareDevicesAreRefusedSoTheLadderFallsThrough) {
  ASSERT_EQ(std::getenv("QUORVELLAN_SOFTWARE_GL"), nullptr) << "this test runs as a machine without a GPU";
  auto* target = new MemorySurface(8, 8, FormatX8R8G8B8(), TargetCaps);
  IDirect3D7* d3d = nullptr;
  ASSERT_EQ(CreateDirect3DObject(nullptr, MemorySurfaceAccess(), &d3d), D3D_OK);
  for (const GUID* kind : {&IID_IDirect3DHALDevice, &IID_IDirect3DTnLHalDevice}) {
    IDirect3DDevice7* device = reinterpret_cast<IDirect3DDevice7*>(0x1);
    EXPECT_EQ(d3d->CreateDevice(*kind, target, &device), D3DERR_INVALID_DEVICE);
    EXPECT_EQ(device, nullptr);
    Enumerated none;
    EXPECT_EQ(d3d->EnumZBufferFormats(*kind, &Collect, &none), D3DERR_INVALID_DEVICE);
    EXPECT_EQ(none.count, 0);
  }
  EXPECT_EQ(target->References(), 1u);
  IDirect3DDevice7* software = nullptr;
  EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DRGBDevice, target, &software), D3D_OK);
  if (software) software->Release();
  d3d->Release();
  target->Release();
  std::string library;
  // Only where there is no GPU device node: with one, the choice may look at the renderer.
  bool gpu = false;
  for (const char* node : {"/dev/dri/renderD128", "/dev/nvidia0"}) gpu |= std::ifstream(node).good();
  if (!gpu) {
    EXPECT_FALSE(MapsLibrary(library)) << library << " was loaded";
  }
}

}  // namespace
