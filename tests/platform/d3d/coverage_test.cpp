// coverage_test.cpp: the fill convention, counted pixel by pixel. Meshes
// whose inner edges run through pixel centres are set up and scanned with
// the rasterizer's own coverage walk; every pixel centre inside the mesh's
// outline must be covered exactly once, every other one never.
//
// Pixel (x, y) has its centre at the integer point (x, y), as in Direct3D 7.
// The meshes were first written for centres at (x + 0.5, y + 0.5); their
// coordinates are those moved by -0.5 on both axes, so that each edge still
// runs through (or between) the same pixel centres as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "d3d/output_merge.h"
#include "d3d/rasterizer.h"
#include "d3d/rasterizer_sse2.h"
#include "d3d/render_state.h"
#include "d3d/setup.h"
#include "raster_isa_cases.h"

namespace {

constexpr int Size = 64;

RasterBlock WholeScreen() {
  DeviceState state;
  SetDefaultDeviceState(state, false, Size, Size);
  RasterBlock block;
  BuildRasterBlock(block, state, false, -1, DeviceRasterIsa());
  return block;
}

ScreenVertex At(double x, double y) {  // pixel coordinates, snapped to 1/16 as setup's input is
  ScreenVertex v = {};
  v.x = static_cast<std::int32_t>(std::lround(x * 16));
  v.y = static_cast<std::int32_t>(std::lround(y * 16));
  return v;
}

struct Triangle {
  ScreenVertex a, b, c;
};

// How often each pixel is covered, over tiles of a few sizes so that
// the walk's start rows and columns vary too.
std::vector<int> Coverage(const std::vector<Triangle>& triangles, int tileSize) {
  const RasterBlock block = WholeScreen();
  std::vector<int> count(Size * Size, 0);
  for (const Triangle& t : triangles) {
    TriangleSetup setup;
    TriangleExtras extras;
    if (!SetupTriangle(t.a, t.b, t.c, t.a, block, 0, nullptr, setup, extras)) continue;
    for (int ty = 0; ty < Size; ty += tileSize)
      for (int tx = 0; tx < Size; tx += tileSize)
        ForEachCoveredPixel(setup, TileRect{tx, ty, tx + tileSize, ty + tileSize},
                            [&](int x, int y) { ++count[y * Size + x]; });
  }
  return count;
}

void ExpectExactlyOnceInside(const char* what, const std::vector<Triangle>& triangles,
                             const std::function<bool(double, double)>& inside) {
  for (int tileSize : {64, 16, 5}) {
    const std::vector<int> count = Coverage(triangles, tileSize);
    int wrong = 0;
    for (int y = 0; y < Size; ++y)
      for (int x = 0; x < Size; ++x) {
        const int expected = inside(x, y) ? 1 : 0;  // the pixel's centre
        if (count[y * Size + x] != expected && ++wrong <= 5)
          ADD_FAILURE() << what << " (tiles of " << tileSize << "): pixel " << x << "," << y << " covered "
                        << count[y * Size + x] << " times, expected " << expected;
      }
    EXPECT_EQ(wrong, 0) << what;
  }
}

// Outline [3.5, 59.5) x [3.5, 59.5): its border lies between pixel centres.
bool InSquare(double x, double y) { return x > 3.5 && x < 59.5 && y > 3.5 && y < 59.5; }

TEST(FillConvention, GridOfQuadsSharingEdgesThroughPixelCentres) {
  // Inner grid lines at integers: vertical and horizontal shared edges lie
  // on pixel centres, and so do the diagonals.
  std::vector<Triangle> triangles;
  const double lines[] = {3.5, 11, 20, 32, 47, 59.5};
  for (int j = 0; j + 1 < 6; ++j)
    for (int i = 0; i + 1 < 6; ++i) {
      const ScreenVertex tl = At(lines[i], lines[j]), tr = At(lines[i + 1], lines[j]);
      const ScreenVertex bl = At(lines[i], lines[j + 1]), br = At(lines[i + 1], lines[j + 1]);
      if ((i + j) & 1) {
        triangles.push_back({tl, tr, br});
        triangles.push_back({tl, br, bl});
      } else {
        triangles.push_back({tl, tr, bl});
        triangles.push_back({bl, tr, br});  // the other diagonal, and the other winding order
      }
    }
  ExpectExactlyOnceInside("grid", triangles, InSquare);
}

TEST(FillConvention, FanAroundAPixelCentre) {
  // Spokes from a pixel centre to rim points on the outline, some of them
  // horizontal, vertical or diagonal through further pixel centres.
  const ScreenVertex centre = At(32, 32);
  const double rim[][2] = {{3.5, 3.5},   {18, 3.5}, {32, 3.5},   {59.5, 3.5}, {59.5, 18}, {59.5, 32},
                           {59.5, 46.5}, {59.5, 59.5}, {32, 59.5}, {3.5, 59.5}, {3.5, 32},  {3.5, 19.75}};
  std::vector<Triangle> triangles;
  const int n = static_cast<int>(std::size(rim));
  for (int k = 0; k < n; ++k) {
    const ScreenVertex a = At(rim[k][0], rim[k][1]), b = At(rim[(k + 1) % n][0], rim[(k + 1) % n][1]);
    triangles.push_back(k % 2 ? Triangle{centre, a, b} : Triangle{b, a, centre});  // both windings
  }
  ExpectExactlyOnceInside("fan", triangles, InSquare);
}

TEST(FillConvention, JitteredMeshWithSubpixelVertices) {
  // Inner vertices off the pixel grid in 1/16 steps: shared edges at every slope.
  const int n = 7;
  std::vector<ScreenVertex> points;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      double x = 3.5 + 56.0 * i / n, y = 3.5 + 56.0 * j / n;
      if (i > 0 && i < n && j > 0 && j < n) {
        x += ((i * 7 + j * 3) % 11 - 5) / 4.0 + ((i + 2 * j) % 3) / 16.0;
        y += ((i * 5 + j * 9) % 13 - 6) / 4.0;
      }
      points.push_back(At(x, y));
    }
  std::vector<Triangle> triangles;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const ScreenVertex& tl = points[j * (n + 1) + i];
      const ScreenVertex& tr = points[j * (n + 1) + i + 1];
      const ScreenVertex& bl = points[(j + 1) * (n + 1) + i];
      const ScreenVertex& br = points[(j + 1) * (n + 1) + i + 1];
      triangles.push_back({tl, tr, br});
      triangles.push_back({tl, br, bl});
    }
  ExpectExactlyOnceInside("jittered mesh", triangles, InSquare);
}

