// surface_test.cpp: CreateSurface's checks, every format's description, the
// primary and its flip chain, attachments, Lock/Unlock and the busy hook, and
// the video-memory budget.
#include "ddraw/surface_test_hooks.h"
#include "ddraw_test_support.h"

namespace {

using SurfaceTest = DirectDrawTest;

// Drives DirectDraw 7 surfaces through the COM calls a program makes and checks the HRESULTs, the
// descriptions read back and the reference counts left by Release. The fixture supplies dd_ and
// helpers that describe, create and inspect surfaces; where many descriptions or formats take the
// same path, a table of cases feeds one loop. What a caller sees through Lock and GetSurfaceDesc
// is compared with a second view from PixelAt and MemoryOf. Order counts: the cooperative level
// comes before a primary or a mode change, and a Lock needs its Unlock before the next one. The
// budget test has a fixture of its own with a small video memory.
TEST_F(SurfaceTest, CreateSurfaceRefusesBadDescriptions) {
  const DDPIXELFORMAT z16 = PixelFormatOf(PixelFormatId::Z16);
  const DDPIXELFORMAT rgb565 = PixelFormatOf(PixelFormatId::R5G6B5);
  // Keeps the masks and bit count of 565, so the FourCC flag alone has to get it refused.
  DDPIXELFORMAT fourCC = rgb565;
  fourCC.dwFlags = DDPF_FOURCC;
  fourCC.dwFourCC = 0x31545844;
  // Red and blue trade places: the same 16 bits are covered, but in an order that is not offered.
  DDPIXELFORMAT oddMasks = rgb565;
  oddMasks.dwRBitMask = 0x001F;
  oddMasks.dwBBitMask = 0xF800;
  DDPIXELFORMAT z24In24 = z16;
  z24In24.dwZBufferBitDepth = 24;  // mask still 0xFFFF
  DDPIXELFORMAT z24Low = z16;      // 24 depth bits in 32, at the bottom or the top: both offered
  z24Low.dwZBufferBitDepth = 32;
  z24Low.dwZBitMask = 0xFFFFFF;
  DDPIXELFORMAT z24High = z24Low;
  z24High.dwZBitMask = 0xFFFFFF00;
  // 0xFFFF00FF also has 24 bits set, like the two accepted masks, so counting bits is not enough:
  // they have to be contiguous.
  DDPIXELFORMAT z32Gappy = z24Low;
  z32Gappy.dwZBitMask = 0xFFFF00FF;
  // A wrong size inside the pixel format is reported as a bad format, whereas a wrong dwSize of
  // the description itself, tried further down, is a bad parameter.
  DDPIXELFORMAT shortSize = rgb565;
  shortSize.dwSize = 0;
  constexpr DWORD kSize = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  struct Case {
    const char* what;
    DDSURFACEDESC2 d;
    HRESULT expected;
  } cases[] = {
      {"no width", Describe(DDSD_CAPS | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, 4, 4), DDERR_INVALIDPARAMS},
      {"zero height", Describe(kSize, DDSCAPS_OFFSCREENPLAIN, 4, 0), DDERR_INVALIDPARAMS},
      {"too wide", Describe(kSize, DDSCAPS_OFFSCREENPLAIN, 16385, 4), DDERR_INVALIDPARAMS},
      {"texture and z", Describe(kSize, DDSCAPS_TEXTURE | DDSCAPS_ZBUFFER, 4, 4, &z16), DDERR_INVALIDCAPS},
      {"both memories", Describe(kSize, DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY, 4, 4), DDERR_INVALIDCAPS},
      {"asks for back buffer", Describe(kSize, DDSCAPS_BACKBUFFER, 4, 4), DDERR_INVALIDCAPS},
      {"complex alone", Describe(kSize, DDSCAPS_COMPLEX | DDSCAPS_TEXTURE, 4, 4), DDERR_INVALIDCAPS},
      {"managed in system memory", Describe(kSize, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, 4, 4), DDERR_INVALIDCAPS},
      {"mipmaps", Describe(kSize, DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX, 4, 4), DDERR_UNSUPPORTED},
      {"z without format", Describe(kSize, DDSCAPS_ZBUFFER, 4, 4), DDERR_INVALIDPARAMS},
      {"z format on colour", Describe(kSize, DDSCAPS_OFFSCREENPLAIN, 4, 4, &z16), DDERR_INVALIDPIXELFORMAT},
      {"colour format on z", Describe(kSize, DDSCAPS_ZBUFFER, 4, 4, &rgb565), DDERR_INVALIDPIXELFORMAT},
      {"FourCC", Describe(kSize, DDSCAPS_TEXTURE, 4, 4, &fourCC), DDERR_INVALIDPIXELFORMAT},
      {"swapped masks", Describe(kSize, DDSCAPS_TEXTURE, 4, 4, &oddMasks), DDERR_INVALIDPIXELFORMAT},
      {"24-bit z, 16-bit mask", Describe(kSize, DDSCAPS_ZBUFFER, 4, 4, &z24In24), DDERR_INVALIDPIXELFORMAT},
      {"24 in 32, low", Describe(kSize, DDSCAPS_ZBUFFER, 4, 4, &z24Low), DD_OK},
      {"24 in 32, high", Describe(kSize, DDSCAPS_ZBUFFER, 4, 4, &z24High), DD_OK},
      {"32-bit z, odd mask", Describe(kSize, DDSCAPS_ZBUFFER, 4, 4, &z32Gappy), DDERR_INVALIDPIXELFORMAT},
      {"format dwSize 0", Describe(kSize, DDSCAPS_TEXTURE, 4, 4, &shortSize), DDERR_INVALIDPIXELFORMAT},
      {"primary with size", Describe(kSize, DDSCAPS_PRIMARYSURFACE, 4, 4), DDERR_INVALIDPARAMS},
      {"chain while normal",
       Describe(DDSD_CAPS | DDSD_BACKBUFFERCOUNT, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX),
       DDERR_NOEXCLUSIVEMODE},
      {"own memory", Describe(kSize | DDSD_LPSURFACE, DDSCAPS_OFFSCREENPLAIN, 4, 4), DDERR_UNSUPPORTED},
      {"unknown flag", Describe(kSize | DDSD_REFRESHRATE, DDSCAPS_OFFSCREENPLAIN, 4, 4), DDERR_INVALIDPARAMS},
  };
  // Finds a row by its name, so that fields Describe takes no argument for can be set afterwards
  // without depending on the table's order. An unknown name fails the test and yields the first
  // row, since a reference has to be returned.
  auto row = [&cases](const char* what) -> Case& {
    for (Case& c : cases)
      if (std::strcmp(c.what, what) == 0) return c;
    ADD_FAILURE() << what;
    return cases[0];
  };
  // Without this flag the row would be a plain system-memory texture, which is allowed.
  row("managed in system memory").d.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  // One back buffer makes the chain itself valid, which leaves the normal cooperative level as the
  // reason for refusal.
  row("chain while normal").d.dwBackBufferCount = 1;
  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL), DD_OK);
  for (Case& c : cases) {
    // Starts as a non-null dummy, so that finding null after a failure proves CreateSurface
    // cleared it. It must not be dereferenced.
    IDirectDrawSurface7* s = reinterpret_cast<IDirectDrawSurface7*>(1);
    EXPECT_EQ(dd_->CreateSurface(&c.d, &s, nullptr), c.expected) << c.what;
    if (c.expected != DD_OK) {
      EXPECT_EQ(s, nullptr) << c.what;
    } else if (s) {
      // Null here means that creation failed against expectation, which has been reported above.
      s->Release();
    }
  }
  // A valid description to start from; each call below then has a single fault.
  DDSURFACEDESC2 d = DescribeOf(PixelFormatId::R5G6B5, 4, 4);
  IDirectDrawSurface7* s = nullptr;
  d.dwSize = sizeof d - 4;
  EXPECT_EQ(dd_->CreateSurface(&d, &s, nullptr), DDERR_INVALIDPARAMS) << "dwSize";
  d.dwSize = sizeof d;
  EXPECT_EQ(dd_->CreateSurface(&d, nullptr, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dd_->CreateSurface(&d, &s, reinterpret_cast<IUnknown*>(dd_)), CLASS_E_NOAGGREGATION);
}

