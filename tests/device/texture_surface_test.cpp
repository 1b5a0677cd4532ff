// texture_surface_test.cpp: RebuildTextureSurface's surface: the device's
// size rules, placement by device kind, the texture stage, and the failures.
#include "texture_test_support.h"

namespace {

// One row feeds a device's size limits and a source size into RebuildTextureSurface and gives the
// size the finished surface must report. The rows name the rule they exercise, and that text only
// labels a failure.
struct SizeCase {
  const char* rule;
  DWORD textureCaps;
  DWORD maxWidth, maxHeight;
  DWORD width, height;            // of the source
  DWORD expectedWidth, expectedHeight;
};

TEST_F(TextureManagerTest, SurfaceSizeFollowsTheDeviceRules) {
  constexpr DWORD Pow2 = D3DPTEXTURECAPS_POW2, Square = D3DPTEXTURECAPS_SQUAREONLY;
  // The order of the steps shows in the row with a width limit of 100: 70 is first rounded up to
  // 128, then cut to 100, so the result need not be a power of two.
  const SizeCase cases[] = {
      {"no rules", 0, 4096, 4096, 100, 60, 100, 60},
      {"powers of two", Pow2, 4096, 4096, 100, 60, 128, 64},
      {"powers of two", Pow2, 4096, 4096, 1, 1, 1, 1},
      {"powers of two", Pow2, 4096, 4096, 64, 3, 64, 4},
      {"powers of two", Pow2, 4096, 4096, 65, 2, 128, 2},
      {"square only", Square, 4096, 4096, 100, 60, 100, 100},
      {"square only", Square, 4096, 4096, 7, 9, 9, 9},
      {"powers of two, square", Pow2 | Square, 4096, 4096, 100, 60, 128, 128},
      {"limit 0 means 256", 0, 0, 0, 300, 10, 256, 10},
      {"limit 0 means 256", 0, 0, 0, 10, 256, 10, 256},
      {"limit 0 means 256", 0, 0, 0, 255, 257, 255, 256},
      {"reported limits", 0, 64, 32, 100, 60, 64, 32},
      {"limit after powers of two", Pow2, 100, 4096, 70, 8, 100, 8},
      {"square after the limit", Square, 0, 0, 300, 10, 256, 256},
  };
  for (const SizeCase& c : cases) {
    // Each row sets all three caps fields, so nothing carries over from the row before it.
    device_.caps.dpcTriCaps.dwTextureCaps = c.textureCaps;
    device_.caps.dwMaxTextureWidth = c.maxWidth;
    device_.caps.dwMaxTextureHeight = c.maxHeight;
    TextureEntry* entry = Register("t", c.width, c.height);
    ASSERT_EQ(RebuildTextureSurface(entry, &device_), S_OK) << c.rule;
    // The size is read back from the surface itself, so the check covers what DirectDraw really
    // created.
    const DDSURFACEDESC2 d = DescriptionOf(entry->surface);
    EXPECT_EQ(d.dwWidth, c.expectedWidth) << c.rule << ": " << c.width << " x " << c.height;
    EXPECT_EQ(d.dwHeight, c.expectedHeight) << c.rule << ": " << c.width << " x " << c.height;
    UnregisterTexture(entry);
  }
}

TEST_F(TextureManagerTest, HardwareDevicesGetManagedTexturesOthersSystemMemory) {
  const struct {
    const GUID* device;
    DWORD caps, caps2;
  } cases[] = {
      {&IID_IDirect3DHALDevice, DDSCAPS_TEXTURE, DDSCAPS2_TEXTUREMANAGE},
      {&IID_IDirect3DTnLHalDevice, DDSCAPS_TEXTURE, DDSCAPS2_TEXTUREMANAGE},
      {&IID_IDirect3DRGBDevice, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, 0},
  };
  for (const auto& c : cases) {
    device_.caps.deviceGUID = *c.device;
    TextureEntry* entry = Register("t");
    // A nonzero stage, so that a description left at zero cannot pass the check below.
    entry->stage = 3;
    ASSERT_EQ(RebuildTextureSurface(entry, &device_), S_OK);
    const DDSURFACEDESC2 d = DescriptionOf(entry->surface);
    // The mask keeps only the placement bits, because the surface may report further caps. With
    // the video memory bit in it, a surface that reports video memory fails in every row.
    EXPECT_EQ(d.ddsCaps.dwCaps & (DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY), c.caps);
    EXPECT_EQ(d.ddsCaps.dwCaps2, c.caps2);
    EXPECT_TRUE(d.dwFlags & DDSD_TEXTURESTAGE);
    EXPECT_EQ(d.dwTextureStage, 3u);
    UnregisterTexture(entry);
  }
}

TEST_F(TextureManagerTest, RebuildFailuresLeaveTheEntryWithoutSurface) {
  const struct {
    const char* fault;
    bool withDevice;
    HRESULT capsResult;
    bool formats;
    bool renderTarget;
    DWORD width;
    HRESULT expected;
  } cases[] = {
      {"no device", false, D3D_OK, true, true, 4, E_INVALIDARG},
      {"caps unreadable", true, DDERR_GENERIC, true, true, 4, E_FAIL},
      {"no format at all", true, D3D_OK, false, true, 4, E_FAIL},
      {"no render target", true, D3D_OK, true, false, 4, DDERR_NOTFOUND},
      {"surface refused", true, D3D_OK, true, true, 20000, DDERR_INVALIDPARAMS},  // platform's own code
  };
  for (const auto& c : cases) {
    TextureEntry* entry = Register("t", 4, 1);
    // Above the 20000 of the last row, so that width is not cut to the limit and reaches surface
    // creation, which refuses it.
    device_.caps.dwMaxTextureWidth = 30000;
    ASSERT_EQ(RebuildTextureSurface(entry, &device_), S_OK) << "a surface to begin with";
    entry->width = c.width;  // no fill is reached in any case, so the pixels need not follow
    IDirectDrawSurface7* old = entry->surface;
    // The test's own reference keeps the old surface valid after the entry drops its one. The
    // count goes from 2 to 1 in the failing rebuild, and the Release below must then return 0.
    old->AddRef();
    // The faults are set only now, since the first rebuild needs a working device.
    device_.capsResult = c.capsResult;
    device_.formats = c.formats ? SoftwareDeviceFormats() : std::vector<DDPIXELFORMAT>{};
    device_.renderTarget = c.renderTarget ? target_ : nullptr;
    EXPECT_EQ(RebuildTextureSurface(entry, c.withDevice ? &device_ : nullptr), c.expected) << c.fault;
    // This holds for the null device too: the old surface goes even when the arguments are
    // refused.
    EXPECT_EQ(entry->surface, nullptr) << c.fault;
    EXPECT_EQ(old->Release(), 0u) << c.fault << ": the old surface was not released";
    UnregisterTexture(entry);
    // The next row starts with a rebuild that must succeed, so the faults are undone here.
    device_.capsResult = D3D_OK;
    device_.formats = SoftwareDeviceFormats();
    device_.renderTarget = target_;
  }
}

TEST_F(TextureManagerTest, InitSurfaceDescClearsAndSetsTheSizes) {
  DDSURFACEDESC2 d;
  // A nonzero fill makes any byte that InitSurfaceDesc skips visible in the final comparison.
  std::memset(&d, 0xAB, sizeof d);
  InitSurfaceDesc(&d, DDSD_CAPS | DDSD_WIDTH, DDSCAPS_TEXTURE);
  EXPECT_EQ(d.dwSize, sizeof(DDSURFACEDESC2));
  EXPECT_EQ(d.dwFlags, DDSD_CAPS | DDSD_WIDTH);
  EXPECT_EQ(d.ddsCaps.dwCaps, DDSCAPS_TEXTURE);
  EXPECT_EQ(d.ddpfPixelFormat.dwSize, 32u);  // the same on every target
  DDSURFACEDESC2 expected;
  // Cleared with memset because memcmp also compares padding bytes, which an initializer need not
  // set.
  std::memset(&expected, 0, sizeof expected);
  expected.dwSize = sizeof(DDSURFACEDESC2);
  expected.dwFlags = DDSD_CAPS | DDSD_WIDTH;
  expected.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  expected.ddpfPixelFormat.dwSize = 32;
  EXPECT_EQ(std::memcmp(&d, &expected, sizeof d), 0) << "something was left uncleared";
}

}  // namespace