TEST(FillConvention, PixelCentresOnTheOutlineFollowTopLeft) {
  // A lone square whose border runs through pixel centres: its left and
  // top rows of centres are drawn, its right and bottom ones are not.
  const ScreenVertex tl = At(10, 10), tr = At(20, 10), bl = At(10, 20), br = At(20, 20);
  ExpectExactlyOnceInside("square on centres", {{tl, tr, bl}, {tr, br, bl}},
                          [](double x, double y) { return x >= 10 && x < 20 && y >= 10 && y < 20; });
}

TEST(FillConvention, CentresAreIntegerPoints) {
  // A half-pixel square around the integer point (10, 10) covers pixel
  // (10, 10) alone; moved by half a pixel it holds no integer point.
  const auto square = [](double x, double y) {
    return std::vector<Triangle>{{At(x, y), At(x + 0.5, y), At(x, y + 0.5)},
                                 {At(x + 0.5, y), At(x + 0.5, y + 0.5), At(x, y + 0.5)}};
  };
  ExpectExactlyOnceInside("square around a centre", square(9.75, 9.75),
                          [](double x, double y) { return x == 10 && y == 10; });
  ExpectExactlyOnceInside("square between centres", square(10.25, 10.25), [](double, double) { return false; });
}

TEST(FillConvention, DegenerateAndOffScreenTrianglesDrawNothing) {
  const RasterBlock block = WholeScreen();
  TriangleSetup setup;
  TriangleExtras extras;
  const ScreenVertex a = At(5, 5), b = At(30, 30), c = At(55, 55);
  EXPECT_FALSE(SetupTriangle(a, b, c, a, block, 0, nullptr, setup, extras));  // no area
  EXPECT_FALSE(SetupTriangle(At(-30, 5), At(-2, 5), At(-30, 40), a, block, 0, nullptr, setup,
                             extras));  // left of the screen
  // A sliver between two rows of pixel centres covers none of them.
  const std::vector<int> count = Coverage({{At(10.1, 10.0625), At(40.1, 10.0625), At(40.1, 10.4)}}, 64);
  for (int value : count) ASSERT_EQ(value, 0);
}