TEST_F(SurfaceTest, EveryFormatDescribesItselfAndKeepsItsMemoryLayout) {
  struct Case {
    PixelFormatId id;
    DWORD caps;
    // DDPIXELFORMAT overlays the depth fields on the colour ones: dwZBufferBitDepth shares storage
    // with dwRGBBitCount and dwZBitMask with dwGBitMask. That lets one set of checks serve both
    // kinds.
    DWORD bits, r, g, b, a;  // for z: bits = depth, g = z mask
    DWORD bytesPerPixel;
  } cases[] = {
      {PixelFormatId::R5G6B5, DDSCAPS_TEXTURE, 16, 0xF800, 0x07E0, 0x001F, 0, 2},
      {PixelFormatId::X1R5G5B5, DDSCAPS_TEXTURE, 16, 0x7C00, 0x03E0, 0x001F, 0, 2},
      {PixelFormatId::A1R5G5B5, DDSCAPS_TEXTURE, 16, 0x7C00, 0x03E0, 0x001F, 0x8000, 2},
      {PixelFormatId::A4R4G4B4, DDSCAPS_TEXTURE, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, 2},
      {PixelFormatId::X8R8G8B8, DDSCAPS_OFFSCREENPLAIN, 32, 0xFF0000, 0xFF00, 0xFF, 0, 4},
      {PixelFormatId::A8R8G8B8, DDSCAPS_TEXTURE, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 4},
      {PixelFormatId::Palette8, DDSCAPS_TEXTURE, 8, 0, 0, 0, 0, 1},
      {PixelFormatId::Z16, DDSCAPS_ZBUFFER, 16, 0, 0xFFFF, 0, 0, 2},
      {PixelFormatId::Z24, DDSCAPS_ZBUFFER, 24, 0, 0xFFFFFF, 0, 0, 4},
      {PixelFormatId::Z32, DDSCAPS_ZBUFFER, 32, 0, 0xFFFFFFFF, 0, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << int(c.id));
    // An odd width forces padding in the narrow formats: 13 pixels take 13 bytes at 8 bits and 26
    // at 16, neither a multiple of 4.
    IDirectDrawSurface7* s = Create(DescribeOf(c.id, 13, 5, c.caps | DDSCAPS_SYSTEMMEMORY));
    ASSERT_NE(s, nullptr);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(s->GetSurfaceDesc(&d), DD_OK);
    const DWORD wanted = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    // Further flags may be set; only these are required.
    EXPECT_EQ(d.dwFlags & wanted, wanted);
    EXPECT_EQ(d.dwWidth, 13u);
    EXPECT_EQ(d.dwHeight, 5u);
    EXPECT_GE(d.lPitch, LONG(13 * c.bytesPerPixel));
    EXPECT_EQ(d.lPitch % 4, 0);
    // An exact match, so caps that were not asked for would fail here.
    EXPECT_EQ(d.ddsCaps.dwCaps, c.caps | DDSCAPS_SYSTEMMEMORY);
    const DDPIXELFORMAT& f = d.ddpfPixelFormat;
    EXPECT_EQ(f.dwSize, sizeof(DDPIXELFORMAT));
    EXPECT_EQ(f.dwRGBBitCount, c.bits);
    EXPECT_EQ(f.dwRBitMask, c.r);
    EXPECT_EQ(f.dwGBitMask, c.g);
    EXPECT_EQ(f.dwBBitMask, c.b);
    EXPECT_EQ(f.dwRGBAlphaBitMask, c.a);
    EXPECT_EQ((f.dwFlags & DDPF_ALPHAPIXELS) != 0, c.a != 0);
    EXPECT_EQ(LayoutOfSurfaceFormat(f).bytesPerPixel, c.bytesPerPixel);
    // The same bytes are what the software device sees.
    SurfaceMemory m = MemoryOf(s);
    EXPECT_EQ(m.pitch, d.lPitch);
    // Compares the whole structure byte by byte, so fields not checked above have to agree as
    // well.
    EXPECT_EQ(std::memcmp(&m.format, &f, sizeof f), 0);
    EXPECT_FALSE(m.lost);
    EXPECT_EQ(s->Release(), 0u);
  }
}

