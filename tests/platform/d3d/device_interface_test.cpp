// device_interface_test.cpp: the COM face of the devices: defaults,
// capabilities, enumerations, reference counts and the error codes that
// answer misuse, for the software device and the HAL alike where Direct3D
// has them alike.
#include <gtest/gtest.h>

#include <vector>

#include "d3d/hal_test_hooks.h"
#include "d3d_test_support.h"

namespace {

// Drives a Direct3D 7 device through its COM interface and compares what comes back: result codes,
// state read back, reference counts and raw surface pixels. Each test builds its own device or
// Direct3D object on memory surfaces, so no state passes from one test to the next. The suites
// named here take the device kind from Kind() and branch on IsHal() where the two kinds may
// differ, while the plain tests fix one kind. Most are driven by a table of cases, looped over
// with the case's name or number in the failure message. The last group makes a HAL allocation
// fail or resets its context on purpose, then checks what the device still holds and when drawing
// works again.
QUORVELLAN_DEVICE_SUITE(DeviceDefaults);
QUORVELLAN_DEVICE_SUITE(DeviceEnumeration);
QUORVELLAN_DEVICE_SUITE(Direct3DCreateDevice);
QUORVELLAN_DEVICE_SUITE(DeviceReferences);
QUORVELLAN_DEVICE_SUITE(DeviceErrors);
QUORVELLAN_DEVICE_SUITE(DeviceClear);

// [SECTION] Render-state defaults
struct DefaultCase {
  // One row holds both expectations for a state, so a single table serves a device created with a
  // z-buffer and one created without. Only the D3DRENDERSTATE_ZENABLE row has two different
  // values.
  D3DRENDERSTATETYPE state;
  DWORD withoutZBuffer;
  DWORD withZBuffer;
};

TEST_P(DeviceDefaults, RenderStatesAreThoseOfDirect3D7) {
  const DefaultCase cases[] = {
      {D3DRENDERSTATE_ZENABLE, D3DZB_FALSE, D3DZB_TRUE},  // z testing only with a z-buffer at creation
      {D3DRENDERSTATE_CULLMODE, D3DCULL_CCW, D3DCULL_CCW},
      {D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL, D3DCMP_LESSEQUAL},
      {D3DRENDERSTATE_ZWRITEENABLE, TRUE, TRUE},
      {D3DRENDERSTATE_SPECULARENABLE, FALSE, FALSE},
      {D3DRENDERSTATE_NORMALIZENORMALS, FALSE, FALSE},
      {D3DRENDERSTATE_LOCALVIEWER, TRUE, TRUE},
      {D3DRENDERSTATE_DITHERENABLE, FALSE, FALSE},
      {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD, D3DSHADE_GOURAUD},
      {D3DRENDERSTATE_LIGHTING, TRUE, TRUE},
      {D3DRENDERSTATE_AMBIENT, 0, 0},
      {D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID, D3DFILL_SOLID},
      {D3DRENDERSTATE_CLIPPING, TRUE, TRUE},
      {D3DRENDERSTATE_ALPHABLENDENABLE, FALSE, FALSE},
      {D3DRENDERSTATE_FOGENABLE, FALSE, FALSE},
  };
  TestDevice plain(Kind(), 16, 16, FormatX8R8G8B8(), nullptr);
  TestDevice depth(Kind(), 16, 16, FormatX8R8G8B8(), &ZBufferFormats[0]);
  ASSERT_TRUE(plain.device && depth.device);
  for (const DefaultCase& c : cases) {
    // Many of the expected values are 0, so a getter that answered D3D_OK without writing would
    // pass if this started at 0. The marker matches no expected value, and it is set again before
    // the second call so that the first answer cannot stand in for it.
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(plain.device->GetRenderState(c.state, &value), D3D_OK);
    EXPECT_EQ(value, c.withoutZBuffer) << "state " << c.state << " without z-buffer";
    value = 0xDEADBEEF;
    EXPECT_EQ(depth.device->GetRenderState(c.state, &value), D3D_OK);
    EXPECT_EQ(value, c.withZBuffer) << "state " << c.state << " with z-buffer";
  }
}

// The saver's framework creates the device first and attaches the z-buffer
// afterwards: z testing then stays off.
TEST_P(DeviceDefaults, ZBufferTakenUpLaterLeavesZTestingOff) {
  TestDevice t(Kind(), 16, 16, FormatX8R8G8B8(), nullptr);
  ASSERT_TRUE(t.device);
  auto* z = new MemorySurface(16, 16, ZBufferFormats[1], DDSCAPS_ZBUFFER);
  ASSERT_EQ(t.target->AddAttachedSurface(z), DD_OK);
  // The same target is set a second time, now with the z-buffer attached. The Clear below must
  // then succeed, where a device without a z-buffer answers D3DERR_ZBUFFER_NOTPRESENT.
  EXPECT_EQ(t.device->SetRenderTarget(t.target, 0), D3D_OK);
  DWORD value = 0xDEADBEEF;
  t.device->GetRenderState(D3DRENDERSTATE_ZENABLE, &value);
  EXPECT_EQ(value, D3DZB_FALSE);
  EXPECT_EQ(t.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);  // but the z-buffer is in use
  // The depth is rounded, not cut: 0.5 x 0xFFFFFF is 8388607.5, which becomes 0x800000 and, moved
  // up 8 bits, 0x80000000. Cutting would leave 0x7FFFFF00.
  EXPECT_EQ(z->Pixel(3, 3), 0x80000000u);  // 24 bits of depth in the top of 32
  // Gives up the test's own reference only; the attachment keeps the surface alive until the
  // target goes.
  z->Release();
}

TEST_P(DeviceDefaults, StageStatesTransformsAndViewport) {
  struct StageCase {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE state;
    DWORD expected;
  };
  // Stage 0 starts out modulating and the stages after it are disabled. The texture coordinate
  // index is read from stage 3 because its default is the stage's own number: at stage 0 a device
  // that answered 0 for every stage would pass unnoticed.
  const StageCase cases[] = {
      {0, D3DTSS_COLOROP, D3DTOP_MODULATE},    {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
      {0, D3DTSS_COLORARG2, D3DTA_CURRENT},    {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
      {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},    {0, D3DTSS_MAGFILTER, D3DTFG_POINT},
      {0, D3DTSS_MINFILTER, D3DTFN_POINT},     {0, D3DTSS_MIPFILTER, D3DTFP_NONE},
      {0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},  {0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP},
      {1, D3DTSS_COLOROP, D3DTOP_DISABLE},     {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
      {3, D3DTSS_TEXCOORDINDEX, 3},
  };
  // Width and height differ so that a default viewport with the two swapped would fail below.
  TestDevice t(Kind(), 40, 30, FormatX8R8G8B8(), nullptr);
  ASSERT_TRUE(t.device);
  for (const StageCase& c : cases) {
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(t.device->GetTextureStageState(c.stage, c.state, &value), D3D_OK);
    EXPECT_EQ(value, c.expected) << "stage " << c.stage << " state " << c.state;
  }
  for (D3DTRANSFORMSTATETYPE s : {D3DTRANSFORMSTATE_WORLD, D3DTRANSFORMSTATE_VIEW, D3DTRANSFORMSTATE_PROJECTION}) {
    D3DMATRIX m;
    ASSERT_EQ(t.device->GetTransform(s, &m), D3D_OK);
    const D3DMATRIX identity = IdentityMatrix();
    // D3DMATRIX is sixteen floats without padding, so comparing bytes compares all the elements.
    // It is stricter than comparing floats, since a negative zero would count as a difference.
    EXPECT_EQ(std::memcmp(&m, &identity, sizeof m), 0) << "transform " << s;
  }
  D3DVIEWPORT7 viewport;
  ASSERT_EQ(t.device->GetViewport(&viewport), D3D_OK);
  EXPECT_EQ(viewport.dwX, 0u);
  EXPECT_EQ(viewport.dwY, 0u);
  EXPECT_EQ(viewport.dwWidth, 40u);
  EXPECT_EQ(viewport.dwHeight, 30u);
  EXPECT_EQ(viewport.dvMinZ, 0.0f);
  EXPECT_EQ(viewport.dvMaxZ, 1.0f);
}

TEST_P(DeviceDefaults, EnablingAnUnsetLightCreatesTheDefaultLight) {
  TestDevice t(Kind(), 8, 8, FormatX8R8G8B8(), nullptr);
  D3DLIGHT7 light;
  // Light 5 must be unknown at first; otherwise the successful GetLight below would not show that
  // LightEnable created it.
  EXPECT_EQ(t.device->GetLight(5, &light), DDERR_INVALIDPARAMS);
  ASSERT_EQ(t.device->LightEnable(5, TRUE), D3D_OK);
  ASSERT_EQ(t.device->GetLight(5, &light), D3D_OK);
  EXPECT_EQ(light.dltType, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.dcvDiffuse.r, 1.0f);
  EXPECT_EQ(light.dcvDiffuse.g, 1.0f);
  EXPECT_EQ(light.dcvDiffuse.b, 1.0f);
  // The default light shines along +z, which is into the picture in the left-handed view these
  // tests use.
  EXPECT_EQ(light.dvDirection.z, 1.0f);
  BOOL enabled = FALSE;
  EXPECT_EQ(t.device->GetLightEnable(5, &enabled), D3D_OK);
  EXPECT_TRUE(enabled);
}

// [SECTION] Capabilities
TEST(DeviceCaps, DescribeTheSoftwareDeviceTruthfully) {
  TestDevice t(8, 8, FormatX8R8G8B8(), nullptr);
  D3DDEVICEDESC7 caps;
  // Fills the structure with a pattern so that a field GetCaps leaves unwritten reads 0xABABABAB.
  // The checks for 0 and for exact values would then fail instead of passing on memory that
  // happened to be zero.
  std::memset(&caps, 0xAB, sizeof caps);
  ASSERT_EQ(t.device->GetCaps(&caps), D3D_OK);
  EXPECT_TRUE(caps.deviceGUID == IID_IDirect3DRGBDevice);
  EXPECT_EQ(caps.dwDevCaps & (D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT), 0u);
  EXPECT_EQ(caps.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_ZBUFFERLESSHSR, 0u);  // the framework must attach a z-buffer
  EXPECT_NE(caps.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_DITHER, 0u);
  EXPECT_NE(caps.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_ZTEST, 0u);
  // Neither limit may be announced: textures need not be square or have power-of-two sides, only
  // stay within the 4096 checked below.
  EXPECT_EQ(caps.dpcTriCaps.dwTextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY), 0u);
  EXPECT_EQ(caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE, 0u);  // palette alpha is not drawn
  EXPECT_NE(caps.dpcTriCaps.dwTextureFilterCaps & D3DPTFILTERCAPS_MAGFLINEAR, 0u);
  EXPECT_NE(caps.dpcTriCaps.dwTextureFilterCaps & D3DPTFILTERCAPS_MINFLINEAR, 0u);
  EXPECT_NE(caps.dpcTriCaps.dwTextureAddressCaps & D3DPTADDRESSCAPS_WRAP, 0u);
  // An exact comparison, so an additional capability fails the test just as a missing one does.
  EXPECT_EQ(caps.dpcTriCaps.dwMiscCaps, D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW);
  // Each of the eight comparison functions, from D3DCMP_NEVER to D3DCMP_ALWAYS, has one bit here,
  // so 0xFF means all of them are offered.
  EXPECT_EQ(caps.dpcTriCaps.dwZCmpCaps, 0xFFu);
  EXPECT_EQ(caps.dpcTriCaps.dwSrcBlendCaps, 0u);  // no blending
  EXPECT_EQ(caps.dpcLineCaps.dwRasterCaps, 0u);   // no lines
  EXPECT_EQ(caps.dwDeviceRenderBitDepth, DDBD_16 | DDBD_32);
  EXPECT_EQ(caps.dwDeviceZBufferBitDepth, DDBD_16 | DDBD_32);
  EXPECT_EQ(caps.dwMaxTextureWidth, 4096u);
  EXPECT_EQ(caps.dwMaxTextureHeight, 4096u);
  EXPECT_EQ(caps.dwTextureOpCaps,
            D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE);
  EXPECT_EQ(caps.wMaxTextureBlendStages, 1);
  EXPECT_EQ(caps.wMaxSimultaneousTextures, 1);
  // The same limit that NoMoreThanEightLightsAtOnce runs into; the two have to change together.
  EXPECT_EQ(caps.dwMaxActiveLights, 8u);
  EXPECT_EQ(caps.dwVertexProcessingCaps,
            D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER);
  EXPECT_EQ(t.device->GetCaps(nullptr), DDERR_INVALIDPARAMS);
}

// [SECTION] Enumerations
struct Enumerated {
  std::vector<DDPIXELFORMAT> formats;
  // Larger than any list enumerated here, so a collector left at its default never cancels.
  std::size_t cancelAfter = 1000;
};

// Stores a copy of each format, so the vector stays usable after the enumeration has returned. The
// count is tested after the push: the format that causes the cancel is kept too, and with
// cancelAfter = 3 the third call returns DDENUMRET_CANCEL with three formats stored.
HRESULT CALLBACK Collect(LPDDPIXELFORMAT format, LPVOID context) {
  auto& e = *static_cast<Enumerated*>(context);
  e.formats.push_back(*format);
  return e.formats.size() >= e.cancelAfter ? DDENUMRET_CANCEL : DDENUMRET_OK;
}

struct FormatRow {
  DWORD flags, bits, r, g, b, a;
};

TEST_P(DeviceEnumeration, TextureFormatsInFixedOrderUntilCancelled) {
  // The order matters because a caller that takes the first acceptable format depends on it. The
  // rows also match the indices by which the tests pick from TextureFormats: row 0 is
  // FormatR5G6B5, row 4 FormatX8R8G8B8 and row 6 the palettised format.
  const FormatRow expected[] = {
      {DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0},
      {DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0},
      {DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
      {DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
      {DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0},
      {DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u},
      {DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0},
  };
  TestDevice t(Kind(), 8, 8, FormatX8R8G8B8(), nullptr);
  Enumerated all;
  ASSERT_EQ(t.device->EnumTextureFormats(&Collect, &all), D3D_OK);
  // Must stop the test on a mismatch, since the loop below indexes the expected rows by the number
  // of formats received.
  ASSERT_EQ(all.formats.size(), std::size(expected));
  for (std::size_t i = 0; i < all.formats.size(); ++i) {
    const DDPIXELFORMAT& f = all.formats[i];
    const FormatRow& e = expected[i];
    EXPECT_EQ(f.dwSize, sizeof(DDPIXELFORMAT));
    EXPECT_EQ(f.dwFlags, e.flags) << i;
    EXPECT_EQ(f.dwFourCC, 0u) << i;
    EXPECT_EQ(f.dwRGBBitCount, e.bits) << i;
    EXPECT_EQ(f.dwRBitMask, e.r) << i;
    EXPECT_EQ(f.dwGBitMask, e.g) << i;
    EXPECT_EQ(f.dwBBitMask, e.b) << i;
    EXPECT_EQ(f.dwRGBAlphaBitMask, e.a) << i;
  }
  // Cancelling is not an error: the device still answers D3D_OK, but must not call back again.
  // Stopping at 1 covers the first callback and stopping at 3 one in the middle of the list.
  for (std::size_t stopAt : {1u, 3u}) {
    Enumerated some;
    some.cancelAfter = stopAt;
    EXPECT_EQ(t.device->EnumTextureFormats(&Collect, &some), D3D_OK);
    EXPECT_EQ(some.formats.size(), stopAt);
  }
  EXPECT_EQ(t.device->EnumTextureFormats(nullptr, nullptr), DDERR_INVALIDPARAMS);
}

// The texture manager's choice (first acceptable format wins) finds a
// format for every request it makes.
struct Request {
  // The depth asked for. It is compared for RGB requests only; a palettised request is decided by
  // the format's flag alone.
  DWORD bits;
  DWORD alpha;  // 0 none, 1 required
  bool palettised;
  DWORD expectedRgbBits, expectedAlphaMask;
};

// Returning DDENUMRET_OK means "not this one, go on". The first format that passes every test is
// copied into the context and ends the enumeration, so the result depends on the order of the
// list. If none passes, the second half of the pair stays as the caller set it.
HRESULT CALLBACK ChooseLikeTheTextureManager(LPDDPIXELFORMAT f, LPVOID context) {
  auto& r = *static_cast<std::pair<Request, DDPIXELFORMAT>*>(context);
  const Request& q = r.first;
  if (f->dwFlags & (DDPF_LUMINANCE | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV)) return DDENUMRET_OK;
  if (q.palettised) {
    if (!(f->dwFlags & DDPF_PALETTEINDEXED8)) return DDENUMRET_OK;
  } else {
    const bool alpha = (f->dwFlags & DDPF_ALPHAPIXELS) != 0;
    // Alpha has to match both ways: a request without it refuses formats that have it. The 0xF000
    // mask rules out 4444, so a 16-bit request with alpha passes over 565 and 555, which have
    // none, and can only end at the format with mask 0x8000.
    if (f->dwRGBBitCount < 16 || f->dwFourCC != 0 || f->dwRGBAlphaBitMask == 0xF000 || (q.alpha == 1 && !alpha) ||
        (q.alpha == 0 && alpha) || f->dwRGBBitCount != q.bits)
      return DDENUMRET_OK;
  }
  r.second = *f;
  return DDENUMRET_CANCEL;
}

TEST_P(DeviceEnumeration, EveryTextureRequestOfTheSaverFindsAFormat) {
  const Request requests[] = {
      {16, 0, false, 16, 0},     {16, 1, false, 16, 0x8000}, {32, 0, false, 32, 0},
      {32, 1, false, 32, 0xFF000000u}, {8, 0, true, 8, 0},
  };
  TestDevice t(Kind(), 8, 8, FormatX8R8G8B8(), nullptr);
  for (const Request& q : requests) {
    // The format starts zeroed, so a dwSize still 0 after the enumeration means that nothing was
    // chosen. The callback's choice overwrites it with a listed format, whose dwSize is set.
    std::pair<Request, DDPIXELFORMAT> context{q, DDPIXELFORMAT{}};
    t.device->EnumTextureFormats(&ChooseLikeTheTextureManager, &context);
    EXPECT_EQ(context.second.dwSize, sizeof(DDPIXELFORMAT)) << "nothing chosen for " << q.bits << " bits";
    EXPECT_EQ(context.second.dwRGBBitCount, q.expectedRgbBits);
    EXPECT_EQ(context.second.dwRGBAlphaBitMask, q.expectedAlphaMask);
  }
}

TEST(Direct3DEnumeration, ZBufferFormatsInFixedOrderUntilCancelled) {
  IDirect3D7* d3d = nullptr;
  ASSERT_EQ(CreateDirect3DObject(nullptr, MemorySurfaceAccess(), &d3d), D3D_OK);
  Enumerated all;
  ASSERT_EQ(d3d->EnumZBufferFormats(IID_IDirect3DRGBDevice, &Collect, &all), D3D_OK);
  // The last two formats share a depth of 32 bits and differ only in the mask: one keeps depth in
  // the top 24 bits, the other uses all 32. A caller that looks at the bit depth alone therefore
  // meets the 24-bit one first.
  const DWORD depths[] = {16, 32, 32};
  const DWORD masks[] = {0xFFFF, 0xFFFFFF00u, 0xFFFFFFFFu};
  ASSERT_EQ(all.formats.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(all.formats[i].dwFlags, DDPF_ZBUFFER);
    EXPECT_EQ(all.formats[i].dwZBufferBitDepth, depths[i]);
    EXPECT_EQ(all.formats[i].dwZBitMask, masks[i]);
  }
  Enumerated first;
  first.cancelAfter = 1;
  EXPECT_EQ(d3d->EnumZBufferFormats(IID_IDirect3DRGBDevice, &Collect, &first), D3D_OK);
  EXPECT_EQ(first.formats.size(), 1u);
  // A count of 0 shows that neither enumeration, run to its end or cancelled, left a reference on
  // the object.
  EXPECT_EQ(d3d->Release(), 0u);
}

// The HAL's list is what its framebuffers hold exactly: a 32-bit mode finds
// its 32-bit z-buffer (24 bits in the top), a 16-bit mode its 16 bits.
TEST(Direct3DEnumeration, HalZBufferFormatsAreSixteenAndTwentyFourInThirtyTwo) {
  IDirect3D7* d3d = nullptr;
  ASSERT_EQ(CreateDirect3DObject(nullptr, MemorySurfaceAccess(), &d3d), D3D_OK);
  Enumerated all;
  ASSERT_EQ(d3d->EnumZBufferFormats(IID_IDirect3DHALDevice, &Collect, &all), D3D_OK);
  ASSERT_EQ(all.formats.size(), 2u);
  EXPECT_EQ(all.formats[0].dwZBufferBitDepth, 16u);
  EXPECT_EQ(all.formats[0].dwZBitMask, 0xFFFFu);
  EXPECT_EQ(all.formats[1].dwZBufferBitDepth, 32u);
  EXPECT_EQ(all.formats[1].dwZBitMask, 0xFFFFFF00u);
  // A z-buffer it does not offer is refused when the target is set.
  auto* target = new MemorySurface(8, 8, FormatX8R8G8B8(), TargetCaps);
  // This is the format with all 32 bits used for depth, which the software list has and the HAL
  // list above lacks.
  auto* z = new MemorySurface(8, 8, ZBufferFormats[2], DDSCAPS_ZBUFFER);
  target->AddAttachedSurface(z);
  IDirect3DDevice7* device = nullptr;
  EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device), DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(device, nullptr);
  // The two references are the test's own and the attachment's, so the refused creation left none
  // behind.
  EXPECT_EQ(z->References(), 2u);
  z->Release();
  target->Release();
  EXPECT_EQ(d3d->Release(), 0u);
}

TEST(DeviceCaps, DescribeTheHalTruthfully) {
  TestDevice t(DeviceKind::Hal, 8, 8, FormatX8R8G8B8(), nullptr);
  ASSERT_TRUE(t.device);
  D3DDEVICEDESC7 caps;
  std::memset(&caps, 0xAB, sizeof caps);
  ASSERT_EQ(t.device->GetCaps(&caps), D3D_OK);
  EXPECT_TRUE(caps.deviceGUID == IID_IDirect3DHALDevice);
  // Comparing with the full mask demands both bits; a check for non-zero would pass with just one
  // of them.
  EXPECT_EQ(caps.dwDevCaps & (D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_TEXTUREVIDEOMEMORY),
            D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_TEXTUREVIDEOMEMORY);
  EXPECT_EQ(caps.dwDevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);  // it is the HAL, not the T&L HAL
  EXPECT_EQ(caps.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_ZBUFFERLESSHSR, 0u);
  EXPECT_EQ(caps.dpcTriCaps.dwTextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY), 0u);
  EXPECT_EQ(caps.dpcTriCaps.dwMiscCaps, D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW);
  EXPECT_EQ(caps.dpcTriCaps.dwZCmpCaps, 0xFFu);
  EXPECT_EQ(caps.dpcTriCaps.dwSrcBlendCaps, 0u);
  EXPECT_EQ(caps.dwDeviceRenderBitDepth, DDBD_16 | DDBD_32);
  // A range instead of a fixed number: the HAL may report any limit from 1024 to 4096, where the
  // software device must report exactly 4096.
  EXPECT_GE(caps.dwMaxTextureWidth, 1024u);
  EXPECT_LE(caps.dwMaxTextureWidth, 4096u);
  EXPECT_EQ(caps.wMaxTextureBlendStages, 1);
  EXPECT_EQ(caps.dwMaxActiveLights, 8u);
  EXPECT_EQ(t.device->GetCaps(nullptr), DDERR_INVALIDPARAMS);

  // The T&L HAL is the same device, and says so.
  IDirect3DDevice7* tnl = nullptr;
  // A second device is created on a target that the first one still holds. The creation must
  // succeed, and the Release below must bring only the new device to 0.
  ASSERT_EQ(t.direct3D->CreateDevice(IID_IDirect3DTnLHalDevice, t.target, &tnl), D3D_OK);
  ASSERT_EQ(tnl->GetCaps(&caps), D3D_OK);
  EXPECT_TRUE(caps.deviceGUID == IID_IDirect3DTnLHalDevice);
  EXPECT_NE(caps.dwDevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
  EXPECT_EQ(tnl->Release(), 0u);
}

// [SECTION] Device creation
TEST_P(Direct3DCreateDevice, TargetsThatCannotBeDrawnIntoAreRefused) {
  struct Case {
    const char* what;
    DDPIXELFORMAT format;
    DWORD caps;
    HRESULT expected;
  };
  // Only the bit count is changed and the colour masks stay those of a format that is accepted, so
  // the refusal can only come from the depth of 24.
  DDPIXELFORMAT rgb24 = FormatX8R8G8B8();
  rgb24.dwRGBBitCount = 24;
  const Case cases[] = {
      {"no 3D-device caps", FormatX8R8G8B8(), DDSCAPS_OFFSCREENPLAIN, DDERR_INVALIDCAPS},
      {"palettised", TextureFormats[6], TargetCaps, DDERR_INVALIDPIXELFORMAT},
      {"4444", TextureFormats[3], TargetCaps, DDERR_INVALIDPIXELFORMAT},
      {"24 bits", rgb24, TargetCaps, DDERR_INVALIDPIXELFORMAT},
  };
  IDirect3D7* d3d = nullptr;
  ASSERT_EQ(CreateDirect3DObject(nullptr, MemorySurfaceAccess(), &d3d), D3D_OK);
  for (const Case& c : cases) {
    auto* target = new MemorySurface(8, 8, c.format, c.caps);
    IDirect3DDevice7* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(DeviceGuid(Kind()), target, &device), c.expected) << c.what;
    EXPECT_EQ(device, nullptr) << c.what;
    // A refused creation must take no reference on the target, or the surface would outlive the
    // Release below.
    EXPECT_EQ(target->References(), 1u) << c.what;
    target->Release();
  }
  IDirect3DDevice7* device = nullptr;
  EXPECT_EQ(d3d->CreateDevice(DeviceGuid(Kind()), nullptr, &device), DDERR_INVALIDPARAMS);
  d3d->Release();
}

// [SECTION] Reference counts
TEST_P(DeviceReferences, DeviceHoldsTargetZBufferTexturesAndDirect3D) {
  auto* target = new MemorySurface(8, 8, FormatX8R8G8B8(), TargetCaps);
  auto* z = new MemorySurface(8, 8, ZBufferFormats[0], DDSCAPS_ZBUFFER);
  target->AddAttachedSurface(z);  // the target holds one
  auto* texture = new MemorySurface(4, 4, TextureFormats[0], DDSCAPS_TEXTURE);
  IDirect3D7* d3d = nullptr;
  ASSERT_EQ(CreateDirect3DObject(nullptr, MemorySurfaceAccess(), &d3d), D3D_OK);
  IDirect3DDevice7* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(DeviceGuid(Kind()), target, &device), D3D_OK);
  // One reference is the test's and one the device's. The z-buffer has a third holder, since the
  // target it is attached to keeps one as well.
  EXPECT_EQ(target->References(), 2u);
  EXPECT_EQ(z->References(), 3u);
  EXPECT_EQ(d3d->AddRef(), 3u);  // ours, this one and the device's
  d3d->Release();

  IDirectDrawSurface7* got = nullptr;
  ASSERT_EQ(device->GetRenderTarget(&got), D3D_OK);
  EXPECT_EQ(got, target);
  // GetRenderTarget adds a reference for its caller, raising the count from 2 to 3, so each
  // successful call needs its own Release. GetTexture below follows the same rule.
  EXPECT_EQ(target->References(), 3u);
  got->Release();

  ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
  EXPECT_EQ(texture->References(), 2u);
  ASSERT_EQ(device->GetTexture(0, &got), D3D_OK);
  EXPECT_EQ(got, texture);
  EXPECT_EQ(texture->References(), 3u);
  got->Release();
  ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
  EXPECT_EQ(texture->References(), 1u);

  // A texture drawn with stays alive until the scene is drawn, even when
  // unbound; the HAL keeps its copy in OpenGL until a scene begins with
  // nobody else holding the surface.
  device->SetTexture(0, texture);
  device->BeginScene();
  D3DVERTEX v[3] = {Vertex(-1, 1, 0.5f), Vertex(1, 1, 0.5f), Vertex(-1, -1, 0.5f)};
  WORD i[3] = {0, 1, 2};
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, v, 3, i, 3, 0);
  device->SetTexture(0, nullptr);
  // Unbinding inside the scene does not lower the count: the test holds one reference and the
  // device still holds the other for the triangle already submitted.
  EXPECT_EQ(texture->References(), 2u);
  device->EndScene();
  EXPECT_EQ(texture->References(), IsHal() ? 2u : 1u);
  if (IsHal()) {
    device->BeginScene();
    device->EndScene();
    EXPECT_EQ(texture->References(), 2u);  // the test's own reference keeps the copy
  }

  // The texture is bound again so that the last Release has one to let go of; its count must then
  // fall back to the test's single reference.
  device->SetTexture(0, texture);
  EXPECT_EQ(device->AddRef(), 2u);
  EXPECT_EQ(device->Release(), 1u);
  EXPECT_EQ(device->Release(), 0u);  // the device lets go of everything
  EXPECT_EQ(target->References(), 1u);
  // The device's reference is gone, while the test's and the target's remain.
  EXPECT_EQ(z->References(), 2u);
  EXPECT_EQ(texture->References(), 1u);
  EXPECT_EQ(d3d->Release(), 0u);
  texture->Release();
  z->Release();
  target->Release();
}

TEST_P(DeviceReferences, SetRenderTargetMovesTheReferences) {
  TestDevice t(Kind(), 8, 8, FormatX8R8G8B8(), nullptr);
  // The new target is 16 bits deep and the old one 32, so the device also has to change pixel
  // format when it switches.
  auto* other = new MemorySurface(8, 8, FormatR5G6B5(), TargetCaps);
  EXPECT_EQ(t.device->SetRenderTarget(other, 0), D3D_OK);
  EXPECT_EQ(other->References(), 2u);
  EXPECT_EQ(t.target->References(), 1u);
  // The target is already set when this call is refused. The count of 1 after switching back shows
  // that the refusal added no reference of its own.
  EXPECT_EQ(t.device->SetRenderTarget(other, 1), DDERR_INVALIDPARAMS);  // flags must be 0
  EXPECT_EQ(t.device->SetRenderTarget(t.target, 0), D3D_OK);
  EXPECT_EQ(other->References(), 1u);
  other->Release();
}

// [SECTION] Misuse answers
TEST_P(DeviceErrors, SceneBracketing) {
  TestDevice t(Kind(), 8, 8, FormatX8R8G8B8(), nullptr);
  D3DVERTEX v[3] = {Vertex(-1, 1, 0.5f), Vertex(1, 1, 0.5f), Vertex(-1, -1, 0.5f)};
  WORD i[3] = {0, 1, 2};
  EXPECT_EQ(t.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, v, 3, i, 3, 0),
            D3DERR_SCENE_NOT_IN_SCENE);
  EXPECT_EQ(t.device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
  EXPECT_EQ(t.device->BeginScene(), D3D_OK);
  // Scenes do not nest: the refused call leaves the first scene open, one EndScene closes it, and
  // a second finds nothing to close.
  EXPECT_EQ(t.device->BeginScene(), D3DERR_SCENE_IN_SCENE);
  EXPECT_EQ(t.device->EndScene(), D3D_OK);
  EXPECT_EQ(t.device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
}

TEST_P(DeviceErrors, DrawArguments) {
  struct Case {
    const char* what;
    D3DPRIMITIVETYPE type;
    DWORD format;
    bool nullVertices, nullIndices;
    DWORD vertexCount, indexCount;
    WORD lastIndex;
    HRESULT expected;
  };
  // The first row is a valid call and the failing rows each depart from it in one argument, so the
  // code expected belongs to that argument. Zero indices are valid and draw nothing, but 4 are
  // refused in a list because they do not divide into triangles.
  const Case cases[] = {
      {"triangle list", D3DPT_TRIANGLELIST, D3DFVF_VERTEX, false, false, 3, 3, 2, D3D_OK},
      {"fan", D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, false, false, 3, 3, 2, D3D_OK},
      {"strip", D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, false, false, 3, 3, 2, D3D_OK},
      {"no indices at all", D3DPT_TRIANGLELIST, D3DFVF_VERTEX, false, false, 3, 0, 2, D3D_OK},
      {"type 0", static_cast<D3DPRIMITIVETYPE>(0), D3DFVF_VERTEX, false, false, 3, 3, 2, D3DERR_INVALIDPRIMITIVETYPE},
      {"type 7", static_cast<D3DPRIMITIVETYPE>(7), D3DFVF_VERTEX, false, false, 3, 3, 2, D3DERR_INVALIDPRIMITIVETYPE},
      {"line list", D3DPT_LINELIST, D3DFVF_VERTEX, false, false, 3, 3, 2, D3DERR_INVALIDPRIMITIVETYPE},
      {"position only", D3DPT_TRIANGLELIST, D3DFVF_XYZ, false, false, 3, 3, 2, D3DERR_INVALIDVERTEXFORMAT},
      {"no texture coordinate", D3DPT_TRIANGLELIST, D3DFVF_XYZ | D3DFVF_NORMAL, false, false, 3, 3, 2,
       D3DERR_INVALIDVERTEXFORMAT},
      {"null vertices", D3DPT_TRIANGLELIST, D3DFVF_VERTEX, true, false, 3, 3, 2, DDERR_INVALIDPARAMS},
      {"null indices", D3DPT_TRIANGLELIST, D3DFVF_VERTEX, false, true, 3, 3, 2, DDERR_INVALIDPARAMS},
      {"index past the vertices", D3DPT_TRIANGLELIST, D3DFVF_VERTEX, false, false, 3, 3, 3, DDERR_INVALIDPARAMS},
      {"list of 4 indices", D3DPT_TRIANGLELIST, D3DFVF_VERTEX, false, false, 3, 4, 2, DDERR_INVALIDPARAMS},
  };
  TestDevice t(Kind(), 8, 8, FormatX8R8G8B8(), nullptr);
  // One scene spans all the cases, so a refused draw must neither close it nor disturb the draws
  // after it. The EndScene at the end has to succeed.
  ASSERT_EQ(t.device->BeginScene(), D3D_OK);
  for (const Case& c : cases) {
    D3DVERTEX v[3] = {Vertex(-1, 1, 0.5f), Vertex(1, 1, 0.5f), Vertex(-1, -1, 0.5f)};
    // A fourth index is always there, so the case that passes a count of 4 reads inside the array.
    // It is 0, a valid vertex, which leaves the count as the only thing to refuse. With three
    // vertices the highest valid index is 2, so a lastIndex of 3 is just past the end.
    WORD i[4] = {0, 1, c.lastIndex, 0};
    EXPECT_EQ(t.device->DrawIndexedPrimitive(c.type, c.format, c.nullVertices ? nullptr : v, c.vertexCount,
                                             c.nullIndices ? nullptr : i, c.indexCount, 0),
              c.expected)
        << c.what;
  }
  EXPECT_EQ(t.device->EndScene(), D3D_OK);
}

TEST_P(DeviceErrors, StateArguments) {
  TestDevice t(Kind(), 16, 16, FormatX8R8G8B8(), nullptr);
  IDirect3DDevice7* d = t.device;
  D3DMATRIX m = IdentityMatrix();
  // 8 + 9 is 17, one pixel past the 16-pixel target. The accepted viewport further down reaches 4
  // + 12 = 16, exactly the edge.
  D3DVIEWPORT7 outside = {8, 0, 9, 16, 0.0f, 1.0f};
  D3DVIEWPORT7 empty = {0, 0, 0, 16, 0.0f, 1.0f};
  D3DVIEWPORT7 depthRange = {0, 0, 16, 16, 0.0f, 1.5f};
  D3DVIEWPORT7 inside = {4, 4, 12, 12, 0.25f, 0.75f};
  D3DLIGHT7 bad = {};
  bad.dltType = static_cast<D3DLIGHTTYPE>(9);
  // The range is valid but all three attenuation factors stay 0. Light is divided by their sum
  // over distance, so such a light would divide by zero.
  D3DLIGHT7 noAttenuation = {};
  noAttenuation.dltType = D3DLIGHT_POINT;
  noAttenuation.dvRange = 10.0f;
  // Range, attenuation and direction are filled in with usable values, so the cone angles are all
  // that is left to refuse.
  D3DLIGHT7 inverted = {};
  inverted.dltType = D3DLIGHT_SPOT;
  inverted.dvRange = 10.0f;
  inverted.dvAttenuation0 = 1.0f;
  inverted.dvDirection.z = 1.0f;
  inverted.dvTheta = 1.0f;
  inverted.dvPhi = 0.5f;  // the inner cone wider than the outer
  DWORD value;
  struct Case {
    const char* what;
    HRESULT got, expected;
  };
  // The device calls run while this table is being built, in the order of the rows, as C++
  // guarantees for a braced list. The loop afterwards only compares results, so moving a row
  // changes the state that later calls meet.
  const Case cases[] = {
      {"render state 0", d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(0), 1), DDERR_INVALIDPARAMS},
      {"render state 256", d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(256), 1), DDERR_INVALIDPARAMS},
      {"cull mode 4", d->SetRenderState(D3DRENDERSTATE_CULLMODE, 4), DDERR_INVALIDPARAMS},
      {"z function 9", d->SetRenderState(D3DRENDERSTATE_ZFUNC, 9), DDERR_INVALIDPARAMS},
      {"get without a place", d->GetRenderState(D3DRENDERSTATE_ZFUNC, nullptr), DDERR_INVALIDPARAMS},
      {"texture transform", d->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(16), &m), DDERR_INVALIDPARAMS},
      {"null matrix", d->SetTransform(D3DTRANSFORMSTATE_WORLD, nullptr), DDERR_INVALIDPARAMS},
      {"null material", d->SetMaterial(nullptr), DDERR_INVALIDPARAMS},
      {"viewport past the target", d->SetViewport(&outside), DDERR_INVALIDPARAMS},
      {"empty viewport", d->SetViewport(&empty), DDERR_INVALIDPARAMS},
      {"depth range past 1", d->SetViewport(&depthRange), DDERR_INVALIDPARAMS},
      {"viewport inside", d->SetViewport(&inside), D3D_OK},
      {"light type 9", d->SetLight(0, &bad), DDERR_INVALIDPARAMS},
      {"point light without attenuation", d->SetLight(0, &noAttenuation), DDERR_INVALIDPARAMS},
      {"spot with theta above phi", d->SetLight(0, &inverted), DDERR_INVALIDPARAMS},
      {"null light", d->SetLight(0, nullptr), DDERR_INVALIDPARAMS},
      {"light index 4096", d->LightEnable(4096, TRUE), DDERR_INVALIDPARAMS},
      {"texture stage 8", d->SetTexture(8, nullptr), DDERR_INVALIDPARAMS},
      {"stage state 0", d->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(0), 1), DDERR_INVALIDPARAMS},
      {"stage state stage 8", d->GetTextureStageState(8, D3DTSS_COLOROP, &value), DDERR_INVALIDPARAMS},
      {"clear z without a z-buffer", d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_ZBUFFER_NOTPRESENT},
      {"clear nothing", d->Clear(0, nullptr, 0, 0, 1.0f, 0), DDERR_INVALIDPARAMS},
      {"clear rectangles missing", d->Clear(2, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), DDERR_INVALIDPARAMS},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  D3DVIEWPORT7 now;
  d->GetViewport(&now);
  EXPECT_EQ(now.dwX, 4u);  // only the good viewport took effect
  EXPECT_EQ(now.dvMaxZ, 0.75f);
}

