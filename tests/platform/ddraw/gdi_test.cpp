// gdi_test.cpp: the GDI bitmap subset as the texture manager uses it: DIB
// sections with colour tables copied into surface device contexts of several
// formats, colour tables, GetObjectA, selection rules, and handles that are
// wrong or stale.
#include "ddraw_test_support.h"

namespace {

// BITMAPINFO declares room for a single colour, so this lays a full 256-entry table directly
// behind the header. MakeDib casts its address to BITMAPINFO*, which works only while colours
// follows header with nothing in between.
struct DibInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

// The sign of height passes straight into the header: positive is bottom-up, negative top-down.
// colourCount becomes biClrUsed and must not exceed 256, because the copy loop does not check it.
// The caller deletes the returned bitmap; the memory behind *bits belongs to the bitmap and goes
// with it.
HBITMAP MakeDib(WORD bitsPerPixel, LONG width, LONG height, BYTE** bits, const RGBQUAD* colours = nullptr,
                DWORD colourCount = 0) {
  DibInfo info{};
  info.header =
      BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, bitsPerPixel, BI_RGB, 0, 0, 0, colourCount, 0};
  for (DWORD i = 0; i < colourCount; ++i) info.colours[i] = colours[i];
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (bits) *bits = static_cast<BYTE*>(pixels);
  return bitmap;
}

// Row y of the image as stored: bottom-up DIBs keep the last row first.
BYTE* ImageRow(BYTE* bits, LONG stride, LONG height, LONG y) {
  // With stride 4 and height 2, image row 0 is at bits + 4 and row 1 at bits + 0. With height -2,
  // row 0 is at bits + 0.
  return height > 0 ? bits + (height - 1 - y) * stride : bits + y * stride;
}

// RGBQUAD stores blue first, so entry 1 is red 0x80, green 0x40, blue 0xC0, and entry 3 is pure
// red. The three unequal channels of entry 1 expose any swap of red and blue.
constexpr RGBQUAD kColours[4] = {{0, 0, 0, 0}, {0xC0, 0x40, 0x80, 0}, {0xFF, 0xFF, 0xFF, 0}, {0, 0, 0xFF, 0}};
// The second row mirrors the first, so an image copied upside down fails the comparison.
constexpr BYTE kIndices[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};

using GdiTest = DirectDrawTest;

TEST_F(GdiTest, PalettisedBitmapLandsInTheSurfaceFormat) {
  struct Case {
    PixelFormatId format;
    // Entry 1 in R5G6B5: red 0x80 >> 3 = 16, green 0x40 >> 2 = 16, blue 0xC0 >> 3 = 24, giving 16
    // << 11 | 16 << 5 | 24 = 0x8218. For A8R8G8B8 the alpha must come out as 0xFF although the
    // reserved byte of each colour is 0.
    DWORD expected[4];  // per colour index
  } cases[] = {
      {PixelFormatId::R5G6B5, {0x0000, 0x8218, 0xFFFF, 0xF800}},
      {PixelFormatId::X8R8G8B8, {0x000000, 0x8040C0, 0xFFFFFF, 0xFF0000}},
      {PixelFormatId::A8R8G8B8, {0xFF000000, 0xFF8040C0, 0xFFFFFFFF, 0xFFFF0000}},
      {PixelFormatId::Palette8, {0, 1, 2, 3}},  // indices copied as they are
  };
  // The same picture is stored bottom-up and then top-down, and both must give the same surface
  // contents.
  for (LONG height : {2, -2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "format " << int(c.format) << ", height " << height);
      BYTE* bits = nullptr;
      HBITMAP bitmap = MakeDib(8, 4, height, &bits, kColours, 4);
      ASSERT_NE(bitmap, nullptr);
      // Four 8-bit pixels fill exactly 4 bytes, so the stride equals the width and no row has
      // padding.
      for (LONG y = 0; y < 2; ++y) std::memcpy(ImageRow(bits, 4, height, y), kIndices[y], 4);

      IDirectDrawSurface7* surface = Create(DescribeOf(c.format, 4, 2, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY));
      HDC memory = CreateCompatibleDC(nullptr);
      ASSERT_NE(memory, nullptr);
      EXPECT_NE(SelectObject(memory, bitmap), nullptr);
      HDC target = nullptr;
      ASSERT_EQ(surface->GetDC(&target), DD_OK);
      EXPECT_TRUE(BitBlt(target, 0, 0, 4, 2, memory, 0, 0, SRCCOPY));
      ASSERT_EQ(surface->ReleaseDC(target), DD_OK);
      for (DWORD y = 0; y < 2; ++y)
        for (DWORD x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(surface, x, y), c.expected[kIndices[y][x]]) << x << "," << y;
      // The context goes first: a bitmap still selected into a context cannot be deleted.
      EXPECT_TRUE(DeleteDC(memory));
      EXPECT_TRUE(DeleteObject(bitmap));
      surface->Release();
    }
  }
}