TEST(FillConvention, SpansMatchTheEdgeTestAtEveryPixel) {
  // Triangles from a fraction of a pixel to most of the screen, at 1/16
  // positions, scanned over tiles of several sizes: the row walk (its
  // narrow-piece path, its row limits and its edge stepping) must cover
  // exactly the pixels whose centres pass all three edge tests.
  const RasterBlock block = WholeScreen();
  unsigned seed = 12345;
  const auto next = [&seed](int range) {  // a small linear congruential sequence
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
  };
  int drawn = 0;
  for (int n = 0; n < 600; ++n) {
    const int extent = 16 * (1 + next(n % 3 == 0 ? 60 : 12));  // in 1/16 pixel
    const int ox = next(Size * 16), oy = next(Size * 16);
    ScreenVertex v[3] = {};
    for (ScreenVertex& p : v) {
      p.x = ox + next(extent) - extent / 2;
      p.y = oy + next(extent) - extent / 2;
    }
    TriangleSetup setup;
    TriangleExtras extras;
    if (!SetupTriangle(v[0], v[1], v[2], v[0], block, 0, nullptr, setup, extras)) continue;
    ++drawn;
    std::vector<int> expected(Size * Size, 0);
    for (int y = setup.minY; y <= setup.maxY; ++y)
      for (int x = setup.minX; x <= setup.maxX; ++x) {
        bool inside = true;
        for (int i = 0; i < 3; ++i)
          inside = inside && std::int64_t{setup.edgeA[i]} * (16 * x) + std::int64_t{setup.edgeB[i]} * (16 * y) +
                                     setup.edgeC[i] >= 0;
        expected[y * Size + x] = inside ? 1 : 0;
      }
    for (int tileSize : {64, 16, 8, 5}) {
      std::vector<int> count(Size * Size, 0);
      for (int ty = 0; ty < Size; ty += tileSize)
        for (int tx = 0; tx < Size; tx += tileSize)
          ForEachCoveredPixel(setup, TileRect{tx, ty, tx + tileSize, ty + tileSize},
                              [&](int x, int y) { ++count[y * Size + x]; });
      ASSERT_EQ(count, expected) << "triangle " << n << ", tiles of " << tileSize;
    }
  }
  EXPECT_GT(drawn, 300);
}