TEST_F(SurfaceTest, LockRoundTripsPixelsOfEveryWidth) {
  struct Case {
    PixelFormatId id;
    DWORD value;
  } cases[] = {{PixelFormatId::R5G6B5, 0x8218},       {PixelFormatId::A4R4G4B4, 0xF84C},
               {PixelFormatId::A8R8G8B8, 0x80FF4020}, {PixelFormatId::Palette8, 0xA5},
               {PixelFormatId::Z24, 0xABCDEF},        {PixelFormatId::Z16, 0xFFFE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.id));
    // Relies on the depth formats coming after the colour formats in PixelFormatId.
    const DWORD caps = c.id >= PixelFormatId::Z16 ? DDSCAPS_ZBUFFER : DDSCAPS_TEXTURE;
    IDirectDrawSurface7* s = Create(DescribeOf(c.id, 7, 6, caps | DDSCAPS_SYSTEMMEMORY));
    ASSERT_NE(s, nullptr);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    // Right and bottom are exclusive: this is 3 x 3 pixels, and bottom = 6 just reaches the
    // surface's height.
    RECT part{2, 3, 5, 6};
    ASSERT_EQ(s->Lock(&part, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_NE(d.dwFlags & DDSD_LPSURFACE, 0u);
    const int bytes = LayoutOfSurfaceFormat(d.ddpfPixelFormat).bytesPerPixel;
    // lpSurface points at the locked rectangle's corner, (2, 3), while lPitch is still that of the
    // whole surface. One row down and one pixel right therefore gives (3, 4).
    BYTE* second = static_cast<BYTE*>(d.lpSurface) + d.lPitch + bytes;  // (3, 4) of the surface
    // Copies the low bytes of the DWORD, which come first in little-endian memory.
    std::memcpy(second, &c.value, bytes);
    ASSERT_EQ(s->Unlock(&part), DD_OK);
    EXPECT_EQ(PixelAt(s, 3, 4), c.value);
    EXPECT_EQ(PixelAt(s, 2, 3), 0u) << "new surfaces are cleared";
    // With no rectangle the pointer is the surface's own corner, so the same pixel is now at 4
    // rows and 3 pixels.
    ASSERT_EQ(s->Lock(nullptr, &d, 0, nullptr), DD_OK);
    // Zeroed first, because a narrow format fills only the low bytes before the comparison.
    DWORD back = 0;
    std::memcpy(&back, static_cast<BYTE*>(d.lpSurface) + 4 * d.lPitch + 3 * bytes, bytes);
    EXPECT_EQ(back, c.value);
    ASSERT_EQ(s->Unlock(nullptr), DD_OK);
    EXPECT_EQ(s->Release(), 0u);
  }
}

TEST_F(SurfaceTest, LockAndUnlockErrors) {
  IDirectDrawSurface7* s = Create(DescribeOf(PixelFormatId::X8R8G8B8, 8, 8));
  DDSURFACEDESC2 d{};
  EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DDERR_INVALIDPARAMS) << "dwSize not set";
  EXPECT_EQ(s->Lock(nullptr, nullptr, 0, nullptr), DDERR_INVALIDPARAMS);
  d.dwSize = sizeof d;
  EXPECT_EQ(s->Lock(nullptr, &d, 0, reinterpret_cast<HANDLE>(1)), DDERR_INVALIDPARAMS) << "event";
  // The first reaches column 9 of a surface 8 wide; the second has no width.
  RECT outside{4, 4, 9, 8}, empty{3, 3, 3, 5};
  EXPECT_EQ(s->Lock(&outside, &d, 0, nullptr), DDERR_INVALIDRECT);
  EXPECT_EQ(s->Lock(&empty, &d, 0, nullptr), DDERR_INVALIDRECT);
  // Also shows that none of the refused Locks above left the surface locked.
  EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
  RECT part{1, 1, 3, 3}, other{0, 0, 2, 2};
  ASSERT_EQ(s->Lock(&part, &d, 0, nullptr), DD_OK);
  // While one rectangle is locked, a second Lock and a fill are both turned away.
  EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(Fill(s, 0), DDERR_SURFACEBUSY);
  // Unlock has to name the rectangle that was locked. A mismatch leaves the lock in place, which
  // is why the next call still succeeds.
  EXPECT_EQ(s->Unlock(&other), DDERR_INVALIDRECT);
  EXPECT_EQ(s->Unlock(&part), DD_OK);
  EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
  EXPECT_EQ(s->Release(), 0u);
}