TEST_F(GdiTest, DirectColourBitmapsConvert) {
  struct Case {
    WORD bits;
    DWORD stored;  // the pixel's bytes, little-endian
    // The 16-bit pixel is read as 5-5-5: 0x4118 holds red 16, green 8, blue 24. Each widens by
    // repeating its top bits, for example 16 << 3 | 16 >> 2 = 0x84, giving 0x8442C6. In the 32-bit
    // case the stored top byte 0xAA is dropped and alpha becomes 0xFF.
    DWORD expected;
  } cases[] = {{16, 0x4118, 0xFF8442C6}, {24, 0x8040C0, 0xFF8040C0}, {32, 0xAA8040C0, 0xFF8040C0}};
  IDirectDrawSurface7* surface = Create(DescribeOf(PixelFormatId::A8R8G8B8, 3, 1));
  for (const Case& c : cases) {
    BYTE* bits = nullptr;
    HBITMAP bitmap = MakeDib(c.bits, 3, -1, &bits);
    ASSERT_NE(bitmap, nullptr);
    // The offset and the length are both 2, 3 or 4 bytes, depending on the depth. Copying the low
    // bytes of the DWORD relies on a little-endian machine. With a single row, padding at its end
    // plays no part.
    std::memcpy(bits + c.bits / 8, &c.stored, c.bits / 8);  // pixel 1
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, bitmap);
    HDC target = nullptr;
    ASSERT_EQ(surface->GetDC(&target), DD_OK);
    EXPECT_TRUE(BitBlt(target, 0, 0, 3, 1, memory, 0, 0, SRCCOPY));
    surface->ReleaseDC(target);
    EXPECT_EQ(PixelAt(surface, 1, 0), c.expected) << c.bits << " bits";
    // A null output buffer is acceptable here because there are no entries to write.
    EXPECT_EQ(GetDIBColorTable(memory, 0, 256, nullptr), 0u);
    RGBQUAD none[1];
    EXPECT_EQ(GetDIBColorTable(memory, 0, 1, none), 0u) << "direct colour has no table";
    DeleteDC(memory);
    DeleteObject(bitmap);
  }
  surface->Release();
}

TEST_F(GdiTest, BitBltClipsToBothBitmaps) {
  BYTE* bits = nullptr;
  HBITMAP bitmap = MakeDib(8, 4, -2, &bits, kColours, 4);
  for (LONG y = 0; y < 2; ++y) std::memcpy(ImageRow(bits, 4, -2, y), kIndices[y], 4);
  IDirectDrawSurface7* surface =
      Create(DescribeOf(PixelFormatId::Palette8, 3, 3, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY));
  // Index 9 does not occur in the source, so any pixel the copies leave alone stays recognisable.
  ASSERT_EQ(Fill(surface, 9), DD_OK);
  HDC memory = CreateCompatibleDC(nullptr);
  SelectObject(memory, bitmap);
  HDC target = nullptr;
  ASSERT_EQ(surface->GetDC(&target), DD_OK);
  // Destination x -1: column 0 gets source column 1; the source ends at row 1.
  EXPECT_TRUE(BitBlt(target, -1, 1, 10, 10, memory, 0, 0, SRCCOPY));
  EXPECT_TRUE(BitBlt(target, 5, 5, 2, 2, memory, 0, 0, SRCCOPY)) << "wholly outside: nothing to do";
  EXPECT_FALSE(BitBlt(target, 0, 0, 2, 2, memory, 0, 0, 0x00EE0086)) << "SRCPAINT is not offered";
  // A negative extent is an error, while the rectangle wholly outside the surface above counts as
  // success.
  EXPECT_FALSE(BitBlt(target, 0, 0, -2, 2, memory, 0, 0, SRCCOPY));
  surface->ReleaseDC(target);
  // The first copy puts source columns 1 to 3 in target columns 0 to 2, and source rows 0 and 1 in
  // target rows 1 and 2. Row {0, 1, 2, 3} therefore shows as 1, 2, 3 and row {3, 2, 1, 0} as 2, 1,
  // 0, while target row 0 keeps its 9s. The calls after it must change nothing.
  const DWORD expected[3][3] = {{9, 9, 9}, {1, 2, 3}, {2, 1, 0}};
  for (DWORD y = 0; y < 3; ++y)
    for (DWORD x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(surface, x, y), expected[y][x]) << x << "," << y;
  DeleteDC(memory);
  DeleteObject(bitmap);
  surface->Release();
}

