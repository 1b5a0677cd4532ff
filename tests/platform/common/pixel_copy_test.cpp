// pixel_copy_test.cpp: the converter's fast paths against the per-channel
// rule of pixel_formats.h (a table of pixels per 32 <-> 16-bit pair, at every
// position of an SSE2 group and its tail), and banded copies and fills on a
// worker pool giving the very bytes of a single-threaded copy whatever the
// pool's size, for heights and widths that split unevenly.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/pixel_formats.h"
#include "common/worker_pool.h"

namespace {

using F = PixelFormatId;

// The layout comes by way of the surface pixel format, so the expected values below rest on the
// same masks as a surface of that format.
PixelLayout LayoutOf(F id) { return LayoutOfSurfaceFormat(PixelFormatOf(id)); }

// Pixels in memory of one format, rows padded to 4 bytes like surfaces.
struct Image {
  // Members are initialised in the order they are declared, and the pitch needs the layout while
  // the buffer needs the pitch, so this order must stay. The pitch rounds up to four bytes: 19
  // pixels of 16 bits take 38 bytes and get a pitch of 40. The buffer starts as 0xA5 throughout,
  // which lets the tests recognise bytes that nothing has written.
  PixelLayout layout;
  DWORD width, height;
  LONG pitch;
  std::vector<BYTE> bytes;
  Image(F id, DWORD w, DWORD h)
      : layout(LayoutOf(id)),
        width(w),
        height(h),
        pitch(LONG((w * layout.bytesPerPixel + 3) & ~3u)),
        bytes(std::size_t(pitch) * h, 0xA5) {}
  // The view points into this image's buffer and owns nothing, so it must not outlive the image.
  PixelView View() { return PixelView{bytes.data(), pitch, width, height, layout, nullptr}; }
  RECT Whole() const { return RECT{0, 0, LONG(width), LONG(height)}; }
};

// Deterministic noise covering every bit.
void Scramble(Image& image, std::uint32_t seed) {
  for (BYTE& b : image.bytes) {
    // The arithmetic wraps at 32 bits, so one seed gives the same bytes on every run. The top byte
    // is taken because the low bits of such a generator repeat after short periods. Row padding is
    // filled as well.
    seed = seed * 1664525u + 1013904223u;
    b = BYTE(seed >> 24);
  }
}

// What the conversion must give for one pixel: widen by repeating bits, narrow
// by keeping the top bits, opaque when the source has no alpha.
DWORD Expected(const PixelLayout& from, const PixelLayout& to, DWORD raw) {
  // Goes through 32-bit ARGB in two steps, one pixel at a time, so it shares nothing with the
  // grouped paths it judges. For example 0x07E0 in R5G6B5 has all six green bits set, which widen
  // to 0xFF; with the alpha added below, A8R8G8B8 receives 0xFF00FF00.
  DWORD argb = RawToArgb(from, raw, nullptr);
  DWORD out = ArgbToRaw(to, argb);
  if (from.alpha.bits == 0) out |= to.alpha.mask;
  return out;
}

struct Pair {
  F from, to;
};
constexpr Pair kFramePairs[] = {
    {F::X8R8G8B8, F::R5G6B5},   {F::A8R8G8B8, F::R5G6B5},   {F::R5G6B5, F::X8R8G8B8},
    {F::R5G6B5, F::A8R8G8B8},   {F::X8R8G8B8, F::X1R5G5B5}, {F::X8R8G8B8, F::A1R5G5B5},
    {F::A8R8G8B8, F::X1R5G5B5}, {F::A8R8G8B8, F::A1R5G5B5}, {F::X1R5G5B5, F::X8R8G8B8},
    {F::X1R5G5B5, F::A8R8G8B8}, {F::A1R5G5B5, F::X8R8G8B8}, {F::A1R5G5B5, F::A8R8G8B8},
};

TEST(PixelCopyTest, FramePairsConvertATableOfPixelsExactly) {
  // Written as source values; a row of 19 runs two groups of eight and a tail of three.
  const DWORD argb[] = {0x00000000, 0xFFFFFFFF, 0xFF8040C0, 0x408040C0, 0x80FF0000, 0x7F00FF00, 0x000000FF,
                        0x12345678, 0x87654321, 0xFF070307, 0x00F8FCF8, 0xC0123456, 0x01010101, 0xFEFEFEFE,
                        0x80808080, 0x7F7F7F7F, 0xDEADBEEF, 0x0BADF00D, 0xFFFF00FF};
  // One index serves both tables, so they must have the same length, which the assertion below
  // enforces. The 16-bit values are raw and mean different colours by format: 0x7C00 is full red
  // in the 555 formats, and 0x8000 is only the alpha bit in A1R5G5B5 but part of red in R5G6B5.
  const DWORD raw16[] = {0x0000, 0xFFFF, 0x8218, 0x4118, 0xC118, 0xF800, 0x07E0, 0x001F, 0x7C00, 0x03E0,
                         0x8000, 0x7FFF, 0x1234, 0xABCD, 0x5555, 0xAAAA, 0x0421, 0x8421, 0xFBDE};
  constexpr DWORD kCount = std::size(argb);
  static_assert(std::size(raw16) == kCount);
  for (const Pair& p : kFramePairs) {
    SCOPED_TRACE(testing::Message() << int(p.from) << " -> " << int(p.to));
    for (DWORD offset = 0; offset < 8; ++offset) {  // the group boundaries fall everywhere
      // The offset moves only the source's start; the target is always written from column 0, so
      // the distance between the two addresses changes with each round.
      Image source(p.from, kCount + offset, 2), target(p.to, kCount + offset, 2);
      const PixelView sv = source.View(), tv = target.View();
      for (DWORD i = 0; i < kCount; ++i) WritePixelRaw(sv, offset + i, 1, source.layout.bytesPerPixel == 4 ? argb[i] : raw16[i]);
      RECT from{LONG(offset), 1, LONG(offset + kCount), 2}, to{0, 0, LONG(kCount), 1};
      ASSERT_TRUE(CopyPixels(sv, from, tv, to, to));
      for (DWORD i = 0; i < kCount; ++i) {
        const DWORD in = ReadPixelRaw(sv, offset + i, 1);
        EXPECT_EQ(ReadPixelRaw(tv, i, 0), Expected(source.layout, target.layout, in))
            << "pixel " << i << " of 0x" << std::hex << in << " at offset " << std::dec << offset;
      }
      // At offset 0 this column is one past the image's width, but its bytes are still in the
      // buffer: the padding of row 0 for 16-bit targets, the start of the untouched row 1 for
      // 32-bit ones.
      EXPECT_EQ(ReadPixelRaw(tv, kCount, 0) & 0xFF, 0xA5u) << "nothing past the row";
    }
  }
}

TEST(PixelCopyTest, FramePairsAgreeWithTheRuleOnEverySixteenBitValue) {
  for (const Pair& p : kFramePairs) {
    // Only 16-bit sources can be run through completely; the 32-bit ones rely on the table above.
    if (LayoutOf(p.from).bytesPerPixel != 2) continue;
    SCOPED_TRACE(testing::Message() << int(p.from) << " -> " << int(p.to));
    Image source(p.from, 256, 256), target(p.to, 256, 256);
    const PixelView sv = source.View(), tv = target.View();
    // The low byte of the value is the column and the high byte the row, so 0x1234 lies at column
    // 0x34 of row 0x12 and the 256 x 256 image holds each value once.
    for (DWORD v = 0; v < 65536; ++v) WritePixelRaw(sv, v % 256, v / 256, v);
    ASSERT_TRUE(CopyPixels(sv, source.Whole(), tv, target.Whole(), target.Whole()));
    int wrong = 0;
    for (DWORD v = 0; v < 65536 && wrong < 5; ++v) {
      if (ReadPixelRaw(tv, v % 256, v / 256) != Expected(source.layout, target.layout, v)) {
        ADD_FAILURE() << "0x" << std::hex << v;
        ++wrong;
      }
    }
  }
}

struct BandCase {
  const char* what;
  F from, to;
  DWORD sourceWidth, sourceHeight;
  // The source is scaled to the whole destination rectangle, and the clip only limits what is
  // written. In "stretch and convert" the clip cuts nine rows off the top, yet the rows that
  // remain must still be sampled as parts of the full 1079.
  RECT destinationRect, clip;
  DWORD destinationWidth, destinationHeight;
};

TEST(PixelCopyTest, BandedCopiesMatchTheSingleThreadedCopyForAnyPoolSize) {
  const BandCase cases[] = {
      {"same format, odd height", F::X8R8G8B8, F::X8R8G8B8, 641, 997, {0, 0, 641, 997}, {0, 0, 641, 997}, 641, 997},
      {"32 to 565, clipped", F::A8R8G8B8, F::R5G6B5, 1403, 811, {0, 0, 1403, 811}, {3, 5, 1401, 807}, 1403, 811},
      {"565 to 32", F::R5G6B5, F::X8R8G8B8, 777, 701, {0, 0, 777, 701}, {0, 0, 777, 701}, 777, 701},
      {"555 to 32", F::A1R5G5B5, F::A8R8G8B8, 815, 723, {0, 0, 815, 723}, {0, 0, 815, 723}, 815, 723},
      {"stretch up", F::X8R8G8B8, F::X8R8G8B8, 333, 187, {7, 3, 1290, 721}, {7, 3, 1290, 721}, 1297, 725},
      {"stretch and convert", F::R5G6B5, F::X8R8G8B8, 641, 479, {100, 0, 1211, 1079}, {100, 9, 1211, 1061}, 1311, 1079},
      {"stretch down", F::X8R8G8B8, F::R5G6B5, 1999, 1501, {0, 0, 1499, 851}, {0, 0, 1499, 851}, 1499, 851},
      {"through tables", F::A4R4G4B4, F::X8R8G8B8, 701, 801, {0, 0, 701, 801}, {0, 0, 701, 801}, 701, 801},
  };
  WorkerPool pool(1);
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.what);
    Image source(c.from, c.sourceWidth, c.sourceHeight);
    Scramble(source, 17);
    Image single(c.to, c.destinationWidth, c.destinationHeight);
    // The size that counts is the clip's, in destination bytes: the first case has 641 * 997 * 4 =
    // 2556308. A case below the threshold would prove nothing about bands, so it fails here
    // instead of passing quietly.
    ASSERT_GE(std::size_t(c.clip.right - c.clip.left) * (c.clip.bottom - c.clip.top) * single.layout.bytesPerPixel,
              kBandedCopyBytes)
        << "the case must be large enough to be banded";
    ASSERT_TRUE(CopyPixels(source.View(), source.Whole(), single.View(), c.destinationRect, c.clip));
    for (unsigned threads : {2u, 3u, 5u, 8u}) {
      pool.Resize(threads);
      // A fresh image for each thread count, so that a row some band leaves out shows as 0xA5 and
      // is not hidden by the previous round's result.
      Image banded(c.to, c.destinationWidth, c.destinationHeight);
      ASSERT_TRUE(CopyPixels(source.View(), source.Whole(), banded.View(), c.destinationRect, c.clip, &pool));
      EXPECT_TRUE(banded.bytes == single.bytes) << threads << " threads";
    }
  }
}