TEST_F(SurfaceTest, BusySurfaceRefusesUntilIdleOrWaitedFor) {
  IDirectDrawSurface7* s = Create(DescribeOf(PixelFormatId::R5G6B5, 4, 4));
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  // The hook's number is how many calls get refused: with 2, two Locks return
  // DDERR_WASSTILLDRAWING and the third succeeds.
  ASSERT_EQ(SetSurfaceBusy(s, 2), DD_OK);
  int tries = 0;
  HRESULT r;
  while ((r = s->Lock(nullptr, &d, 0, nullptr)) == DDERR_WASSTILLDRAWING) ++tries;  // the texture manager's loop
  EXPECT_EQ(r, DD_OK);
  EXPECT_EQ(tries, 2);
  ASSERT_EQ(s->Unlock(nullptr), DD_OK);

  ASSERT_EQ(SetSurfaceBusy(s, 5), DD_OK);
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  // Without a wait flag Blt reports the busy surface just as Lock does.
  EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK) << "waiting lasts until idle";
  ASSERT_EQ(s->Unlock(nullptr), DD_OK);
  // Succeeds without DDBLT_WAIT, so the waiting Lock has used up the whole busy count.
  EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  EXPECT_EQ(SetSurfaceBusy(nullptr, 1), DDERR_INVALIDPARAMS);
  EXPECT_EQ(s->Release(), 0u);
}