TEST(FillConvention, SetupFlagsWhenLaneTestsNeedNoRangeCheck) {
  // The lane tests skip their per-piece range check when setup says the
  // edges fit: then every piece the rasterizer may cut from the triangle
  // (six groups from any column of the box, or eight lanes, over any of its
  // rows) must pass that check. Triangles up to a few hundred pixels must
  // be flagged; the largest, beyond the bound, must not.
  DeviceState state;
  SetDefaultDeviceState(state, false, 2048, 2048);
  RasterBlock block;
  BuildRasterBlock(block, state, false, -1, DeviceRasterIsa());
  unsigned seed = 4242;
  const auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
  };
  int fitting = 0, notFitting = 0;
  for (int n = 0; n < 300; ++n) {
    const int extent = 16 * (n % 2 == 0 ? 1 + next(400) : 900 + next(600));  // in 1/16 pixel
    const int ox = 16 * 600 + next(16 * 800), oy = 16 * 600 + next(16 * 800);
    ScreenVertex v[3] = {};
    for (ScreenVertex& p : v) p.x = ox + next(extent) - extent / 2, p.y = oy + next(extent) - extent / 2;
    TriangleSetup setup;
    TriangleExtras extras;
    if (!SetupTriangle(v[0], v[1], v[2], v[0], block, 0, nullptr, setup, extras)) continue;
    const int width = std::max({v[0].x, v[1].x, v[2].x}) - std::min({v[0].x, v[1].x, v[2].x});
    const int height = std::max({v[0].y, v[1].y, v[2].y}) - std::min({v[0].y, v[1].y, v[2].y});
    if (width < 16 * 400 && height < 16 * 400) {
      EXPECT_TRUE(setup.edgesFit32) << "triangle " << n;
    }
    if (width > 16 * 1100 || height > 16 * 1100) {
      EXPECT_FALSE(setup.edgesFit32) << "triangle " << n;
    }
    EXPECT_FALSE(setup.viewportCutsColumns) << "triangle " << n;  // well inside the viewport
    if (!setup.edgesFit32) {
      ++notFitting;
      continue;
    }
    ++fitting;
    TriangleSetup unflagged = setup;  // so that StartLaneEdges makes its check
    unflagged.edgesFit32 = false;
    raster_detail::LaneEdges edges;
    for (int x0 = setup.minX; x0 <= setup.maxX; ++x0)
      for (int y0 : {setup.minY, setup.maxY}) {
        // Eight lanes from x0; or the groups from x0's to the last one
        // within the box: up to six groups of four; or up to eight groups
        // of eight (a tile's width), which may start up to seven lanes
        // left of the column and end up to seven right of the box.
        const int left = x0 & ~3, last = std::min(setup.maxX, left + 23) | 3;
        const int left8 = x0 - 7, last8 = std::min(setup.maxX + 7, left8 + 63);
        for (const auto& [first, lanes] :
             {std::pair{x0, 8}, std::pair{left, last - left + 1}, std::pair{left8, last8 - left8 + 1}})
          ASSERT_TRUE(raster_detail::StartLaneEdges(unflagged, first, lanes, y0, setup.maxY, edges))
              << "triangle " << n << ", column " << x0 << ", row " << y0;
      }
  }
  EXPECT_GT(fitting, 100);
  EXPECT_GT(notFitting, 5);
  // A triangle reaching past the viewport's left side is cut there.
  TriangleSetup setup;
  TriangleExtras extras;
  ASSERT_TRUE(SetupTriangle(At(-20, 5), At(30, 5), At(-20, 40), At(-20, 5), WholeScreen(), 0, nullptr, setup, extras));
  EXPECT_TRUE(setup.viewportCutsColumns);
  ASSERT_TRUE(SetupTriangle(At(2, 5), At(30, 5), At(2, 40), At(2, 5), WholeScreen(), 0, nullptr, setup, extras));
  EXPECT_FALSE(setup.viewportCutsColumns);
}