TEST_P(DeviceErrors, NoMoreThanEightLightsAtOnce) {
  TestDevice t(Kind(), 8, 8, FormatX8R8G8B8(), nullptr);
  // The indices are 0, 3, 6 up to 21. The gaps show that the limit counts enabled lights and has
  // nothing to do with how high an index is.
  for (DWORD i = 0; i < 8; ++i) EXPECT_EQ(t.device->LightEnable(i * 3, TRUE), D3D_OK);
  EXPECT_EQ(t.device->LightEnable(100, TRUE), D3DERR_LIGHT_SET_FAILED);
  // Switching one light off frees a place, so light 100, refused just before, is accepted now.
  EXPECT_EQ(t.device->LightEnable(3, FALSE), D3D_OK);
  EXPECT_EQ(t.device->LightEnable(100, TRUE), D3D_OK);
}

TEST_P(DeviceErrors, LostTargetStopsScenesAndClears) {
  TestDevice t(Kind(), 8, 8, FormatX8R8G8B8(), nullptr);
  t.target->SetLost(true);
  EXPECT_EQ(t.device->BeginScene(), DDERR_SURFACELOST);
  EXPECT_EQ(t.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), DDERR_SURFACELOST);
  t.target->Restore();
  EXPECT_EQ(t.device->BeginScene(), D3D_OK);
  // Lost while the scene is open: what was drawn is dropped and EndScene says why.
  D3DVERTEX v[3] = {Vertex(-1, 1, 0.5f), Vertex(1, 1, 0.5f), Vertex(-1, -1, 0.5f)};
  WORD i[3] = {0, 1, 2};
  EXPECT_EQ(t.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, v, 3, i, 3, 0), D3D_OK);
  t.target->SetLost(true);
  // The failing EndScene still closes the scene. Otherwise the BeginScene after the restore would
  // answer D3DERR_SCENE_IN_SCENE.
  EXPECT_EQ(t.device->EndScene(), DDERR_SURFACELOST);
  t.target->Restore();
  EXPECT_EQ(t.device->BeginScene(), D3D_OK);
  EXPECT_EQ(t.device->EndScene(), D3D_OK);
}