// Frame-sized plain copies take the cache-bypassing path: every pixel inside
// the clip is the source's, wherever the rows start in memory (the clip's left
// edge moves the destination off 16-byte alignment), and nothing outside it
// is written.
TEST(PixelCopyTest, LargePlainCopiesCopyEveryPixelInsideTheClipAndNothingElse) {
  struct StreamCase {
    const char* what;
    F format;
    RECT clip;
    unsigned threads;  // 0: no pool
  };
  const StreamCase cases[] = {
      {"32-bit, whole", F::X8R8G8B8, {0, 0, 1531, 1023}, 0},
      {"32-bit, odd left edge and width", F::X8R8G8B8, {1, 3, 1530, 1020}, 0},
      {"16-bit, odd left edge, banded", F::R5G6B5, {3, 0, 1528, 1023}, 5},
  };
  WorkerPool pool(1);
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The 16-bit image gets twice the rows to make up for its half-sized pixels: 1531 * 2046 * 2
    // and 1531 * 1023 * 4 are both 6264852 bytes. The clip's bottom, written in the table for 1023
    // rows, is moved to match below.
    Image source(c.format, 1531, 1023 * (c.format == F::R5G6B5 ? 2 : 1));
    Scramble(source, 29);
    Image target(c.format, source.width, source.height);
    RECT clip = c.clip;
    if (c.format == F::R5G6B5) clip.bottom = LONG(source.height);
    ASSERT_GE(std::size_t(clip.right - clip.left) * (clip.bottom - clip.top) * target.layout.bytesPerPixel,
              kStreamedCopyBytes)
        << "the case must be large enough to bypass the caches";
    if (c.threads) pool.Resize(c.threads);
    ASSERT_TRUE(CopyPixels(source.View(), source.Whole(), target.View(), target.Whole(), clip,
                           c.threads ? &pool : nullptr));
    std::size_t wrong = 0;
    for (DWORD y = 0; y < target.height; ++y) {
      for (DWORD x = 0; x < target.width; ++x) {
        const bool inside = LONG(x) >= clip.left && LONG(x) < clip.right && LONG(y) >= clip.top && LONG(y) < clip.bottom;
        // Source and target share a format, so the raw value must arrive unchanged, unused bits
        // included. Outside the clip the initial fill must survive.
        const DWORD expected = inside ? ReadPixelRaw(source.View(), x, y) : (c.format == F::R5G6B5 ? 0xA5A5u : 0xA5A5A5A5u);
        // Every differing pixel is counted, but only the first three are reported one by one; the
        // total is checked after the loops.
        if (ReadPixelRaw(target.View(), x, y) != expected && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << ", " << y;
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(PixelCopyTest, BandedFillsMatchTheSingleThreadedFill) {
  WorkerPool pool(7);
  for (F id : {F::X8R8G8B8, F::R5G6B5, F::Palette8}) {
    SCOPED_TRACE(int(id));
    Image single(id, 1283, 1031), banded(id, 1283, 1031);
    // Leaves a border on all four sides, so a fill that overruns any edge changes bytes the
    // comparison sees. Its 1027 rows do not divide evenly among seven threads.
    const RECT part{1, 2, 1282, 1029};
    FillPixels(single.View(), part, 0xC0FFEE42);
    FillPixels(banded.View(), part, 0xC0FFEE42, &pool);
    EXPECT_TRUE(banded.bytes == single.bytes);
    EXPECT_EQ(ReadPixelRaw(banded.View(), 0, 2) & 0xFF, 0xA5u) << "outside the rectangle";
    // The low byte of the fill value is 0x42 in each of the three formats, since narrower pixels
    // keep only its low bits: 0xEE42 in 16 bits, 0x42 in 8. This also rules out that the images
    // match because neither was filled.
    EXPECT_EQ(ReadPixelRaw(banded.View(), 1, 2) & 0xFF, 0x42u);
  }
}

}  // namespace