TEST(FillConvention, LaneEdgesStayWithinThirtyBits) {
  // The one range check of every lane test: |E| at any lane of any row
  // must stay below 2^30, or the piece takes the 64-bit span loop. Edge 0
  // alone carries the case (the other two are E = 0); A and B are in
  // 1/16 pixel, as setup writes them, so a step is 16 of them.
  constexpr std::int64_t limit = std::int64_t{1} << 30;
  struct Case {
    const char* name;
    std::int32_t a, b;
    std::int64_t c;
    int left, lanes, y0, y1;
    bool fits;
  };
  const Case cases[] = {
      {"E just below the limit", 0, 0, limit - 1, 0, 8, 0, 0, true},
      {"E at the limit", 0, 0, limit, 0, 8, 0, 0, false},
      {"negative E at the limit", 0, 0, -limit, 0, 8, 0, 0, false},
      {"the last lane reaches it", 1, 0, limit - 16 * 7, 0, 8, 0, 0, false},
      {"the last lane stops short", 1, 0, limit - 16 * 7 - 1, 0, 8, 0, 0, true},
      {"a falling step counts its size", -1, 0, limit - 16 * 7, 0, 8, 0, 0, false},
      {"the last row reaches it", 0, 1, limit - 16 * 9, 0, 1, 0, 9, false},
      {"the last row stops short", 0, 1, limit - 16 * 9 - 1, 0, 1, 0, 9, true},
      {"the start moves by the column and row", 2, 3, 100, 5, 24, 7, 7, true},
  };
  for (const Case& c : cases) {
    TriangleSetup t = {};
    t.edgeA[0] = c.a, t.edgeB[0] = c.b, t.edgeC[0] = c.c;
    raster_detail::LaneEdges edges;
    EXPECT_EQ(raster_detail::StartLaneEdges(t, c.left, c.lanes, c.y0, c.y1, edges), c.fits) << c.name;
    if (!c.fits) {
      t.edgesFit32 = true;  // setup vouched for the whole box: no check
      EXPECT_TRUE(raster_detail::StartLaneEdges(t, c.left, c.lanes, c.y0, c.y1, edges)) << c.name;
      continue;
    }
    EXPECT_EQ(edges.at[0], 16 * c.a * c.left + 16 * c.b * c.y0 + c.c) << c.name;
    EXPECT_EQ(edges.perLane[0], 16 * c.a) << c.name;
    EXPECT_EQ(edges.perRow[0], 16 * c.b) << c.name;
  }
}

#if QUORVELLAN_D3D_SSE2
TEST(FillConvention, SmallPathLaneTestsOfEveryInstructionSetAgree) {
  // The small path finds a row's run from eight lane tests at once; the
  // SSE2 tests must find the runs the portable ones find, row for row,
  // and refuse the same pieces (edge values past the 32-bit range). Pieces
  // of triangles of every size in tiles that cut them anywhere.
  DeviceState state;
  SetDefaultDeviceState(state, false, 4096, 4096);
  RasterBlock block;
  BuildRasterBlock(block, state, false, -1, RasterIsa::Portable);
  unsigned seed = 99;
  const auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
  };
  struct Span {
    int y, first, last;
    bool operator==(const Span&) const = default;
  };
  int compared = 0, refused = 0;
  for (int n = 0; n < 3000; ++n) {
    const int extent = 16 * (n % 5 == 4 ? 1500 + next(2500) : 1 + next(n % 2 ? 12 : 40));
    const int ox = 16 * 2048 + next(16 * 64), oy = 16 * 2048 + next(16 * 64);
    ScreenVertex v[3] = {};
    for (ScreenVertex& p : v) p.x = ox + next(extent) - extent / 2, p.y = oy + next(extent) - extent / 2;
    TriangleSetup setup;
    TriangleExtras extras;
    if (!SetupTriangle(v[0], v[1], v[2], v[0], block, 0, nullptr, setup, extras)) continue;
    // Up to eight columns and any rows of the box, as ForEachSpan clips them.
    const int x0 = setup.minX + next(setup.maxX - setup.minX + 1);
    const int x1 = std::min(setup.maxX, x0 + next(raster_detail::SmallWidth));
    const int y0 = setup.minY + next(setup.maxY - setup.minY + 1);
    const int y1 = std::min(setup.maxY, y0 + next(70));
    std::vector<Span> portable, sse2;
    const bool portableTook = raster_detail::SmallSpans<raster_detail::PortableSmallRows>(
        setup, x0, x1, y0, y1, [&](int y, int first, int last) { portable.push_back({y, first, last}); });
    const bool sse2Took = raster_detail::SmallSpans<raster_detail::Sse2SmallRows>(
        setup, x0, x1, y0, y1, [&](int y, int first, int last) { sse2.push_back({y, first, last}); });
    ASSERT_EQ(sse2Took, portableTook) << "triangle " << n;
    ASSERT_TRUE(sse2 == portable) << "triangle " << n;
    portableTook ? ++compared : ++refused;
  }
  EXPECT_GT(compared, 1500);
  EXPECT_GT(refused, 10);
}
#endif