// [SECTION] Clear
TEST_P(DeviceClear, RectanglesAreCutToTheViewportAndColoursConverted) {
  struct Case {
    const char* what;
    const DDPIXELFORMAT* format;
    D3DCOLOR colour;
    DWORD expected;
  };
  // Each channel keeps its top bits. For 565, FF gives 31, 80 gives 32 and 40 gives 8, so F800 +
  // 0400 + 0008 is FC08. For 555 green has only 5 bits and gives 16, so 7C00 + 0200 + 0008 is
  // 7E08.
  const Case cases[] = {
      {"32 bits", &FormatX8R8G8B8(), 0x80FF8040u, 0x00FF8040u},  // X bits stay 0
      {"A8R8G8B8", &TextureFormats[5], 0x80FF8040u, 0x80FF8040u},
      {"565", &FormatR5G6B5(), 0x00FF8040u, 0xFC08u},
      {"555", &FormatX1R5G5B5(), 0x00FF8040u, 0x7E08u},
  };
  for (const Case& c : cases) {
    TestDevice t(Kind(), 16, 16, *c.format, nullptr);
    ASSERT_TRUE(t.device) << c.what;
    // Has to come before SetViewport: clears are cut to the viewport, and only the default one
    // covers the whole target. It gives the pixels outside the rectangle the known value 0.
    ASSERT_EQ(t.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    D3DVIEWPORT7 viewport = {2, 2, 10, 10, 0.0f, 1.0f};
    t.device->SetViewport(&viewport);
    D3DRECT rect = {8, 0, 16, 4};  // reaches out of the viewport: only x 8..11, y 2..3 are cleared
    ASSERT_EQ(t.device->Clear(1, &rect, D3DCLEAR_TARGET, c.colour, 1.0f, 0), D3D_OK);
    for (DWORD y = 0; y < 16; ++y)
      for (DWORD x = 0; x < 16; ++x) {
        const bool inside = x >= 8 && x < 12 && y >= 2 && y < 4;
        EXPECT_EQ(t.target->Pixel(x, y), inside ? c.expected : 0u) << c.what << " at " << x << "," << y;
      }
  }
}

TEST_P(DeviceClear, DepthValuesPerFormat) {
  struct Case {
    int format;
    float z;
    DWORD expected;
  };
  // Depth is scaled to the largest value of the format and rounded. For 16 bits, 0.5 x 65535 is
  // 32767.5 and becomes 0x8000. For 24 bits, 0.25 x 16777215 is 4194303.75 and becomes 0x400000,
  // stored 8 bits higher as 0x40000000.
  const Case cases[] = {
      {0, 1.0f, 0xFFFF}, {0, 0.5f, 0x8000}, {0, 0.0f, 0},
      {1, 1.0f, 0xFFFFFF00u}, {1, 0.25f, 0x40000000u},
      {2, 1.0f, 0xFFFFFFFFu}, {2, 0.5f, 0x80000000u},  // the HAL offers no 32-bit depth
  };
  for (const Case& c : cases) {
    // With this format the HAL refuses to create the device at all, so there would be nothing to
    // clear.
    if (IsHal() && c.format == 2) continue;
    TestDevice t(Kind(), 4, 4, FormatX8R8G8B8(), &ZBufferFormats[c.format]);
    ASSERT_EQ(t.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, c.z, 0), D3D_OK);
    EXPECT_EQ(t.zBuffer->Pixel(1, 2), c.expected) << "format " << c.format << " z " << c.z;
  }
}

}  // namespace