TEST(GdiBitmapTest, ColourTableAndObjectDescription) {
  BYTE* bits = nullptr;
  HBITMAP bitmap = MakeDib(8, 5, 3, &bits, kColours, 4);
  HDC memory = CreateCompatibleDC(nullptr);
  RGBQUAD table[256] = {};
  EXPECT_EQ(GetDIBColorTable(memory, 0, 256, table), 0u) << "the stock bitmap has no table";
  SelectObject(memory, bitmap);
  struct Case {
    // The result is the smaller of count and the entries left from start. With 4 colours, start 2
    // and count 10 give 2; a start of 4 or beyond gives 0.
    UINT start, count, copied;
  } cases[] = {{0, 256, 4}, {2, 10, 2}, {1, 1, 1}, {4, 1, 0}, {300, 5, 0}};
  for (const Case& c : cases) {
    RGBQUAD out[256] = {};
    EXPECT_EQ(GetDIBColorTable(memory, c.start, c.count, out), c.copied) << c.start << "+" << c.count;
    // Entries are written from out[0], whatever the start index. The condition also keeps
    // kColours[c.start] inside its four elements, since start 300 copies nothing.
    if (c.copied) {
      EXPECT_EQ(std::memcmp(&out[0], &kColours[c.start], sizeof(RGBQUAD)), 0);
    }
  }

  BITMAP b{};
  // A null buffer asks for the size needed. A buffer one byte short gets 0 rather than a partly
  // filled description.
  EXPECT_EQ(GetObjectA(bitmap, 0, nullptr), int(sizeof(BITMAP)));
  EXPECT_EQ(GetObjectA(bitmap, int(sizeof b) - 1, &b), 0);
  ASSERT_EQ(GetObjectA(bitmap, int(sizeof b), &b), int(sizeof(BITMAP)));
  EXPECT_EQ(b.bmWidth, 5);
  EXPECT_EQ(b.bmHeight, 3);
  // Five 8-bit pixels take 5 bytes, which round up to 8.
  EXPECT_EQ(b.bmWidthBytes, 8) << "rows padded to 4 bytes";
  EXPECT_EQ(b.bmPlanes, 1);
  EXPECT_EQ(b.bmBitsPixel, 8);
  EXPECT_EQ(b.bmBits, bits);
  EXPECT_EQ(GetObjectA(memory, int(sizeof b), &b), 0) << "a context is not a bitmap";
  DeleteDC(memory);
  DeleteObject(bitmap);

  HBITMAP colourless = MakeDib(8, 2, 2, nullptr);  // biClrUsed 0: a full table of 256
  memory = CreateCompatibleDC(nullptr);
  SelectObject(memory, colourless);
  EXPECT_EQ(GetDIBColorTable(memory, 0, 256, table), 256u);
  DeleteDC(memory);
  DeleteObject(colourless);
}

TEST(GdiBitmapTest, CreateDIBSectionRefusesWhatIsNotOffered) {
  // Each row spoils one property of an otherwise acceptable request. The "huge" row needs only
  // 100000 * 4 * 4 = 1,600,000 bytes, so its refusal cannot depend on the size calculation
  // overflowing.
  struct Case {
    const char* what;
    WORD bits;
    LONG width, height;
    WORD planes;
    DWORD compression;
    UINT usage;
  } cases[] = {
      {"4 bits", 4, 4, 4, 1, BI_RGB, DIB_RGB_COLORS},
      {"1 bit", 1, 4, 4, 1, BI_RGB, DIB_RGB_COLORS},
      {"bit fields", 16, 4, 4, 1, BI_BITFIELDS, DIB_RGB_COLORS},
      {"width 0", 8, 0, 4, 1, BI_RGB, DIB_RGB_COLORS},
      {"height 0", 8, 4, 0, 1, BI_RGB, DIB_RGB_COLORS},
      {"two planes", 8, 4, 4, 2, BI_RGB, DIB_RGB_COLORS},
      {"palette indices", 8, 4, 4, 1, BI_RGB, 1},
      {"huge", 32, 100000, 4, 1, BI_RGB, DIB_RGB_COLORS},
  };
  for (const Case& c : cases) {
    DibInfo info{};
    info.header =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), c.width, c.height, c.planes, c.bits, c.compression, 0, 0, 0, 0, 0};
    // Starting from a non-null value proves that a failed call writes null to the pointer rather
    // than leaving it alone.
    void* bits = &info;
    EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), c.usage, &bits, nullptr, 0), nullptr)
        << c.what;
    EXPECT_EQ(bits, nullptr) << c.what;
  }
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
}

