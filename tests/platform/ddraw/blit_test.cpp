// blit_test.cpp: Blt's conversions, stretching, colour fill, clipping to the
// clipper's window, Flip and what the screen shows, and surface loss with
// its recovery as the frame driver goes through it.
#include "ddraw/surface_test_hooks.h"
#include "ddraw_test_support.h"

namespace {

using F = PixelFormatId;

// Fixture for blits between freely made surfaces; tests create and release their own, with no
// window or display mode involved.
class BlitTest : public DirectDrawTest {
 protected:
  // Makes a 1 x 1 system-memory surface holding the raw pixel value. Palette8 is asked for as a
  // texture, the other formats as off-screen plain surfaces. The result is null when creation
  // fails, and the caller releases it.
  IDirectDrawSurface7* OnePixel(F id, DWORD raw) {
    IDirectDrawSurface7* s = Create(DescribeOf(
        id, 1, 1,
        id == F::Palette8 ? DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY : DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY));
    if (s) SetPixelAt(s, 0, 0, raw);
    return s;
  }
};

// Each case writes one raw pixel, blits it and compares the raw bits that arrive. Narrowing
// 0xFF8040C0 to R5G6B5 gives red 0x80 >> 3 = 16, green 0x40 >> 2 = 16 and blue 0xC0 >> 3 = 24,
// which pack to 0x8218. Widening repeats the top bits below: red 10000 becomes 10000100 = 0x84,
// green 010000 becomes 01000001 = 0x41, blue 11000 becomes 11000110 = 0xC6. A one-bit alpha takes
// the top bit, so 0x40 becomes 0 and 0xFF becomes 1.
TEST_F(BlitTest, ConvertsBetweenFormats) {
  struct Case {
    F from;
    DWORD source;
    F to;
    DWORD expected;
  } cases[] = {
      // Narrowing keeps the top bits; no source alpha means opaque.
      {F::A8R8G8B8, 0xFF8040C0, F::R5G6B5, 0x8218},
      {F::A8R8G8B8, 0xFF8040C0, F::X1R5G5B5, 0x4118},
      {F::A8R8G8B8, 0xFF8040C0, F::A1R5G5B5, 0xC118},
      {F::A8R8G8B8, 0x408040C0, F::A1R5G5B5, 0x4118},
      {F::A8R8G8B8, 0xFF8040C0, F::A4R4G4B4, 0xF84C},
      {F::A8R8G8B8, 0x408040C0, F::A4R4G4B4, 0x484C},
      {F::A8R8G8B8, 0x408040C0, F::X8R8G8B8, 0x008040C0},
      {F::X8R8G8B8, 0x128040C0, F::A8R8G8B8, 0xFF8040C0},
      {F::R5G6B5, 0xFFFF, F::A4R4G4B4, 0xFFFF},
      {F::R5G6B5, 0x0000, F::A1R5G5B5, 0x8000},
      // Widening repeats the bits.
      {F::R5G6B5, 0x8218, F::X8R8G8B8, 0x008441C6},
      {F::R5G6B5, 0x8218, F::A8R8G8B8, 0xFF8441C6},
      {F::A4R4G4B4, 0xF84C, F::A8R8G8B8, 0xFF8844CC},
      {F::A1R5G5B5, 0xC118, F::A8R8G8B8, 0xFF8442C6},
      {F::A1R5G5B5, 0x4118, F::A8R8G8B8, 0x008442C6},
      {F::X1R5G5B5, 0x4118, F::R5G6B5, 0x8218},
      {F::A4R4G4B4, 0x7F00, F::A1R5G5B5, 0x7C00},
      // Same format: the bits as they are.
      {F::A4R4G4B4, 0x1234, F::A4R4G4B4, 0x1234},
      {F::Z24, 0xABCDEF, F::Z24, 0xABCDEF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.from) << " -> " << int(c.to) << " of 0x" << std::hex << c.source);
    // Source and target share these caps, which works because the table pairs Z24 only with
    // itself; a case mixing depth and colour would need caps for each side.
    const DWORD caps = DDSCAPS_SYSTEMMEMORY | (c.from == F::Z24 ? DDSCAPS_ZBUFFER : DDSCAPS_OFFSCREENPLAIN);
    IDirectDrawSurface7* source = Create(DescribeOf(c.from, 1, 1, caps));
    IDirectDrawSurface7* target = Create(DescribeOf(c.to, 1, 1, caps));
    ASSERT_TRUE(source && target);
    SetPixelAt(source, 0, 0, c.source);
    ASSERT_EQ(target->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(PixelAt(target, 0, 0), c.expected);
    source->Release();
    target->Release();
  }
}

// The steps depend on order: the blits that must fail for want of a palette come before the first
// SetPalette on the indexed surface.
TEST_F(BlitTest, PalettisedSourcesGoThroughTheirPalette) {
  PALETTEENTRY entries[256] = {};
  // The same colour as in the conversion table, so it again narrows to 0x8218. The fourth byte,
  // peFlags, is 0x20, which tells a used alpha from the opaque 0xFF.
  entries[3] = PALETTEENTRY{0x80, 0x40, 0xC0, 0x20};
  IDirectDrawPalette* plain = nullptr;
  IDirectDrawPalette* withAlpha = nullptr;
  ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &plain, nullptr), DD_OK);
  ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, &withAlpha, nullptr), DD_OK);
  IDirectDrawSurface7* indexed = OnePixel(F::Palette8, 3);
  IDirectDrawSurface7* rgb565 = OnePixel(F::R5G6B5, 0);
  IDirectDrawSurface7* argb = OnePixel(F::A8R8G8B8, 0);
  IDirectDrawSurface7* indexedCopy = OnePixel(F::Palette8, 0);

  EXPECT_EQ(rgb565->Blt(nullptr, indexed, nullptr, DDBLT_WAIT, nullptr), DDERR_UNSUPPORTED) << "no palette yet";
  // Between two Palette8 surfaces the index itself is copied, so neither side needs a palette and
  // the 3 arrives unchanged.
  EXPECT_EQ(indexedCopy->Blt(nullptr, indexed, nullptr, DDBLT_WAIT, nullptr), DD_OK) << "indices need none";
  EXPECT_EQ(PixelAt(indexedCopy, 0, 0), 3u);
  // The other direction is refused: a colour is not matched to the nearest palette entry.
  EXPECT_EQ(indexed->Blt(nullptr, argb, nullptr, DDBLT_WAIT, nullptr), DDERR_UNSUPPORTED) << "colour into indices";

  ASSERT_EQ(indexed->SetPalette(plain), DD_OK);
  ASSERT_EQ(rgb565->Blt(nullptr, indexed, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(PixelAt(rgb565, 0, 0), 0x8218u);
  ASSERT_EQ(argb->Blt(nullptr, indexed, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(PixelAt(argb, 0, 0), 0xFF8040C0u) << "without DDPCAPS_ALPHA entries are opaque";
  // Replaces the palette of the same surface. The pixel is still index 3, so the change of alpha
  // in the next blit comes from the palette's caps alone.
  ASSERT_EQ(indexed->SetPalette(withAlpha), DD_OK);
  ASSERT_EQ(argb->Blt(nullptr, indexed, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(PixelAt(argb, 0, 0), 0x208040C0u) << "peFlags is the alpha";

  // The list's type is spelled out because surfaces and palettes have only IUnknown in common, so
  // it could not be deduced.
  for (IUnknown* o : std::initializer_list<IUnknown*>{indexed, rgb565, argb, indexedCopy, plain, withAlpha})
    o->Release();
}

// A destination pixel takes the source pixel under its centre, (x + 0.5) * source / destination
// rounded down. From 2 to 4 columns the centres fall at 0.25, 0.75, 1.25 and 1.75, giving source
// columns 0, 0, 1, 1, which is the x / 2 expected below. The surfaces differ in format, so
// stretching and conversion are checked together.
TEST_F(BlitTest, StretchesWithNearestNeighbour) {
  IDirectDrawSurface7* small = Create(DescribeOf(F::X8R8G8B8, 2, 2));
  IDirectDrawSurface7* big = Create(DescribeOf(F::R5G6B5, 4, 4));
  const DWORD quad[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
  // The colours of quad as R5G6B5. Each channel is either empty or full, so converting in either
  // direction loses nothing.
  const DWORD quad565[2][2] = {{0xF800, 0x07E0}, {0x001F, 0xFFFF}};
  for (DWORD y = 0; y < 2; ++y)
    for (DWORD x = 0; x < 2; ++x) SetPixelAt(small, x, y, quad[y][x]);
  ASSERT_EQ(big->Blt(nullptr, small, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  for (DWORD y = 0; y < 4; ++y)
    for (DWORD x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(big, x, y), quad565[y / 2][x / 2]) << x << "," << y;

  // Shrinking samples pixel centres: 4 -> 2 takes columns and rows 1 and 3.
  for (DWORD y = 0; y < 4; ++y)
    for (DWORD x = 0; x < 4; ++x) SetPixelAt(big, x, y, (x % 2 && y % 2) ? 0xFFFF : 0);
  // The centres fall at 0.5 * 2 = 1 and 1.5 * 2 = 3. Only pixels with both coordinates odd are
  // white, so sampling column or row 0 or 2 would show up as black.
  ASSERT_EQ(small->Blt(nullptr, big, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  for (DWORD y = 0; y < 2; ++y)
    for (DWORD x = 0; x < 2; ++x) EXPECT_EQ(PixelAt(small, x, y), 0xFFFFFFu);

  // A part onto a part: source column 1 stretched over destination columns 1..3.
  RECT from{1, 0, 2, 2}, to{1, 1, 4, 3};
  // Two different colours in the source column, one for each row, show that the rows stay apart
  // while the column is widened.
  SetPixelAt(small, 1, 0, 0x0000FF);
  SetPixelAt(small, 1, 1, 0xFF0000);
  // A background value found in neither source pixel, so that a write outside the destination
  // rectangle is noticed.
  ASSERT_EQ(Fill(big, 0x1111), DD_OK);
  ASSERT_EQ(big->Blt(&to, small, &from, DDBLT_WAIT, nullptr), DD_OK);
  // Right and bottom edges are exclusive: the rectangle covers columns 1 to 3 and rows 1 to 2.
  // This pixel lies just left of it, and (3, 3) just below.
  EXPECT_EQ(PixelAt(big, 0, 1), 0x1111u);
  EXPECT_EQ(PixelAt(big, 1, 1), 0x001Fu);
  EXPECT_EQ(PixelAt(big, 3, 1), 0x001Fu);
  EXPECT_EQ(PixelAt(big, 3, 2), 0xF800u);
  EXPECT_EQ(PixelAt(big, 3, 3), 0x1111u);
  small->Release();
  big->Release();
}

// The fill value is not converted as a colour. The low bits that fit the pixel are stored, so
// 0xABCDEF12 becomes 0xEF12 in 16 bits and 0x12 in 8, while X8R8G8B8 keeps even its unused top
// byte.
TEST_F(BlitTest, ColourFillWritesTheRawValueInsideTheRectangle) {
  for (F id : {F::R5G6B5, F::X8R8G8B8, F::Palette8}) {
    IDirectDrawSurface7* s = Create(DescribeOf(id, 5, 4, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY));
    RECT part{1, 1, 4, 3};
    ASSERT_EQ(Fill(s, 0xABCDEF12, &part), DD_OK);
    const DWORD value = id == F::R5G6B5 ? 0xEF12 : id == F::Palette8 ? 0x12 : 0xABCDEF12;
    for (DWORD y = 0; y < 4; ++y)
      for (DWORD x = 0; x < 5; ++x) {
        const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
        // Expecting 0 outside the part also relies on a new surface starting out zeroed.
        EXPECT_EQ(PixelAt(s, x, y), inside ? value : 0u) << int(id) << " at " << x << "," << y;
      }
    s->Release();
  }
}

// The destination is a in each case, so a case naming a as its source is a blit within one
// surface.
TEST_F(BlitTest, RefusesWhatItCannotDo) {
  IDirectDrawSurface7* a = Create(DescribeOf(F::X8R8G8B8, 4, 4));
  IDirectDrawSurface7* b = Create(DescribeOf(F::X8R8G8B8, 4, 4));
  IDirectDrawSurface7* z = Create(DescribeOf(F::Z16, 4, 4, DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY));
  // On a 4 x 4 surface, outside reaches column 5, and empty has left equal to right. The
  // rectangles left and overlapping share the pixel (1, 1).
  RECT outside{2, 2, 5, 4}, empty{1, 1, 1, 3}, left{0, 0, 2, 2}, overlapping{1, 1, 3, 3};
  // dwSize stays 0 on purpose: the case "fill, dwSize 0" needs a structure that is present but not
  // filled in.
  DDBLTFX fx{};
  struct Case {
    const char* what;
    LPRECT to;
    IDirectDrawSurface7* source;
    LPRECT from;
    DWORD flags;
    LPDDBLTFX fx;
    HRESULT expected;
  } cases[] = {
      {"no source", nullptr, nullptr, nullptr, DDBLT_WAIT, nullptr, DDERR_INVALIDPARAMS},
      {"fill without effects", nullptr, nullptr, nullptr, DDBLT_COLORFILL, nullptr, DDERR_INVALIDPARAMS},
      {"fill, dwSize 0", nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx, DDERR_INVALIDPARAMS},
      {"unknown flag", nullptr, b, nullptr, 0x2, nullptr, DDERR_INVALIDPARAMS},
      {"destination outside", &outside, b, nullptr, 0, nullptr, DDERR_INVALIDRECT},
      {"empty destination", &empty, b, nullptr, 0, nullptr, DDERR_INVALIDRECT},
      {"source outside", nullptr, b, &outside, 0, nullptr, DDERR_INVALIDRECT},
      {"depth into colour", nullptr, z, nullptr, 0, nullptr, DDERR_UNSUPPORTED},
      {"overlap in one surface", &overlapping, a, &left, 0, nullptr, DDERR_UNSUPPORTED},
      {"same rectangle of one surface", &overlapping, a, &overlapping, 0, nullptr, DDERR_UNSUPPORTED},
  };
  for (const Case& c : cases) EXPECT_EQ(a->Blt(c.to, c.source, c.from, c.flags, c.fx), c.expected) << c.what;
  RECT right{2, 2, 4, 4};
  // With exclusive edges, left ends where right begins, at (2, 2), so they share no pixel and the
  // copy within one surface is allowed.
  EXPECT_EQ(a->Blt(&right, a, &left, 0, nullptr), DD_OK) << "apart in one surface";
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  ASSERT_EQ(b->Lock(nullptr, &d, 0, nullptr), DD_OK);
  // DDBLT_WAIT does not wait for a lock to end; the blit returns at once with the error, so the
  // same thread can go on to unlock.
  EXPECT_EQ(a->Blt(nullptr, b, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY) << "locked source";
  b->Unlock(nullptr);
  for (IDirectDrawSurface7* s : {a, b, z}) s->Release();
}

class WindowedBlitTest : public DirectDrawTest {
 protected:
  // The desktop is small enough for a window to hang over its edge, as the last part of the test
  // needs.
  WindowedBlitTest() : DirectDrawTest(OffscreenDisplayConfig{64, 48, 32, 0}) {}
};

TEST_F(WindowedBlitTest, ClipperKeepsTheCopyInsideTheWindow) {
  const RECT window{10, 8, 30, 24};
  display_.SetWindowClientRect(TestWindow(), window);
  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL), DD_OK);
  IDirectDrawSurface7* primary = Create(Describe(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE));
  IDirectDrawSurface7* back = Create(DescribeOf(F::X8R8G8B8, 20, 16, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE));
  ASSERT_EQ(Fill(back, 0x00336699), DD_OK);
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd_->CreateClipper(0, &clipper, nullptr), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
  // Keeps the window's first position. Later blits go on using it after the window has moved, as a
  // program does that took its rectangle too early.
  RECT screenRect = window;
  // Attaching a clipper is not enough: until it has a window there is no clip list, and the blit
  // fails instead of drawing unclipped.
  EXPECT_EQ(primary->Blt(&screenRect, back, nullptr, DDBLT_WAIT, nullptr), DDERR_NOCLIPLIST) << "no window set";
  ASSERT_EQ(clipper->SetHWnd(0, TestWindow()), DD_OK);
  // The primary holds its own reference to the clipper, which therefore goes on clipping the blits
  // below.
  clipper->Release();

  // The window has moved since the rectangle was taken: only the overlap is drawn.
  display_.SetWindowClientRect(TestWindow(), RECT{20, 16, 40, 32});
  // The old rectangle (10, 8)-(30, 24) and the window at (20, 16)-(40, 32) overlap in (20,
  // 16)-(30, 24).
  ASSERT_EQ(primary->Blt(&screenRect, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  // The first two probes are the first and last pixels of the overlap. The next three lie just
  // past its left, right and bottom edges, and the last is the old window's corner.
  struct Probe {
    DWORD x, y;
    bool drawn;
  } probes[] = {{20, 16, true}, {29, 23, true}, {19, 16, false}, {30, 20, false}, {25, 24, false}, {10, 8, false}};
  for (const Probe& p : probes) {
    EXPECT_EQ(PixelAt(primary, p.x, p.y), p.drawn ? 0x00336699u : 0u) << p.x << "," << p.y;
    // The blit must reach the screen as well as the primary's memory, with no further call to
    // present it.
    EXPECT_EQ(display_.ScreenPixel(p.x, p.y), p.drawn ? 0x00336699u : 0u) << "screen " << p.x << "," << p.y;
  }

  // A window hanging off the screen's edge is cut at the edge.
  display_.SetWindowClientRect(TestWindow(), RECT{50, 40, 70, 56});
  RECT offEdge{50, 40, 70, 56};
  // The rectangle ends at (70, 56) on a 64 x 48 primary. Under the clipper it is cut and the blit
  // succeeds, where the unclipped surface in RefusesWhatItCannotDo answers DDERR_INVALIDRECT. The
  // last visible pixel is (63, 47).
  ASSERT_EQ(primary->Blt(&offEdge, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(display_.ScreenPixel(63, 47), 0x00336699u);
  display_.ForgetWindow(TestWindow());
  EXPECT_EQ(primary->Blt(&offEdge, back, nullptr, DDBLT_WAIT, nullptr), DDERR_NOCLIPLIST) << "the window is gone";
  primary->Release();
  back->Release();
}

// Two monitors of 64 x 48 side by side: the primary monitor at the left.
class TwoMonitorTest : public DirectDrawTest {
 protected:
  // The last two numbers give the whole desktop, 128 x 48, while the first two remain the primary
  // monitor's mode.
  TwoMonitorTest() : DirectDrawTest(OffscreenDisplayConfig{64, 48, 32, 0, 128, 48}) {}

  static DWORD Width(IDirectDrawSurface7* s) { return MemoryOf(s).width; }
  static DWORD Height(IDirectDrawSurface7* s) { return MemoryOf(s).height; }
};

// A window on the second monitor shows what is blitted into the primary
// there: at the normal level the primary spans every monitor, while the
// display mode stays the primary monitor's.
TEST_F(TwoMonitorTest, TheNormalLevelsPrimarySpansEveryMonitor) {
  const RECT window{80, 8, 100, 24};  // on the second monitor
  display_.SetWindowClientRect(TestWindow(), window);
  ASSERT_EQ(dd_->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL), DD_OK);
  DDSURFACEDESC2 mode{};
  mode.dwSize = sizeof mode;
  ASSERT_EQ(dd_->GetDisplayMode(&mode), DD_OK);
  EXPECT_EQ(mode.dwWidth, 64u);
  EXPECT_EQ(mode.dwHeight, 48u);

  IDirectDrawSurface7* primary = Create(Describe(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE));
  ASSERT_TRUE(primary);
  EXPECT_EQ(Width(primary), 128u);
  EXPECT_EQ(Height(primary), 48u);
  IDirectDrawSurface7* back = Create(DescribeOf(F::X8R8G8B8, 20, 16, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE));
  ASSERT_EQ(Fill(back, 0x00336699), DD_OK);
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd_->CreateClipper(0, &clipper, nullptr), DD_OK);
  ASSERT_EQ(clipper->SetHWnd(0, TestWindow()), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
  clipper->Release();
  RECT screenRect = window;
  ASSERT_EQ(primary->Blt(&screenRect, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  // The first and last pixels of the window, in desktop coordinates; the second monitor starts at
  // x = 64.
  for (const POINT p : {POINT{80, 8}, POINT{99, 23}}) EXPECT_EQ(display_.ScreenPixel(p.x, p.y), 0x00336699u);
  EXPECT_EQ(display_.ScreenPixel(79, 8), 0u);

  // Lost and restored, it is still the whole desktop's.
  display_.TakeDisplay();
  display_.GiveBackDisplay();
  // Giving the display back does not revive the surfaces. The blit reports the loss until
  // RestoreAllSurfaces has run.
  EXPECT_EQ(primary->Blt(&screenRect, back, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(dd_->RestoreAllSurfaces(), DD_OK);
  EXPECT_EQ(primary->Blt(&screenRect, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  primary->Release();
  back->Release();
}

// Full screen is the primary monitor's, also in the desktop's own mode.
TEST_F(TwoMonitorTest, AFlipChainIsTheDisplayModesSize) {
  IDirectDrawSurface7* front = nullptr;
  IDirectDrawSurface7* back = nullptr;
  OpenFullScreen(64, 48, 32, &front, &back);
  ASSERT_TRUE(front && back);
  // The chain is 64 wide, where the primary of the test above is 128 wide on the same desktop: the
  // cooperative level decides which size applies.
  EXPECT_EQ(Width(front), 64u);
  EXPECT_EQ(Height(front), 48u);
  ASSERT_EQ(Fill(back, 0x00123456), DD_OK);
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(display_.ScreenPixel(63, 47), 0x00123456u);
  EXPECT_EQ(display_.ScreenPixel(64, 0), 0u) << "the second monitor is not the flip chain's";
  back->Release();
  front->Release();
}

// Fixture with a front and a back buffer in the desktop's own mode, so a flip is shown without
// scaling and pixels can be compared one to one.
class FlipTest : public DirectDrawTest {
 protected:
  FlipTest() : DirectDrawTest(OffscreenDisplayConfig{320, 240, 32, 0}) {}
  void SetUp() override {
    DirectDrawTest::SetUp();
    OpenFullScreen(320, 240, 32, &front_, &back_);
  }
  // Undoes SetUp in reverse, releasing the chain before the base class cleans up. The null checks
  // cover a chain that could not be opened.
  void TearDown() override {
    if (back_) back_->Release();
    if (front_) front_->Release();
    DirectDrawTest::TearDown();
  }
  // The fixture owns a reference to each of the two buffers, so tests use them without releasing
  // them.
  IDirectDrawSurface7* front_ = nullptr;
  IDirectDrawSurface7* back_ = nullptr;
};

TEST_F(FlipTest, FlipShowsTheBackBufferAndSwapsMemory) {
  ASSERT_EQ(Fill(back_, 0x00FF0000), DD_OK);
  // Taken before the flip, because afterwards the same interface pointer refers to other memory. A
  // pointer to a buffer's bits must not be kept across a Flip.
  BYTE* backBefore = MemoryOf(back_).bits;
  // Compared as a difference, so presents made while opening the chain do not matter.
  const DWORD presents = display_.PresentCount();
  ASSERT_EQ(front_->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(display_.PresentCount(), presents + 1);
  EXPECT_EQ(display_.ScreenPixel(0, 0), 0x00FF0000u);
  EXPECT_EQ(display_.ScreenPixel(319, 239), 0x00FF0000u);
  EXPECT_EQ(MemoryOf(front_).bits, backBefore) << "the memory changed places, not the pixels";
  EXPECT_EQ(PixelAt(back_, 5, 5), 0u) << "the back buffer now has the old front";

  ASSERT_EQ(Fill(back_, 0x000000FF), DD_OK);
  // With one back buffer, naming it as the target does the same as passing null.
  ASSERT_EQ(front_->Flip(back_, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(display_.ScreenPixel(100, 100), 0x000000FFu);
  // The red of the first flip: it was on the front until now, and the second swap has handed it to
  // the back.
  EXPECT_EQ(PixelAt(back_, 5, 5), 0x00FF0000u);

  // Only the front buffer can start a flip, and it cannot be its own target.
  EXPECT_EQ(back_->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  EXPECT_EQ(front_->Flip(front_, DDFLIP_WAIT), DDERR_INVALIDPARAMS);
  EXPECT_EQ(front_->Flip(nullptr, 0x80), DDERR_INVALIDPARAMS);
  // Makes the back buffer count as busy for one attempt. The first flip without DDFLIP_WAIT is
  // turned away and uses that up, so the second succeeds.
  ASSERT_EQ(SetSurfaceBusy(back_, 1), DD_OK);
  EXPECT_EQ(front_->Flip(nullptr, 0), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(front_->Flip(nullptr, 0), DD_OK);
  HDC dc = nullptr;
  ASSERT_EQ(back_->GetDC(&dc), DD_OK);
  // Unlike the busy state above, an outstanding device context is an error even with DDFLIP_WAIT,
  // and lasts until ReleaseDC.
  EXPECT_EQ(front_->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
  ASSERT_EQ(back_->ReleaseDC(dc), DD_OK);
}

// The frame driver's sequence: the display is taken, frames are skipped, the
// display comes back, the present reports the loss, the surfaces are restored.
TEST_F(FlipTest, LostSurfacesComeBackThroughRestoreAllSurfaces) {
  IDirectDrawSurface7* z = Create(DescribeOf(F::Z16, 320, 240, DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY));
  ASSERT_EQ(back_->AddAttachedSurface(z), DD_OK);
  // A texture with no tie to the flip chain, to show that the loss reaches system-memory surfaces
  // outside it too.
  IDirectDrawSurface7* texture = Create(DescribeOf(F::A4R4G4B4, 8, 8, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY));
  ASSERT_EQ(Fill(back_, 0x00123456), DD_OK);

  display_.TakeDisplay();
  // Failure codes are negative, so this accepts whichever error is reported.
  EXPECT_LT(dd_->TestCooperativeLevel(), 0);
  EXPECT_EQ(front_->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
  EXPECT_EQ(front_->Blt(nullptr, back_, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(Fill(texture, 0), DDERR_SURFACELOST);
  for (IDirectDrawSurface7* s : {front_, back_, z, texture}) EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
  EXPECT_TRUE(MemoryOf(back_).lost);
  // A lost surface has no memory at all, so its bits must not be used before the lost flag has
  // been checked.
  EXPECT_EQ(MemoryOf(back_).bits, nullptr);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  EXPECT_EQ(texture->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACELOST);
  EXPECT_LT(dd_->RestoreAllSurfaces(), 0) << "nothing can come back while the display is away";

  display_.GiveBackDisplay();
  EXPECT_EQ(dd_->TestCooperativeLevel(), DD_OK);
  // The cooperative level is already fine again, but each surface keeps its own lost state.
  // Testing the level alone is not enough to resume drawing.
  EXPECT_EQ(front_->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST) << "still lost until restored";
  ASSERT_EQ(dd_->RestoreAllSurfaces(), DD_OK);
  for (IDirectDrawSurface7* s : {front_, back_, z, texture}) EXPECT_EQ(s->IsLost(), DD_OK);
  // The back buffer held 0x00123456 before the loss and now reads 0, so whatever is still needed
  // must be drawn or loaded again after restoring.
  EXPECT_EQ(PixelAt(back_, 0, 0), 0u) << "memory comes back, contents do not";
  EXPECT_EQ(front_->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(Fill(texture, 0), DD_OK);
  z->Release();
  texture->Release();
}

// The chain was made for 320 x 240 x 32. Under 640 x 480 x 16 its Restore fails with
// DDERR_WRONGMODE, and the surfaces stay lost but can still be restored once their mode returns.
TEST_F(FlipTest, AModeChangeLosesSurfacesAndOldPrimariesDoNotFitAgain) {
  ASSERT_EQ(dd_->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  EXPECT_EQ(front_->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(front_->Restore(), DDERR_WRONGMODE);
  ASSERT_EQ(dd_->SetDisplayMode(320, 240, 32, 0, 0), DD_OK);
  EXPECT_EQ(front_->Restore(), DD_OK) << "the mode it was made for is back";
  // Only the front was restored by name; the back buffer follows it and needs no Restore of its
  // own.
  EXPECT_EQ(back_->IsLost(), DD_OK) << "restored with its chain";
}

}  // namespace