// [SECTION] The HAL when OpenGL fails
namespace {

// The corners reach from -1 to 1, so with the default identity transforms the quad fills the
// viewport. Its depth of 0.5 passes the default depth test after a clear to 1.
const D3DVERTEX WholeView[4] = {Vertex(-1, 1, 0.5f, 0, 0), Vertex(1, 1, 0.5f, 1, 0), Vertex(-1, -1, 0.5f, 0, 1),
                                Vertex(1, -1, 0.5f, 1, 1)};
// Both triangles run clockwise on the screen. The default cull mode drops counter-clockwise ones,
// so reversing either would leave half the view undrawn.
const WORD WholeViewIndices[6] = {0, 1, 2, 1, 3, 2};

// Needs an open scene, like any draw. The casts are there because the interface takes non-const
// pointers; the arrays are constant objects, so they may be read but never written through them.
HRESULT DrawWholeView(IDirect3DDevice7* d) {
  return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, const_cast<D3DVERTEX*>(WholeView), 4,
                                 const_cast<WORD*>(WholeViewIndices), 6, 0);
}

TEST(HalFailures, NoRoomForAFramebufferKeepsTheOldTarget) {
  TestDevice t(DeviceKind::Hal, 8, 8, FormatX8R8G8B8(), nullptr);
  ASSERT_TRUE(t.device);
  auto* other = new MemorySurface(8, 8, FormatX8R8G8B8(), TargetCaps);
  FailNextHalAllocation();
  EXPECT_EQ(t.device->SetRenderTarget(other, 0), DDERR_OUTOFVIDEOMEMORY);
  // The refused surface holds only the test's reference, and the checks after it show that the
  // device kept its old target instead of being left with none.
  EXPECT_EQ(other->References(), 1u);
  IDirectDrawSurface7* current = nullptr;
  ASSERT_EQ(t.device->GetRenderTarget(&current), D3D_OK);
  EXPECT_EQ(current, t.target);
  current->Release();
  ASSERT_EQ(t.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00123456, 1.0f, 0), D3D_OK);
  EXPECT_EQ(t.target->Pixel(7, 7), 0x00123456u);  // the old framebuffer still draws
  other->Release();

  FailNextHalAllocation();
  auto* target = new MemorySurface(8, 8, FormatX8R8G8B8(), TargetCaps);
  // Starts as a non-null value that is never dereferenced. With a null start, the check below
  // could not tell whether the failed creation had cleared the pointer.
  IDirect3DDevice7* device = reinterpret_cast<IDirect3DDevice7*>(0x1);
  EXPECT_EQ(t.direct3D->CreateDevice(IID_IDirect3DHALDevice, target, &device), DDERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(target->References(), 1u);
  target->Release();
}

