// directdraw_object_test.cpp: DirectDrawCreateEx, cooperative levels, display
// modes, QueryInterface, and reference counts across the lifetimes the render
// framework relies on (flip chain, clipper, palette, GetDDInterface).
#include "ddraw_test_support.h"

namespace {

// The two flags are valid just as a pair; the table of levels below shows each one refused alone.
constexpr DWORD kExclusive = DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE;

// A plain TEST, not the fixture, because the fixture would already have put a display in place and
// the first call needs there to be none.
TEST(DirectDrawCreateTest, RefusesBadArgumentsAndAMissingHost) {
  // A non-null junk value, so that the check for null proves the failing call cleared the output.
  IDirectDraw7* dd = reinterpret_cast<IDirectDraw7*>(1);
  EXPECT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr), DDERR_GENERIC)
      << "no host display installed";
  EXPECT_EQ(dd, nullptr);

  // Constructing the display installs it as the host, so from here on the failures come from the
  // arguments.
  OffscreenDisplay display;
  GUID driver{1, 2, 3, {4}};
  // This only has to be non-null. It points at a GUID, not a COM object, so no method may be
  // called through it.
  IUnknown* outer = reinterpret_cast<IUnknown*>(&driver);
  struct Case {
    GUID* driver;
    void** out;
    const IID* iid;
    IUnknown* outer;
    HRESULT expected;
  } cases[] = {
      {nullptr, nullptr, &IID_IDirectDraw7, nullptr, DDERR_INVALIDPARAMS},
      {nullptr, reinterpret_cast<void**>(&dd), &IID_IDirectDrawSurface7, nullptr, DDERR_INVALIDPARAMS},
      {&driver, reinterpret_cast<void**>(&dd), &IID_IDirectDraw7, nullptr, DDERR_INVALIDPARAMS},
      {nullptr, reinterpret_cast<void**>(&dd), &IID_IDirectDraw7, outer, CLASS_E_NOAGGREGATION},
  };
  for (const Case& c : cases) {
    dd = reinterpret_cast<IDirectDraw7*>(1);
    EXPECT_EQ(DirectDrawCreateEx(c.driver, c.out, *c.iid, c.outer), c.expected);
    // The first row passes no output pointer, so there is nothing to look at afterwards.
    if (c.out) {
      EXPECT_EQ(dd, nullptr);
    }
  }
}

using CooperativeLevelTest = DirectDrawTest;

TEST_F(CooperativeLevelTest, AcceptsTheTwoLevelsWithTheirOptions) {
  struct Case {
    HWND window;
    DWORD flags;
    HRESULT expected;
  } cases[] = {
      {TestWindow(), DDSCL_NORMAL, DD_OK},
      {nullptr, DDSCL_NORMAL | DDSCL_FPUSETUP, DD_OK},
      {TestWindow(), kExclusive | DDSCL_ALLOWREBOOT | DDSCL_FPUSETUP, DD_OK},
      {TestWindow(), DDSCL_NORMAL, DD_OK},  // and back
      {nullptr, kExclusive, DDERR_INVALIDPARAMS},
      {TestWindow(), DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
      {TestWindow(), DDSCL_EXCLUSIVE, DDERR_INVALIDPARAMS},
      {TestWindow(), 0, DDERR_INVALIDPARAMS},
      {TestWindow(), DDSCL_NORMAL | kExclusive, DDERR_INVALIDPARAMS},
      {TestWindow(), DDSCL_NORMAL | DDSCL_FPUSETUP | DDSCL_FPUPRESERVE, DDERR_INVALIDPARAMS},
      {TestWindow(), DDSCL_NORMAL | 0x80000000u, DDERR_INVALIDPARAMS},
  };
  // The rows run in order on one object, which takes it from normal to exclusive and back. A null
  // window is accepted for the normal level but refused for the exclusive one.
  for (const Case& c : cases) EXPECT_EQ(dd_->SetCooperativeLevel(c.window, c.flags), c.expected) << std::hex << c.flags;
}

TEST_F(CooperativeLevelTest, OneExclusiveOwnerAtATime) {
  IDirectDraw7* other = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&other), IID_IDirectDraw7, nullptr), DD_OK);
  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), kExclusive), DD_OK);
  // Exclusive mode belongs to the display, not to the object, so a second object with a window of
  // its own is refused while dd_ holds it.
  EXPECT_EQ(other->SetCooperativeLevel(TestWindow(2), kExclusive), DDERR_EXCLUSIVEMODEALREADYSET);
  EXPECT_EQ(other->SetCooperativeLevel(TestWindow(2), DDSCL_NORMAL), DD_OK);
  // The normal level was granted a line earlier, but the test still fails for as long as another
  // object is exclusive.
  EXPECT_EQ(other->TestCooperativeLevel(), DDERR_EXCLUSIVEMODEALREADYSET);
  EXPECT_EQ(dd_->TestCooperativeLevel(), DD_OK);
  // Going back to normal frees exclusive mode; other recovers without setting its level again and
  // can then take the mode itself.
  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL), DD_OK);
  EXPECT_EQ(other->TestCooperativeLevel(), DD_OK);
  EXPECT_EQ(other->SetCooperativeLevel(TestWindow(2), kExclusive), DD_OK);
  EXPECT_EQ(other->Release(), 0u);  // releasing the owner gives exclusive mode up
  EXPECT_EQ(dd_->SetCooperativeLevel(TestWindow(), kExclusive), DD_OK);
}