TEST(FillConvention, EveryColourChannelGetsTheSamePlane) {
  // Setup computes the channels in pairs; a channel's plane must not
  // depend on its place. With the stage disabled the alpha plane follows
  // the diffuse alpha too. A constant channel has no gradient.
  DeviceState state;
  SetDefaultDeviceState(state, false, Size, Size);
  state.stageStates[0][D3DTSS_COLOROP] = D3DTOP_DISABLE;
  RasterBlock block;
  BuildRasterBlock(block, state, false, -1, DeviceRasterIsa());
  ASSERT_EQ(block.alphaSource, StageSource::Diffuse);
  unsigned seed = 99;
  const auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
  };
  int compared = 0;
  for (int n = 0; n < 200; ++n) {
    ScreenVertex v[3] = {};
    const float constant = static_cast<float>(next(1001)) / 1000.0f;
    for (ScreenVertex& p : v) {
      p.x = next(Size * 16), p.y = next(Size * 16);
      const float value = static_cast<float>(next(1001)) / 1000.0f;
      p.colour[0] = p.colour[1] = p.colour[2] = p.colour[3] = value;
      p.colour[n % 4] = constant;
    }
    TriangleSetup setup;
    TriangleExtras extras;
    if (!SetupTriangle(v[0], v[1], v[2], v[0], block, 0, nullptr, setup, extras)) continue;
    ++compared;
    const PlaneU32& varying = setup.colour[(n + 1) % 4];
    for (int c = 0; c < 4; ++c) {
      const PlaneU32& p = setup.colour[c];
      if (c == n % 4) {
        EXPECT_EQ(p.dx, 0u) << "triangle " << n << ", channel " << c;
        EXPECT_EQ(p.dy, 0u) << "triangle " << n << ", channel " << c;
        EXPECT_EQ(p.at, static_cast<std::uint32_t>(std::llround(constant * 255.0 * 16777216.0 + 8388608.0)))
            << "triangle " << n << ", channel " << c;
      } else {
        EXPECT_EQ(p.at, varying.at) << "triangle " << n << ", channel " << c;
        EXPECT_EQ(p.dx, varying.dx) << "triangle " << n << ", channel " << c;
        EXPECT_EQ(p.dy, varying.dy) << "triangle " << n << ", channel " << c;
      }
    }
  }
  EXPECT_GT(compared, 150);
}