TEST_F(SurfaceTest, PrimaryFollowsTheModeAndItsChainHasOneBackBuffer) {
  IDirectDrawSurface7 *front = nullptr, *back = nullptr;
  OpenFullScreen(800, 600, 16, &front, &back);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  ASSERT_EQ(front->GetSurfaceDesc(&d), DD_OK);
  EXPECT_EQ(d.dwWidth, 800u);
  EXPECT_EQ(d.dwHeight, 600u);
  EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 16u);
  EXPECT_EQ(d.dwBackBufferCount, 1u);
  const DWORD frontCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX |
                          DDSCAPS_VISIBLE | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
  EXPECT_EQ(d.ddsCaps.dwCaps & frontCaps, frontCaps);
  ASSERT_EQ(back->GetSurfaceDesc(&d), DD_OK);
  // Both bits are masked but only one is expected: the back buffer must not call itself a primary.
  EXPECT_EQ(d.ddsCaps.dwCaps & (DDSCAPS_BACKBUFFER | DDSCAPS_PRIMARYSURFACE), DDSCAPS_BACKBUFFER);
  EXPECT_EQ(d.ddsCaps.dwCaps & DDSCAPS_3DDEVICE, DDSCAPS_3DDEVICE);

  DDSCAPS2 flipCaps{DDSCAPS_FLIP, 0, 0, 0}, textureCaps{DDSCAPS_TEXTURE, 0, 0, 0};
  IDirectDrawSurface7* found = nullptr;
  // Asked from the back buffer, the FLIP caps lead round to the front.
  ASSERT_EQ(back->GetAttachedSurface(&flipCaps, &found), DD_OK);
  EXPECT_EQ(found, front) << "the chain closes on itself";
  // GetAttachedSurface hands out a reference of its own, which the caller has to give back.
  found->Release();
  EXPECT_EQ(front->GetAttachedSurface(&textureCaps, &found), DDERR_NOTFOUND);
  // The pointer still held the front buffer before the call, so null shows that a failed search
  // clears it.
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(front->GetAttachedSurface(nullptr, &found), DDERR_INVALIDPARAMS);

  // The display is already exclusive here, so the cooperative level is no reason to refuse, and
  // the codes have to come from the back-buffer count: 2 is more than is offered, and 0
  // contradicts a flipping chain.
  DDSURFACEDESC2 two =
      Describe(DDSD_CAPS | DDSD_BACKBUFFERCOUNT, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX);
  IDirectDrawSurface7* extra = nullptr;
  two.dwBackBufferCount = 2;
  EXPECT_EQ(dd_->CreateSurface(&two, &extra, nullptr), DDERR_UNSUPPORTED);
  two.dwBackBufferCount = 0;
  EXPECT_EQ(dd_->CreateSurface(&two, &extra, nullptr), DDERR_INVALIDPARAMS);
  back->Release();
  front->Release();
}

TEST_F(SurfaceTest, OffscreenSurfacesDefaultToTheDisplayFormat) {
  // SetDisplayMode below is called with exclusive full-screen access in place.
  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  for (DWORD depth : {16u, 32u}) {
    ASSERT_EQ(dd_->SetDisplayMode(640, 480, depth, 0, 0), DD_OK);
    // No pixel format is given, so the depth found afterwards can only come from the current mode.
    IDirectDrawSurface7* s = Create(Describe(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, 3, 3));
    EXPECT_EQ(MemoryOf(s).format.dwRGBBitCount, depth);
    s->Release();
  }
}