TEST_F(CooperativeLevelTest, TestCooperativeLevelFailsOnlyWhileTheDisplayIsTaken) {
  for (DWORD level : {DDSCL_NORMAL, kExclusive}) {
    ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), level), DD_OK);
    EXPECT_EQ(dd_->TestCooperativeLevel(), DD_OK);
    display_.TakeDisplay();
    // The code tells the caller which side it is on: a normal object hears that someone else is
    // exclusive, an exclusive one that it has lost the mode.
    EXPECT_EQ(dd_->TestCooperativeLevel(),
              level == DDSCL_NORMAL ? DDERR_EXCLUSIVEMODEALREADYSET : DDERR_NOEXCLUSIVEMODE);
    display_.GiveBackDisplay();
    EXPECT_EQ(dd_->TestCooperativeLevel(), DD_OK) << "good again before any surface is restored";
  }
  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL), DD_OK);
  display_.TakeDisplay();
  // Whoever has taken the display counts as an exclusive owner, so asking for exclusive mode fails
  // as it does against a second object.
  EXPECT_EQ(dd_->SetCooperativeLevel(TestWindow(), kExclusive), DDERR_EXCLUSIVEMODEALREADYSET);
  display_.GiveBackDisplay();
}

using DisplayModeTest = DirectDrawTest;