TEST(FillConvention, GouraudPiecesMatchThePlanesAtEveryPixel) {
  // The common case (Gouraud colour into a 32-bit target) draws narrow
  // pieces group by group (in groups of four, or of eight with AVX2) and
  // wider ones span by span. Either way, exactly the pixels passing the
  // three edge tests change, each to the colour planes' value there; the
  // rest keep the background, and a tile's pieces change nothing outside
  // the tile. The target is 70 pixels wide (groups of four past 68 would
  // cross its right edge; its last tile is narrower than a group of
  // eight), with and without an alpha channel, and a third of the
  // triangles are drawn in a viewport inset from the target's edges, which
  // cuts pieces off between the lanes of a group. Every tenth triangle is
  // thousands of pixels across, too large for the lane tests to go without
  // their range check.
  constexpr int width = 70, height = 70;
  DeviceState state;
  SetDefaultDeviceState(state, false, width, height);
  RasterBlock whole, inset;
  BuildRasterBlock(whole, state, false, -1, DeviceRasterIsa());
  state.viewport.dwX = 3, state.viewport.dwY = 2, state.viewport.dwWidth = 59, state.viewport.dwHeight = 61;
  BuildRasterBlock(inset, state, false, -1, DeviceRasterIsa());
  unsigned seed = 777;
  const auto next = [&seed](int range) {  // a small linear congruential sequence
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
  };
  const auto at = [](const PlaneU32& p, int x, int y, const TriangleSetup& t) {
    return p.at + p.dx * static_cast<std::uint32_t>(x - t.anchorX) + p.dy * static_cast<std::uint32_t>(y - t.anchorY);
  };
  constexpr std::uint32_t background = 0x5A5A5A5Au;
  // Every instruction set this processor runs draws the same pixels.
  const std::vector<RasterIsa> isas = RunningRasterIsas();
  int drawn = 0, large = 0;
  for (int n = 0; n < 400; ++n) {
    const bool alpha = n % 2 == 1;
    const int extent = 16 * (n % 10 == 9 ? 2000 + next(3000) : 1 + next(n % 4 == 0 ? 80 : 20));  // in 1/16 pixel
    const int ox = next(width * 16), oy = next(height * 16);
    ScreenVertex v[3] = {};
    for (ScreenVertex& p : v) {
      p.x = ox + next(extent) - extent / 2;
      p.y = oy + next(extent) - extent / 2;
      for (float& c : p.colour) c = static_cast<float>(next(1001)) / 1000.0f;
    }
    const RasterBlock& block = n % 3 == 2 ? inset : whole;
    TriangleSetup setup;
    TriangleExtras extras;
    if (!SetupTriangle(v[0], v[1], v[2], v[0], block, 0, nullptr, setup, extras)) continue;
    ++drawn;
    if (!setup.edgesFit32) ++large;
    std::vector<std::uint32_t> expected(width * height, background), image(width * height, background);
    for (int y = setup.minY; y <= setup.maxY; ++y)
      for (int x = setup.minX; x <= setup.maxX; ++x) {
        bool inside = true;
        for (int i = 0; i < 3; ++i)
          inside = inside && std::int64_t{setup.edgeA[i]} * (16 * x) + std::int64_t{setup.edgeB[i]} * (16 * y) +
                                     setup.edgeC[i] >= 0;
        if (!inside) continue;
        std::uint32_t pixel = ((at(setup.colour[0], x, y, setup) >> 8) & 0x00FF0000u) |
                              ((at(setup.colour[1], x, y, setup) >> 16) & 0x0000FF00u) |
                              (at(setup.colour[2], x, y, setup) >> 24);
        if (alpha) pixel |= at(setup.colour[3], x, y, setup) & 0xFF000000u;
        expected[y * width + x] = pixel;
      }
    // Tile by tile, each on a fresh background: a tile's pieces must change
    // nothing outside it (other threads draw there).
    std::vector<std::uint32_t> expectedInTile(width * height);
    for (const RasterIsa isa : isas)
      for (int ty = 0; ty < height; ty += TileSize)
        for (int tx = 0; tx < width; tx += TileSize) {
          const TileRect tile{tx, ty, std::min(tx + TileSize, width), std::min(ty + TileSize, height)};
          for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
              const bool inTile = x >= tile.x0 && x < tile.x1 && y >= tile.y0 && y < tile.y1;
              expectedInTile[y * width + x] = inTile ? expected[y * width + x] : background;
            }
          std::fill(image.begin(), image.end(), background);
          RenderTargets targets = {};
          targets.colour = reinterpret_cast<BYTE*>(image.data());
          targets.colourPitch = width * 4;
          targets.colourFormat = {4, {16, 8, 0, alpha ? 24 : 0}, {8, 8, 8, alpha ? 8 : 0}, alpha ? 0xFF000000u : 0u};
          targets.width = width;
          targets.height = height;
          RasterBlock blockWithIsa = block;
          blockWithIsa.isa = isa;
          RasterizeTriangle(setup, extras, blockWithIsa, nullptr, targets, tile);
          ASSERT_EQ(image, expectedInTile) << "triangle " << n << (alpha ? ", with alpha" : "") << ", instruction set "
                                           << RasterIsaName(isa) << ", tile at " << tx << "," << ty;
        }
  }
  EXPECT_GT(drawn, 200);
  EXPECT_GT(large, 10);
}