TEST(GdiBitmapTest, WrongAndStaleHandlesFailCleanly) {
  HBITMAP bitmap = MakeDib(32, 2, 2, nullptr);
  HDC memory = CreateCompatibleDC(nullptr);
  // The address of a live local can be read but is no GDI object, so a handle check that merely
  // tests for readable memory would not pass.
  int onTheStack = 0;
  const HGDIOBJ wrong[] = {nullptr, reinterpret_cast<HGDIOBJ>(std::uintptr_t(0x12345)), &onTheStack,
                           reinterpret_cast<HGDIOBJ>(std::uintptr_t(0xFFFFFFFF))};
  for (HGDIOBJ h : wrong) {
    EXPECT_FALSE(DeleteObject(h));
    EXPECT_FALSE(DeleteDC(static_cast<HDC>(h)));
    EXPECT_EQ(GetObjectA(h, sizeof(BITMAP), &onTheStack), 0);
    EXPECT_EQ(SelectObject(memory, h), nullptr);
    EXPECT_EQ(SelectObject(static_cast<HDC>(h), bitmap), nullptr);
    EXPECT_FALSE(BitBlt(memory, 0, 0, 1, 1, static_cast<HDC>(h), 0, 0, SRCCOPY));
    // Null is left out because CreateCompatibleDC accepts it, as the other tests do when they
    // create their contexts.
    if (h) {
      EXPECT_EQ(CreateCompatibleDC(static_cast<HDC>(h)), nullptr);
    }
  }
  EXPECT_FALSE(DeleteObject(memory)) << "contexts go through DeleteDC";
  EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(bitmap))) << "bitmaps go through DeleteObject";

  HDC other = CreateCompatibleDC(memory);
  ASSERT_NE(other, nullptr);
  // The previous bitmap is kept so that it can be selected again later, which frees bitmap for
  // another context.
  HGDIOBJ stock = SelectObject(memory, bitmap);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(SelectObject(other, bitmap), nullptr) << "a bitmap is in one context at a time";
  EXPECT_FALSE(DeleteObject(bitmap)) << "still selected";
  EXPECT_EQ(SelectObject(memory, stock), bitmap) << "selecting gives the previous bitmap back";
  // The second context returns the same stock handle as the first did, so the stock bitmap is
  // shared and not bound by the one-context rule.
  EXPECT_EQ(SelectObject(other, bitmap), stock);
  // Deleting the context releases the bitmap still selected into it, which is why the DeleteObject
  // that follows succeeds.
  EXPECT_TRUE(DeleteDC(other));
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap)) << "stale";
  // Size and depth match the deleted bitmap, which gives an allocator every chance to hand the
  // same slot out again.
  HBITMAP reused = MakeDib(32, 2, 2, nullptr);
  EXPECT_NE(reused, bitmap) << "a new object never wears an old handle at once";
  EXPECT_EQ(SelectObject(memory, bitmap), nullptr) << "stale";
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_FALSE(DeleteDC(memory)) << "stale";
  EXPECT_TRUE(DeleteObject(reused));
}

TEST_F(GdiTest, SurfaceContextRules) {
  IDirectDrawSurface7* surface = Create(DescribeOf(PixelFormatId::R5G6B5, 4, 4));
  IDirectDrawSurface7* z = Create(DescribeOf(PixelFormatId::Z16, 4, 4, DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY));
  HDC dc = nullptr, again = nullptr;
  // With no context out, ReleaseDC answers DDERR_NODC. Further down, a wrong handle while one is
  // out gives DDERR_INVALIDPARAMS and leaves the real context usable.
  EXPECT_EQ(surface->ReleaseDC(nullptr), DDERR_NODC);
  EXPECT_EQ(z->GetDC(&dc), DDERR_CANTCREATEDC);
  EXPECT_EQ(surface->GetDC(nullptr), DDERR_INVALIDPARAMS);
  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  EXPECT_EQ(surface->GetDC(&again), DDERR_DCALREADYCREATED);
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  EXPECT_EQ(surface->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACEBUSY);
  EXPECT_FALSE(DeleteDC(dc)) << "the surface takes it back through ReleaseDC";
  HBITMAP spare = MakeDib(32, 1, 1, nullptr);
  EXPECT_EQ(SelectObject(dc, spare), nullptr) << "a surface's context draws into its surface only";
  DeleteObject(spare);
  EXPECT_EQ(surface->ReleaseDC(reinterpret_cast<HDC>(std::uintptr_t(0x777))), DDERR_INVALIDPARAMS);
  ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, memory, 0, 0, SRCCOPY)) << "the released context is stale";
  DeleteDC(memory);

  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  // Destroying the surface must also retire its context. The blit below uses that handle as both
  // source and target, and has to fail instead of reaching freed memory.
  surface->Release();  // with its context still out
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
  z->Release();
}

}  // namespace