TEST_F(DisplayModeTest, SetDisplayModeNeedsExclusiveModeAndAnOfferedMode) {
  EXPECT_EQ(dd_->SetDisplayMode(640, 480, 16, 0, 0), DDERR_NOEXCLUSIVEMODE) << "before any level";
  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL), DD_OK);
  EXPECT_EQ(dd_->SetDisplayMode(640, 480, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), kExclusive), DD_OK);
  // The errors are kept apart: a depth that is not offered gives DDERR_UNSUPPORTEDMODE, while a
  // wrong size or refresh rate gives DDERR_INVALIDMODE. A refresh of 0 leaves the rate open; 60 is
  // accepted and 75 is not.
  struct Case {
    DWORD width, height, depth, refresh, flags;
    HRESULT expected;
  } cases[] = {
      {640, 480, 16, 0, 0, DD_OK},
      {640, 480, 32, 60, 0, DD_OK},
      {800, 600, 16, 0, 0, DD_OK},
      {1024, 768, 32, 0, 0, DD_OK},  // the desktop's own
      {640, 480, 24, 0, 0, DDERR_UNSUPPORTEDMODE},
      {640, 480, 15, 0, 0, DDERR_UNSUPPORTEDMODE},
      {641, 480, 16, 0, 0, DDERR_INVALIDMODE},
      {640, 480, 16, 75, 0, DDERR_INVALIDMODE},
      {0, 0, 16, 0, 0, DDERR_INVALIDMODE},
      {640, 480, 16, 0, 1, DDERR_INVALIDPARAMS},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dd_->SetDisplayMode(c.width, c.height, c.depth, c.refresh, c.flags), c.expected)
        << c.width << "x" << c.height << "x" << c.depth << "@" << c.refresh;
  }
  display_.TakeDisplay();
  // The same mode succeeded in the first row, so the failure comes from the display being away and
  // not from the arguments.
  EXPECT_EQ(dd_->SetDisplayMode(640, 480, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
  display_.GiveBackDisplay();
}

// Sets dwSize first, since GetDisplayMode refuses a descriptor without it. A failure is recorded
// but does not stop the test, which lets the result be used inside an expression.
DDSURFACEDESC2 ModeOf(IDirectDraw7* dd) {
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  EXPECT_EQ(dd->GetDisplayMode(&d), DD_OK);
  return d;
}

TEST_F(DisplayModeTest, ModeSetLastsUntilNormalLevelOrRelease) {
  DDSURFACEDESC2 bad{};
  EXPECT_EQ(dd_->GetDisplayMode(&bad), DDERR_INVALIDPARAMS) << "dwSize not set";
  EXPECT_EQ(dd_->GetDisplayMode(nullptr), DDERR_INVALIDPARAMS);

  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), kExclusive), DD_OK);
  ASSERT_EQ(dd_->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  DDSURFACEDESC2 m = ModeOf(dd_);
  EXPECT_EQ(m.dwWidth, 640u);
  EXPECT_EQ(m.dwHeight, 480u);
  EXPECT_EQ(m.ddpfPixelFormat.dwRGBBitCount, 16u);
  EXPECT_EQ(m.ddpfPixelFormat.dwRBitMask, 0xF800u);
  // 640 pixels of 2 bytes each make 1280 bytes a row.
  EXPECT_EQ(m.lPitch, 1280);

  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL), DD_OK);
  EXPECT_EQ(ModeOf(dd_).dwWidth, 1024u) << "the normal level brings the desktop's mode back";

  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), kExclusive), DD_OK);
  ASSERT_EQ(dd_->SetDisplayMode(800, 600, 32, 0, 0), DD_OK);
  // Restores the desktop's mode without leaving the exclusive level, which is why the next
  // SetDisplayMode works straight away.
  ASSERT_EQ(dd_->RestoreDisplayMode(), DD_OK);
  EXPECT_EQ(ModeOf(dd_).dwWidth, 1024u);
  ASSERT_EQ(dd_->SetDisplayMode(800, 600, 32, 0, 0), DD_OK);
  EXPECT_EQ(dd_->Release(), 0u);
  // The old pointer is dead after the final Release. Storing the new object in dd_ gives TearDown
  // a live one to release.
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd_), IID_IDirectDraw7, nullptr), DD_OK);
  EXPECT_EQ(ModeOf(dd_).dwWidth, 1024u) << "releasing the object brings the desktop's mode back";
}

// The desktop's depth as GetDisplayMode reports it (the framework refuses 8 bits).
class DesktopDepthTest : public DirectDrawTest, public testing::WithParamInterface<DWORD> {
 protected:
  // gtest sets the parameter before it constructs the fixture, so GetParam can already be used to
  // configure the display.
  DesktopDepthTest() : DirectDrawTest(OffscreenDisplayConfig{800, 600, GetParam(), 0}) {}
};