TEST(HalFailures, NoRoomForATextureFailsThatDrawOnly) {
  TestDevice t(DeviceKind::Hal, 8, 8, FormatX8R8G8B8(), nullptr);
  ASSERT_TRUE(t.device);
  auto* texture = new MemorySurface(1, 1, FormatX8R8G8B8(), DDSCAPS_TEXTURE);
  reinterpret_cast<DWORD*>(texture->Row(0))[0] = 0x0000FF00;
  t.device->SetTexture(0, texture);
  // With lighting off and no colour in the vertices, the diffuse colour is white, so the default
  // modulate passes the texture's green through unchanged.
  t.device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  ASSERT_EQ(t.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(t.device->BeginScene(), D3D_OK);
  FailNextHalAllocation();
  // The failure is reported by the draw that needed the texture and leaves the scene open, so the
  // next draw runs in the same scene.
  EXPECT_EQ(DrawWholeView(t.device), DDERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(DrawWholeView(t.device), D3D_OK);  // the upload is tried again
  EXPECT_EQ(t.device->EndScene(), D3D_OK);
  // Green shows that the second draw really used the texture, as the clear had left red. The mask
  // ignores the unused top byte.
  EXPECT_EQ(t.target->Pixel(3, 3) & 0xFFFFFF, 0x00FF00u);
  t.device->SetTexture(0, nullptr);
  texture->Release();
}

TEST(HalFailures, AResetContextLosesTheDrawingUntilTheTargetIsRestored) {
  TestDevice t(DeviceKind::Hal, 8, 8, FormatX8R8G8B8(), &ZBufferFormats[0]);
  ASSERT_TRUE(t.device);
  D3DMATERIAL7 red = {};
  // No light is enabled and the ambient state is 0, so emission is the only source of colour and
  // the quad comes out plain red.
  red.emissive.r = 1.0f;
  t.device->SetMaterial(&red);
  ASSERT_EQ(t.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000FF, 1.0f, 0), D3D_OK);
  ASSERT_EQ(t.device->BeginScene(), D3D_OK);
  ASSERT_EQ(DrawWholeView(t.device), D3D_OK);
  ResetHalContextForTests();
  EXPECT_EQ(DrawWholeView(t.device), DDERR_SURFACELOST);
  // The scene still ends normally. The loss has been reported by the draw before it and is
  // reported again by the next BeginScene.
  EXPECT_EQ(t.device->EndScene(), D3D_OK);
  EXPECT_EQ(t.device->BeginScene(), DDERR_SURFACELOST);
  // Clearing does not bring the target back either: every scene and clear keeps failing until
  // Restore is called on the surface.
  EXPECT_EQ(t.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), DDERR_SURFACELOST);
  EXPECT_EQ(t.device->BeginScene(), DDERR_SURFACELOST) << "not restored yet";
  // Neither the blue of the clear nor the red of the quad reached the surface memory.
  EXPECT_EQ(t.target->Pixel(0, 0), 0xCDCDCDCDu) << "what was drawn went with the context";

  ASSERT_EQ(t.target->Restore(), DD_OK);
  // Restoring does not bring the picture back, so colour and depth are both cleared again before
  // drawing.
  ASSERT_EQ(t.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x000000FF, 1.0f, 0), D3D_OK);
  ASSERT_EQ(t.device->BeginScene(), D3D_OK);
  // The material is not set again after the reset. A red pixel below therefore means that the
  // device kept it and used it in the new context.
  ASSERT_EQ(DrawWholeView(t.device), D3D_OK);
  ASSERT_EQ(t.device->EndScene(), D3D_OK);
  EXPECT_EQ(t.target->Pixel(4, 4), 0x00FF0000u) << "the state outlived the reset; the objects were made again";
}

}  // namespace