TEST_F(SurfaceTest, OnlyAMatchingZBufferAttaches) {
  IDirectDrawSurface7* target =
      Create(DescribeOf(PixelFormatId::X8R8G8B8, 16, 8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE));
  IDirectDrawSurface7* z = Create(DescribeOf(PixelFormatId::Z24, 16, 8, DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY));
  // Differs from the target in width, 8 against 16.
  IDirectDrawSurface7* smallZ = Create(DescribeOf(PixelFormatId::Z16, 8, 8, DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY));
  IDirectDrawSurface7* colour = Create(DescribeOf(PixelFormatId::X8R8G8B8, 16, 8));
  EXPECT_EQ(GetAttachedZBuffer(target), nullptr);
  // Has the target's size but is no z-buffer. The next line has a z-buffer of the wrong size, so
  // the two conditions are tested apart.
  EXPECT_EQ(target->AddAttachedSurface(colour), DDERR_CANNOTATTACHSURFACE);
  EXPECT_EQ(target->AddAttachedSurface(smallZ), DDERR_CANNOTATTACHSURFACE);
  EXPECT_EQ(z->AddAttachedSurface(smallZ), DDERR_CANNOTATTACHSURFACE);
  EXPECT_EQ(target->AddAttachedSurface(target), DDERR_INVALIDPARAMS);
  EXPECT_EQ(target->AddAttachedSurface(nullptr), DDERR_INVALIDPARAMS);
  ASSERT_EQ(target->AddAttachedSurface(z), DD_OK);
  EXPECT_EQ(target->AddAttachedSurface(z), DDERR_SURFACEALREADYATTACHED);
  EXPECT_EQ(GetAttachedZBuffer(target), z);
  DDSCAPS2 zCaps{DDSCAPS_ZBUFFER, 0, 0, 0};
  IDirectDrawSurface7* found = nullptr;
  ASSERT_EQ(target->GetAttachedSurface(&zCaps, &found), DD_OK);
  EXPECT_EQ(found, z);
  // Three references existed: the creator's, the attachment's and the one just handed out.
  // Releasing the last leaves 2.
  EXPECT_EQ(found->Release(), 2u);
  SurfaceMemory m = MemoryOf(z);
  EXPECT_EQ(m.pitch, 16 * 4) << "24-bit depth lives in 32-bit words";
  EXPECT_EQ(m.format.dwZBitMask, 0xFFFFFFu);
  // The creator's reference goes; the one left belongs to the attachment on target.
  EXPECT_EQ(z->Release(), 1u);
  for (IDirectDrawSurface7* s : {target, smallZ, colour}) EXPECT_EQ(s->Release(), 0u);
}

class VideoMemoryTest : public DirectDrawTest {
 protected:
  // 4 MiB of video memory on a 1024 x 768 display at 32 bits, whose primary alone takes 1024 * 768
  // * 4 = 3145728 bytes and leaves 1 MiB.
  VideoMemoryTest() : DirectDrawTest(OffscreenDisplayConfig{1024, 768, 32, 4 * 1024 * 1024}) {}
};

TEST_F(VideoMemoryTest, VideoMemoryRunsOutWhereSystemMemoryDoesNot) {
  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL), DD_OK);
  IDirectDrawSurface7* primary = Create(Describe(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE));  // 3 MiB of the 4
  ASSERT_NE(primary, nullptr);
  // As large as the primary and, with no format given, in the display's 32 bits: 3 MiB more, which
  // the remaining 1 MiB cannot hold.
  DDSURFACEDESC2 back =
      Describe(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 1024, 768);
  IDirectDrawSurface7* s = nullptr;
  EXPECT_EQ(dd_->CreateSurface(&back, &s, nullptr), DDERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(s, nullptr);
  // The only change to the description, so the memory it is placed in decides the outcome.
  back.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
  ASSERT_EQ(dd_->CreateSurface(&back, &s, nullptr), DD_OK) << "system memory is not video memory";
  s->Release();
  EXPECT_EQ(primary->Release(), 0u);
  // Back to the request that was refused before; it fits now that the primary's 3 MiB are free.
  back.ddsCaps.dwCaps &= ~DDSCAPS_SYSTEMMEMORY;
  ASSERT_EQ(dd_->CreateSurface(&back, &s, nullptr), DD_OK) << "released surfaces give their memory back";
  s->Release();
}

TEST_F(SurfaceTest, PaletteOnlyOnPalettisedSurfaces) {
  IDirectDrawSurface7* rgb = Create(DescribeOf(PixelFormatId::R5G6B5, 4, 4));
  PALETTEENTRY entries[256] = {};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DD_OK);
  EXPECT_EQ(rgb->SetPalette(palette), DDERR_NOTPALETTIZED);
  // Taking a palette away is allowed even where none can be set.
  EXPECT_EQ(rgb->SetPalette(nullptr), DD_OK);
  EXPECT_EQ(GetSurfacePalette(rgb), nullptr);
  // A count of 0 shows that the refused SetPalette kept no reference.
  EXPECT_EQ(palette->Release(), 0u);
  EXPECT_EQ(rgb->Release(), 0u);
}

}  // namespace