TEST_P(DesktopDepthTest, GetDisplayModeReportsTheDesktop) {
  // No cooperative level has been set: reading the mode does not need one, unlike changing it.
  const DDSURFACEDESC2 m = ModeOf(dd_);
  EXPECT_EQ(m.dwWidth, 800u);
  EXPECT_EQ(m.dwHeight, 600u);
  EXPECT_EQ(m.ddpfPixelFormat.dwSize, sizeof(DDPIXELFORMAT));
  EXPECT_EQ(m.ddpfPixelFormat.dwRGBBitCount, GetParam());
  EXPECT_EQ((m.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8) != 0, GetParam() == 8);
  // Red is the top five of 16 bits in R5G6B5 and the third byte in 32 bits; a palettised mode has
  // no masks.
  EXPECT_EQ(m.ddpfPixelFormat.dwRBitMask, GetParam() == 32 ? 0xFF0000u : GetParam() == 16 ? 0xF800u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, DesktopDepthTest, testing::Values(8u, 16u, 32u));

using ReferenceCountTest = DirectDrawTest;

TEST_F(ReferenceCountTest, QueryInterfaceGivesTheObjectOrNothing) {
  void* same = nullptr;
  ASSERT_EQ(dd_->QueryInterface(IID_IDirectDraw7, &same), S_OK);
  EXPECT_EQ(same, static_cast<void*>(dd_));
  // QueryInterface returned the same object with one more reference, so dropping that leaves the
  // fixture's own.
  EXPECT_EQ(dd_->Release(), 1u);
  // Starts as a non-null address so that the refusal can be seen to clear it.
  void* none = &same;
  EXPECT_EQ(dd_->QueryInterface(IID_IDirectDrawSurface7, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(dd_->QueryInterface(IID_IDirectDraw7, nullptr), E_POINTER);
}

// The framework's full-screen open and close, count by count.
TEST_F(ReferenceCountTest, FullScreenChainEndsWithACountOfZero) {
  IDirectDrawSurface7 *front = nullptr, *back = nullptr;
  OpenFullScreen(640, 480, 16, &front, &back);
  EXPECT_EQ(back->AddRef(), 2u) << "GetAttachedSurface added one, this is the framework's own";
  // Front and back buffer share one reference to the DirectDraw object; the z-buffer created next
  // adds its own, which makes three.
  EXPECT_EQ(RefCount(dd_), 2u) << "the chain holds one reference to the DirectDraw object";

  IDirectDrawSurface7* z = Create(DescribeOf(PixelFormatId::Z16, 640, 480, DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY));
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(RefCount(dd_), 3u);
  ASSERT_EQ(back->AddAttachedSurface(z), DD_OK);
  EXPECT_EQ(RefCount(z), 2u);

  void* owner = nullptr;
  ASSERT_EQ(back->GetDDInterface(&owner), DD_OK);
  EXPECT_EQ(owner, static_cast<void*>(dd_));
  // GetDDInterface raised the count to 4, so giving that reference back leaves 3: the fixture's,
  // the chain's and the z-buffer's.
  EXPECT_EQ(dd_->Release(), 2u + 1u);  // the chain and the z-buffer still hold it

  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL), DD_OK);
  EXPECT_EQ(back->Release(), 1u);
  EXPECT_EQ(z->Release(), 1u) << "the back buffer keeps its z-buffer";
  // The back buffer still has a count of 1 here, but that does not keep the chain alive. The
  // front's last Release ends the chain, and with it the hold on the z-buffer.
  EXPECT_EQ(front->Release(), 0u);
  EXPECT_EQ(dd_->Release(), 0u) << "the chain took the back buffer and its z-buffer with it";
  // The object is already gone, and TearDown must not release it again.
  dd_ = nullptr;
}

TEST_F(ReferenceCountTest, ABackBufferKeptPastItsChainIsDeadNotDangling) {
  IDirectDrawSurface7 *front = nullptr, *back = nullptr;
  OpenFullScreen(640, 480, 32, &front, &back);
  // The front reaches 0 although the test still holds the back buffer. What remains of that is a
  // shell that answers DDERR_INVALIDOBJECT and can still be released.
  EXPECT_EQ(front->Release(), 0u);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  EXPECT_EQ(back->GetSurfaceDesc(&d), DDERR_INVALIDOBJECT);
  EXPECT_EQ(Fill(back, 0), DDERR_INVALIDOBJECT);
  SurfaceMemory m{};
  // Called directly because MemoryOf expects success and would record a failure here.
  EXPECT_FALSE(GetSurfaceMemory(back, m));
  EXPECT_EQ(back->Release(), 0u);
}

TEST_F(ReferenceCountTest, WindowedPrimaryKeepsItsClipper) {
  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL), DD_OK);
  IDirectDrawSurface7* primary = Create(Describe(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE));
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd_->CreateClipper(0, &clipper, nullptr), DD_OK);
  // The fixture, the primary and the clipper hold one reference each.
  EXPECT_EQ(RefCount(dd_), 3u);
  EXPECT_EQ(clipper->SetHWnd(0, TestWindow()), DD_OK);
  EXPECT_EQ(primary->SetClipper(clipper), DD_OK);
  EXPECT_EQ(clipper->Release(), 1u) << "the primary keeps it";
  EXPECT_EQ(primary->Release(), 0u);
  EXPECT_EQ(RefCount(dd_), 1u) << "the clipper went with the primary";

  EXPECT_EQ(dd_->CreateClipper(1, &clipper, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dd_->CreateClipper(0, nullptr, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(ReferenceCountTest, TextureKeepsItsPaletteAndGetDDInterfaceAddsOne) {
  IDirectDrawSurface7* texture =
      Create(DescribeOf(PixelFormatId::Palette8, 8, 8, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY));
  PALETTEENTRY entries[256] = {};
  entries[7] = PALETTEENTRY{1, 2, 3, 0};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
  ASSERT_EQ(texture->SetPalette(palette), DD_OK);
  EXPECT_EQ(palette->Release(), 1u);
  ASSERT_NE(GetSurfacePalette(texture), nullptr);
  // The third field of entry 7 was 3, so the entries are read through the surface after the test
  // has dropped its own palette reference.
  EXPECT_EQ(GetSurfacePalette(texture)[7].peBlue, 3);

  IDirectDraw7* owner = nullptr;
  ASSERT_EQ(texture->GetDDInterface(reinterpret_cast<void**>(&owner)), DD_OK);
  EXPECT_EQ(RefCount(dd_), 4u) << "ours, the texture's, the palette's and GetDDInterface's";
  EXPECT_EQ(owner->Release(), 3u);
  // The texture held the last reference to the palette, so this frees both, and the count on dd_
  // falls from 3 to 1.
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(RefCount(dd_), 1u);
}

TEST_F(ReferenceCountTest, PaletteArgumentsAndEntries) {
  PALETTEENTRY entries[256];
  // Red rises and green falls with the index, so a value read back tells which entry it came from.
  for (int i = 0; i < 256; ++i) entries[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), 7, 0};
  IDirectDrawPalette* palette = nullptr;
  EXPECT_EQ(dd_->CreatePalette(DDPCAPS_ALLOW256, entries, &palette, nullptr), DDERR_INVALIDPARAMS) << "not 8-bit";
  EXPECT_EQ(dd_->CreatePalette(DDPCAPS_8BIT, nullptr, &palette, nullptr), DDERR_INVALIDPARAMS);
  ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DD_OK);
  PALETTEENTRY out[2] = {};
  // Two entries from 254 are 254 and 255, the last that exist; out[1] is entry 255, with red 255
  // and green 0. Starting at 255 would need an entry 256, so the whole call is refused.
  ASSERT_EQ(palette->GetEntries(0, 254, 2, out), DD_OK);
  EXPECT_EQ(out[1].peRed, 255);
  EXPECT_EQ(out[1].peGreen, 0);
  EXPECT_EQ(palette->GetEntries(0, 255, 2, out), DDERR_INVALIDPARAMS);
  EXPECT_EQ(palette->Release(), 0u);
}

}  // namespace