TEST(FillConvention, Gouraud16MatchesThePlanesAtEveryPixel) {
  // Gouraud colour into 16-bit targets (the saver's default mode), drawn
  // eight pixels at a time where it can be: every covered pixel is the
  // colour planes' value there, quantized as Pack16 does it with the
  // pixel's own dither term, whichever lane or tail it fell in; the rest
  // keeps the background. Spans of every length from 1 to 70, with and
  // without dithering, for each 16-bit layout the device draws.
  constexpr int width = 70, height = 40;
  struct Layout {
    const char* name;
    TargetFormat format;
  } layouts[] = {
      {"R5G6B5", {2, {11, 5, 0, 0}, {5, 6, 5, 0}, 0}},
      {"X1R5G5B5", {2, {10, 5, 0, 0}, {5, 5, 5, 0}, 0}},
      {"A1R5G5B5", {2, {10, 5, 0, 15}, {5, 5, 5, 1}, 0x8000}},
      {"A4R4G4B4", {2, {8, 4, 0, 12}, {4, 4, 4, 4}, 0xF000}},
  };
  unsigned seed = 4242;
  const auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
  };
  const auto channel = [](std::uint32_t v) {  // 8.24 to 8.8, rounded half down as the rasterizer does
    const std::uint32_t t = v >> 16;
    return t > 128u ? t - 128u : 0u;
  };
  constexpr std::uint16_t background = 0x5A5A;
  int drawn = 0;
  for (const Layout& layout : layouts)
    for (bool dither : {false, true}) {
      DeviceState state;
      SetDefaultDeviceState(state, false, width, height);
      state.renderStates[D3DRENDERSTATE_DITHERENABLE] = dither;
      RasterBlock block;
      BuildRasterBlock(block, state, false, -1, DeviceRasterIsa());
      ASSERT_EQ(block.dither, dither);
      for (int n = 0; n < 60; ++n) {
        ScreenVertex v[3] = {};
        const int extent = 16 * (8 + next(90));
        const int ox = next(width * 16), oy = next(height * 16);
        for (ScreenVertex& p : v) {
          p.x = ox + next(extent) - extent / 2;
          p.y = oy + next(extent) - extent / 2;
          for (float& c : p.colour) c = static_cast<float>(next(1001)) / 1000.0f;
        }
        TriangleSetup setup;
        TriangleExtras extras;
        if (!SetupTriangle(v[0], v[1], v[2], v[0], block, 0, nullptr, setup, extras)) continue;
        ++drawn;
        const TileRect whole{0, 0, width, height};
        std::vector<std::uint16_t> expected(width * height, background), image(width * height, background);
        ForEachCoveredPixel(setup, whole, [&](int x, int y) {
          std::uint32_t c[4];
          for (int k = 0; k < 4; ++k)
            c[k] = setup.colour[k].at + setup.colour[k].dx * static_cast<std::uint32_t>(x - setup.anchorX) +
                   setup.colour[k].dy * static_cast<std::uint32_t>(y - setup.anchorY);
          expected[y * width + x] = Pack16(layout.format, channel(c[0]), channel(c[1]), channel(c[2]),
                                           channel(c[3]), DitherTerm(dither, x, y));
        });
        RenderTargets targets = {};
        targets.colour = reinterpret_cast<BYTE*>(image.data());
        targets.colourPitch = width * 2;
        targets.colourFormat = layout.format;
        targets.width = width;
        targets.height = height;
        RasterizeTriangle(setup, extras, block, nullptr, targets, whole);
        ASSERT_EQ(image, expected) << layout.name << (dither ? ", dithered" : "") << ", triangle " << n;
      }
    }
  EXPECT_GT(drawn, 300);
}

}  // namespace
