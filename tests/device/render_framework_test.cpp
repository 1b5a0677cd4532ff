// render_framework_test.cpp: the framework's calls, in order and with their
// arguments, against the recording DirectDraw; the result of each failing
// step; the z-buffer format choice; closing, presenting and recovering.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Copies the lists one after another into a single list, so a row can put the shared first line in
// front of the calls that differ. An empty part adds nothing.
Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A sequence that gets past the argument check starts with this line. When creation itself is
// refused, it is also the whole log.
const Lines kCreate{"DirectDrawCreateEx driver null iid IDirectDraw7 outer null"};

// [SECTION] OpenDisplay's calls
struct OpenRow {
  const char* name;
  bool preview;  // the child window, else the pop-up
  const GUID* device;
  // False passes a null mode. A windowed open accepts that, because its back buffer takes the size
  // of the window's client area.
  bool withMode;
  DWORD flags;
  // The complete log of one open, from DirectDrawCreateEx to the last call, in the text form the
  // recording gives it.
  Lines expected;
  DWORD fullscreen;
  DWORD width, height;
  // Full screen this is the mode's rectangle from 0,0. For the preview it is the client area in
  // screen coordinates: the parent's origin (100, 50) plus 320 x 240 gives 100,50 to 420,290.
  RECT screenRect;
  bool zBuffer;
};

// Opens a fresh framework for each row and compares the whole log, then the fields the open filled
// in. The z-buffer's caps follow the device: 0x24000 for the HAL and TnLHal rows, 0x20800 for RGB.
// Without OpenWithDepth the sequence stops after SetViewport, so neither the caps nor the formats
// are asked for. In the last row a mode of 800x600 is passed, yet the back buffer is still
// 320x240.
TEST_F(FrameworkTest, OpenDisplayMakesItsCallsInOrder) {
  const OpenRow rows[] = {
      {"full screen, hardware, depth", false, &IID_IDirect3DHALDevice, true, OpenFullScreen | OpenWithDepth,
       Join({kCreate,
             {"dd.SetCooperativeLevel popup 0x813", "dd.GetDisplayMode", "dd.SetDisplayMode 800x600x32 rate 75 flags 0x0",
              "dd.CreateSurface primary flags 0x21 caps 0x2218 backbuffers 1",
              "primary.GetAttachedSurface caps 0x4 0x0 0x0 0x0", "back.AddRef", "dd.QueryInterface IDirect3D7",
              "d3d.CreateDevice HAL target back", "device.SetViewport 0,0 800x600 z 0..1", "device.GetCaps",
              "back.GetSurfaceDesc", "d3d.EnumZBufferFormats HAL",
              "dd.CreateSurface z flags 0x1007 caps 0x24000 800x600 depth 32", "back.AddAttachedSurface z",
              "device.SetRenderTarget back flags 0x0"}}),
       1, 800, 600, RECT{0, 0, 800, 600}, true},
      {"full screen, transform-and-lighting hardware: video memory too", false, &IID_IDirect3DTnLHalDevice, true,
       OpenFullScreen | OpenWithDepth,
       Join({kCreate,
             {"dd.SetCooperativeLevel popup 0x813", "dd.GetDisplayMode", "dd.SetDisplayMode 800x600x32 rate 75 flags 0x0",
              "dd.CreateSurface primary flags 0x21 caps 0x2218 backbuffers 1",
              "primary.GetAttachedSurface caps 0x4 0x0 0x0 0x0", "back.AddRef", "dd.QueryInterface IDirect3D7",
              "d3d.CreateDevice TnLHal target back", "device.SetViewport 0,0 800x600 z 0..1", "device.GetCaps",
              "back.GetSurfaceDesc", "d3d.EnumZBufferFormats TnLHal",
              "dd.CreateSurface z flags 0x1007 caps 0x24000 800x600 depth 32", "back.AddAttachedSurface z",
              "device.SetRenderTarget back flags 0x0"}}),
       1, 800, 600, RECT{0, 0, 800, 600}, true},
      {"windowed, software, depth, no mode", true, &IID_IDirect3DRGBDevice, false, OpenWithDepth,
       Join({kCreate,
             {"dd.SetCooperativeLevel preview 0x808", "dd.GetDisplayMode", "dd.CreateSurface primary flags 0x1 caps 0x200",
              "dd.CreateClipper flags 0x0", "clipper.SetHWnd flags 0x0 window preview", "primary.SetClipper clipper",
              "clipper.Release", "dd.CreateSurface back flags 0x7 caps 0x2040 320x240", "dd.QueryInterface IDirect3D7",
              "d3d.CreateDevice RGB target back", "device.SetViewport 0,0 320x240 z 0..1", "device.GetCaps",
              "back.GetSurfaceDesc", "d3d.EnumZBufferFormats RGB",
              "dd.CreateSurface z flags 0x1007 caps 0x20800 320x240 depth 32", "back.AddAttachedSurface z",
              "device.SetRenderTarget back flags 0x0"}}),
       0, 320, 240, PreviewScreenRect, true},
      {"windowed, software, no depth: the mode is not read", true, &IID_IDirect3DRGBDevice, true, 0,
       Join({kCreate,
             {"dd.SetCooperativeLevel preview 0x808", "dd.GetDisplayMode", "dd.CreateSurface primary flags 0x1 caps 0x200",
              "dd.CreateClipper flags 0x0", "clipper.SetHWnd flags 0x0 window preview", "primary.SetClipper clipper",
              "clipper.Release", "dd.CreateSurface back flags 0x7 caps 0x2040 320x240", "dd.QueryInterface IDirect3D7",
              "d3d.CreateDevice RGB target back", "device.SetViewport 0,0 320x240 z 0..1"}}),
       0, 320, 240, PreviewScreenRect, false},
  };
  for (const OpenRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one recording, and the previous row's framework logged its closing calls when
    // it was destroyed. Without this they would stand in front of the new sequence.
    fake.calls.clear();
    // The refresh rate of 75 is there to be seen again in the full-screen rows as "rate 75"; a
    // rate dropped on the way to SetDisplayMode would show.
    const DDSURFACEDESC2 mode = Mode(800, 600, 32, 75);
    RenderFramework framework;
    EXPECT_EQ(framework.OpenDisplay(row.preview ? preview : popup, nullptr, row.device, row.withMode ? &mode : nullptr,
                                    row.flags),
              S_OK);
    // Equality of the whole list catches an extra or a swapped call as well as a missing one.
    EXPECT_EQ(fake.calls, row.expected);
    EXPECT_EQ(framework.window, row.preview ? preview : popup);
    EXPECT_EQ(framework.fullscreen, row.fullscreen);
    EXPECT_EQ(framework.width, row.width);
    EXPECT_EQ(framework.height, row.height);
    // A windowed PresentFrame blits to this rectangle, so a wrong edge here would put the picture
    // in the wrong place on the screen.
    EXPECT_EQ(framework.screenRect.left, row.screenRect.left);
    EXPECT_EQ(framework.screenRect.top, row.screenRect.top);
    EXPECT_EQ(framework.screenRect.right, row.screenRect.right);
    EXPECT_EQ(framework.screenRect.bottom, row.screenRect.bottom);
    EXPECT_TRUE(framework.directDraw && framework.direct3D && framework.device && framework.primarySurface &&
                framework.backBuffer);
    EXPECT_EQ(framework.zBuffer != nullptr, row.zBuffer);
  }
}

// [SECTION] Failures
struct FailureRow {
  bool preview;
  // A longer prefix narrows the failure: "dd.CreateSurface z" leaves the primary surface's
  // creation working, so the open gets as far as the z-buffer.
  const char* failing;  // the call made to fail (a prefix of its line)
  HRESULT code;         // what it answers
  // Usually the code of the step that failed. DDERR_OUTOFVIDEOMEMORY from a surface creation comes
  // through unchanged, while another failure of the same call becomes the step's own code: for the
  // primary surface DDERR_OUTOFMEMORY turns into ErrPrimarySurface.
  HRESULT expected;     // what OpenDisplay returns
};

// Makes one call fail per row and checks three things: the result, that the object is empty after
// a failed open, and that no reference is left behind. The rows follow the order of the calls, so
// each one fails with everything made by the earlier steps still to be given back.
TEST_F(FrameworkTest, EachFailingStepGivesItsCodeAndLeavesTheObjectEmpty) {
  const FailureRow rows[] = {
      {false, "DirectDrawCreateEx", DDERR_GENERIC, ErrDirectDrawCreate},
      {false, "dd.SetCooperativeLevel popup 0x813", DDERR_EXCLUSIVEMODEALREADYSET, ErrCooperativeLevel},
      {false, "dd.SetDisplayMode", DDERR_UNSUPPORTEDMODE, ErrDisplayMode},
      {false, "dd.CreateSurface primary", DDERR_OUTOFVIDEOMEMORY, DDERR_OUTOFVIDEOMEMORY},
      {false, "dd.CreateSurface primary", DDERR_OUTOFMEMORY, ErrPrimarySurface},
      {false, "primary.GetAttachedSurface", DDERR_NOTFOUND, ErrBackBuffer},
      {false, "dd.QueryInterface", E_NOINTERFACE, ErrDirect3DQuery},
      {false, "d3d.CreateDevice", D3DERR_INVALID_DEVICE, ErrCreateDevice},
      {false, "device.SetViewport", DDERR_INVALIDPARAMS, ErrViewport},
      {false, "d3d.EnumZBufferFormats", D3DERR_INVALID_DEVICE, ErrZBuffer},  // nothing enumerated, nothing found
      {false, "dd.CreateSurface z", DDERR_OUTOFVIDEOMEMORY, DDERR_OUTOFVIDEOMEMORY},
      {false, "dd.CreateSurface z", DDERR_INVALIDPIXELFORMAT, ErrZBuffer},
      {false, "back.AddAttachedSurface", DDERR_CANNOTATTACHSURFACE, ErrZBuffer},
      {false, "device.SetRenderTarget", DDERR_GENERIC, ErrZBuffer},
      {true, "dd.SetCooperativeLevel preview 0x808", DDERR_GENERIC, ErrCooperativeLevel},
      {true, "dd.CreateSurface primary", DDERR_OUTOFVIDEOMEMORY, DDERR_OUTOFVIDEOMEMORY},
      {true, "dd.CreateSurface primary", DDERR_INVALIDCAPS, ErrPrimarySurface},
      {true, "dd.CreateClipper", DDERR_OUTOFMEMORY, ErrClipper},
      {true, "dd.CreateSurface back", DDERR_OUTOFVIDEOMEMORY, DDERR_OUTOFVIDEOMEMORY},
      {true, "dd.CreateSurface back", DDERR_INVALIDCAPS, ErrBackBuffer},
      // Results the framework does not look at.
      {true, "clipper.SetHWnd", DDERR_INVALIDPARAMS, S_OK},
      {true, "primary.SetClipper", DDERR_INVALIDPARAMS, S_OK},
      {false, "device.GetCaps", DDERR_GENERIC, S_OK},
  };
  for (const FailureRow& row : rows) {
    SCOPED_TRACE(std::string(row.failing) + (row.preview ? ", windowed" : ", full screen"));
    // A recording of its own for each row keeps a scripted failure from reaching the next one.
    RecordingDirectDraw script;
    theRecordingDirectDraw = &script;
    // The window names are part of the recorded lines. A prefix such as "dd.SetCooperativeLevel
    // popup 0x813" can match only once the window has its name.
    script.NameWindow(popup, "popup");
    script.NameWindow(preview, "preview");
    script.Fail(row.failing, row.code);
    const DDSURFACEDESC2 mode = Mode(640, 480, 32);
    const HWND window = row.preview ? preview : popup;
    {
      // Lives in an inner block so that its destructor has run before the references are counted.
      // For the rows that end in S_OK, that destructor is what closes the display.
      RenderFramework framework;
      // Depth is asked for in both kinds of window; otherwise the rows that fail on the z-buffer
      // would never reach their call.
      const DWORD flags = (row.preview ? 0 : OpenFullScreen) | OpenWithDepth;
      EXPECT_EQ(framework.OpenDisplay(window, nullptr, &IID_IDirect3DHALDevice, &mode, flags), row.expected);
      if (row.expected != S_OK) {
        EXPECT_TRUE(Empty(framework));
        if (script.calls.size() > 1) {  // past DirectDrawCreateEx: CloseDisplay ran
          // The DirectDraw object goes last, after whatever was made from it.
          EXPECT_EQ(script.calls.back(), "dd.Release");
        } else {
          // Creation was refused, so there is no object to release and no second call.
          EXPECT_EQ(script.calls, kCreate);
        }
      }
    }
    // Whatever was made is given back; only a flip chain's extra reference
    // on its back buffer is left to the chain (see below).
    Lines held = script.StillReferenced();
    // Removes exactly one leftover reference. A "back 2" would stay in the list and fail the
    // check, and in rows that failed before there was a back buffer nothing matches.
    if (!row.preview) std::erase(held, "back 1");
    EXPECT_EQ(held, Lines{});
    // The script dies at the end of this pass, so the pointer must go back to the fixture's
    // recording first. DirectDrawCreateEx would otherwise call into a destroyed object.
    theRecordingDirectDraw = &fake;
  }
}

// The arguments are checked before anything is touched. A null mode is an error only together with
// OpenFullScreen; windowed opens elsewhere pass one and succeed.
TEST_F(FrameworkTest, BadArgumentsChangeNothingAndCallNothing) {
  const DDSURFACEDESC2 mode = Mode(640, 480, 16);
  struct Row {
    const char* name;
    HWND window;
    const GUID* device;
    const DDSURFACEDESC2* mode;
    DWORD flags;
  } rows[] = {
      {"no window", nullptr, &IID_IDirect3DRGBDevice, &mode, OpenFullScreen},
      {"no device identifier", popup, nullptr, &mode, OpenFullScreen | OpenWithDepth},
      {"full screen without a mode", popup, &IID_IDirect3DRGBDevice, nullptr, OpenFullScreen | OpenWithDepth},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RenderFramework framework;
    EXPECT_EQ(framework.OpenDisplay(row.window, nullptr, row.device, row.mode, row.flags), E_INVALIDARG);
    // The log is not cleared between rows, so a call made by an earlier row would show here too.
    EXPECT_EQ(fake.calls, Lines{});
    // The window is still null even in the rows that passed a valid one: refused arguments are not
    // stored.
    EXPECT_EQ(framework.window, nullptr);
    EXPECT_EQ(framework.fullscreen, 0u);
    EXPECT_TRUE(Empty(framework));
  }
}

// What counts is the desktop's present depth, not the requested one: the mode asks for 16 bits and
// the open still fails. The check comes right after GetDisplayMode, so no SetDisplayMode is
// logged. Closing then sets the cooperative level to 0x8 before it releases the object.
TEST_F(FrameworkTest, APalettisedDesktopFailsEveryOpenBeforeAnyModeChange) {
  fake.desktopBits = 8;
  const DDSURFACEDESC2 mode = Mode(640, 480, 16);
  const struct {
    HWND window;
    DWORD flags;
    const char* level;
  } rows[] = {{popup, OpenFullScreen | OpenWithDepth, "0x813"}, {preview, OpenWithDepth, "0x808"}};
  for (const auto& row : rows) {
    fake.calls.clear();
    RenderFramework framework;
    EXPECT_EQ(framework.OpenDisplay(row.window, nullptr, &IID_IDirect3DRGBDevice, &mode, row.flags), ErrColourDepth);
    const std::string name = row.window == popup ? "popup" : "preview";
    EXPECT_EQ(fake.calls, Join({kCreate,
                                {"dd.SetCooperativeLevel " + name + " " + row.level, "dd.GetDisplayMode",
                                 "dd.SetCooperativeLevel " + name + " 0x8", "dd.Release"}}));
    EXPECT_TRUE(Empty(framework));
  }
}

// [SECTION] The z-buffer
TEST_F(FrameworkTest, ADeviceThatSortsWithoutDepthGetsNoZBuffer) {
  // A second capability is set beside the one that matters, so the framework has to test the
  // single bit; comparing the whole value would miss it.
  fake.rasterCaps = D3DPRASTERCAPS_ZBUFFERLESSHSR | D3DPRASTERCAPS_DITHER;
  const DDSURFACEDESC2 mode = Mode(640, 480, 16);
  RenderFramework framework;
  EXPECT_EQ(framework.OpenDisplay(popup, nullptr, &IID_IDirect3DHALDevice, &mode, OpenFullScreen | OpenWithDepth), S_OK);
  EXPECT_EQ(framework.zBuffer, nullptr);
  // The sequence ends at the capabilities: no format is enumerated and no surface made, and the
  // open still counts as a success.
  EXPECT_EQ(fake.calls.back(), "device.GetCaps");
}

// The first enumeration looks for the back buffer's depth, the second for 16 bits. With a 32-bit
// back buffer and 24 and 16 offered, the first pass finds nothing and the second takes 16. With a
// 16-bit back buffer and 24 and 32 offered, both passes look for 16 and fail, hence two
// enumerations and ErrZBuffer. A 24-bit format is not taken even when it is the only one.
TEST_F(FrameworkTest, TheZBufferTakesTheBackBuffersDepthElse16Bits) {
  struct Row {
    DWORD backBits;
    std::vector<DWORD> offered;
    HRESULT result;
    DWORD depth;  // of the z-buffer made
    std::size_t enumerations;
  } rows[] = {
      {32, {16, 32}, S_OK, 32, 1},
      {16, {32, 16}, S_OK, 16, 1},
      {32, {24, 16}, S_OK, 16, 2},  // no 32-bit format: the 16-bit one
      {32, {24}, ErrZBuffer, 0, 2},
      {16, {24, 32}, ErrZBuffer, 0, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.backBits);
    // The enumerations are counted below, so those of earlier rows must be gone.
    fake.calls.clear();
    fake.zBufferDepths = row.offered;
    // Full screen, the mode's depth becomes the back buffer's, which is how a row chooses the
    // depth looked for first.
    const DDSURFACEDESC2 mode = Mode(640, 480, row.backBits);
    RenderFramework framework;
    EXPECT_EQ(framework.OpenDisplay(popup, nullptr, &IID_IDirect3DRGBDevice, &mode, OpenFullScreen | OpenWithDepth),
              row.result);
    EXPECT_EQ(fake.CallsStartingWith({"d3d.EnumZBufferFormats"}).size(), row.enumerations);
    if (row.result != S_OK) {
      EXPECT_EQ(fake.CallsStartingWith({"dd.CreateSurface z"}), Lines{});
      // There is no z-buffer to describe, and the checks below would go through a null pointer.
      continue;
    }
    // The whole enumerated format is the request: its size, flags and mask too.
    DDSURFACEDESC2 z{};
    // DirectDraw expects the structure's size to be filled in before GetSurfaceDesc is called.
    z.dwSize = sizeof z;
    ASSERT_NE(framework.zBuffer, nullptr);
    framework.zBuffer->GetSurfaceDesc(&z);
    EXPECT_EQ(z.dwWidth, 640u);
    EXPECT_EQ(z.dwHeight, 480u);
    EXPECT_EQ(z.ddpfPixelFormat.dwSize, sizeof(DDPIXELFORMAT));
    EXPECT_EQ(z.ddpfPixelFormat.dwFlags, DDPF_ZBUFFER);
    EXPECT_EQ(z.ddpfPixelFormat.dwZBufferBitDepth, row.depth);
    EXPECT_EQ(z.ddpfPixelFormat.dwZBitMask, row.depth == 32 ? 0xFFFFFFFFu : 0xFFFFu);
  }
}

// The request works both ways: it brings in the wanted depth and takes away the format found. A
// 16-bit format against a wanted 24 returns DDENUMRET_OK, so the enumeration goes on. A 24-bit one
// is copied and DDENUMRET_CANCEL ends the enumeration, which is why the first match wins.
TEST(MatchZBufferFormat, TakesTheFirstFormatOfTheWantedDepthWhole) {
  DDPIXELFORMAT request{};
  request.dwZBufferBitDepth = 24;
  DDPIXELFORMAT shallow{sizeof(DDPIXELFORMAT), DDPF_ZBUFFER, 0, {16}, {0}, {0xFFFF}, {0}, {0}};
  // Only the depth decides: this format also carries stencil bits and is accepted all the same.
  DDPIXELFORMAT deep{sizeof(DDPIXELFORMAT), DDPF_ZBUFFER | DDPF_STENCILBUFFER, 0, {24}, {8}, {0xFFFFFF00u}, {0xFF}, {0}};
  EXPECT_EQ(MatchZBufferFormat(&shallow, &request), DDENUMRET_OK);
  EXPECT_EQ(request.dwSize, 0u);  // untouched: still nothing found
  EXPECT_EQ(MatchZBufferFormat(&deep, &request), DDENUMRET_CANCEL);
  // Comparing all the bytes shows that the flags, stencil depth and masks were copied along with
  // the depth.
  EXPECT_EQ(std::memcmp(&request, &deep, sizeof request), 0);
}

// [SECTION] Closing
TEST_F(FrameworkTest, CloseDisplayReleasesInOrderOnceAndTheSecondCallDoesNothing) {
  const DDSURFACEDESC2 mode = Mode(640, 480, 16);
  RenderFramework framework;
  ASSERT_EQ(framework.OpenDisplay(popup, nullptr, &IID_IDirect3DHALDevice, &mode, OpenFullScreen | OpenWithDepth),
            S_OK);
  // Marks where the open's calls end, so that only the closing calls are compared.
  const std::size_t opened = fake.calls.size();
  EXPECT_EQ(framework.CloseDisplay(), S_OK);
  // The cooperative level is changed while the DirectDraw object still exists, the device goes
  // before the surfaces it draws to, and the DirectDraw object goes last.
  EXPECT_EQ(Lines(fake.calls.begin() + std::ptrdiff_t(opened), fake.calls.end()),
            (Lines{"dd.SetCooperativeLevel popup 0x8", "device.Release", "back.Release", "z.Release",
                   "primary.Release", "d3d.Release", "dd.Release"}));
  EXPECT_TRUE(Empty(framework));
  const std::size_t closed = fake.calls.size();
  // The first close left the fields null, so the second finds nothing to release and still returns
  // S_OK.
  EXPECT_EQ(framework.CloseDisplay(), S_OK);
  EXPECT_EQ(fake.calls.size(), closed);
}

// A holder outside the framework changes only the result of CloseDisplay. The fields are cleared
// and the other objects released as usual, so the caller must not take ErrStillReferenced to mean
// that the display is still open.
TEST_F(FrameworkTest, AReferenceHeldElsewhereIsReportedButEverythingIsStillReleased) {
  for (const char* holder : {"device", "dd"}) {
    SCOPED_TRACE(holder);
    RenderFramework framework;
    // Opened windowed because a flip chain would leave its own back buffer reference in the list
    // checked below.
    ASSERT_EQ(framework.OpenDisplay(preview, nullptr, &IID_IDirect3DRGBDevice, nullptr, OpenWithDepth), S_OK);
    IUnknown* held = std::string(holder) == "device" ? static_cast<IUnknown*>(framework.device)
                                                     : static_cast<IUnknown*>(framework.directDraw);
    held->AddRef();
    EXPECT_EQ(framework.CloseDisplay(), ErrStillReferenced);
    EXPECT_TRUE(Empty(framework));
    // The framework's own reference is gone; the one left is the reference added above.
    EXPECT_EQ(fake.StillReferenced(), Lines{std::string(holder) + " 1"});
    held->Release();
    EXPECT_EQ(fake.StillReferenced(), Lines{});
  }
}

// Full screen, GetAttachedSurface hands out one reference and the framework adds another, which
// makes two. CloseDisplay releases the back buffer once, so one remains. Windowed, the back buffer
// comes from CreateSurface with a single reference and nothing remains.
TEST_F(FrameworkTest, TheFlipChainsBackBufferKeepsOneExtraReference) {
  struct Row {
    bool fullScreen;
    ULONG whileOpen;  // the back buffer's references the framework holds
    Lines heldAfterClose;
  } rows[] = {{true, 2, {"back 1"}}, {false, 1, {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fullScreen ? "full screen" : "windowed");
    RecordingDirectDraw script;
    theRecordingDirectDraw = &script;
    const DDSURFACEDESC2 mode = Mode(640, 480, 16);
    RenderFramework framework;
    ASSERT_EQ(framework.OpenDisplay(row.fullScreen ? popup : preview, nullptr, &IID_IDirect3DRGBDevice, &mode,
                                    (row.fullScreen ? OpenFullScreen : 0) | OpenWithDepth),
              S_OK);
    // The cast holds because the framework's surfaces were made by the recording, whose own type
    // can tell its reference count.
    EXPECT_EQ(static_cast<RecordingDirectDraw::Surface*>(framework.backBuffer)->References(), row.whileOpen);
    EXPECT_EQ(framework.CloseDisplay(), S_OK);
    EXPECT_EQ(script.StillReferenced(), row.heldAfterClose);
    theRecordingDirectDraw = &fake;
  }
}

// [SECTION] Presenting and recovering
TEST_F(FrameworkTest, PresentFrameFlipsOrBlitsTheRectangleTakenAtOpenAndPassesTheResultOn) {
  const DDSURFACEDESC2 mode = Mode(640, 480, 16);
  struct Row {
    const char* name;
    bool open;
    bool fullScreen;
    // Scripted for both Flip and Blt, since a row uses only one of them. S_OK makes the scripted
    // call succeed.
    HRESULT platformAnswer;
    HRESULT expected;
    Lines calls;
  } rows[] = {
      {"empty", false, true, S_OK, ErrNothingToPresent, {}},
      {"full screen", true, true, S_OK, S_OK, {"primary.Flip target null flags 0x1"}},
      {"full screen, surfaces lost", true, true, DDERR_SURFACELOST, DDERR_SURFACELOST,
       {"primary.Flip target null flags 0x1"}},
      {"windowed", true, false, S_OK, S_OK,
       {"primary.Blt dest 100,50,420,290 source back rect null flags 0x1000000 fx null"}},
      {"windowed, surfaces lost", true, false, DDERR_SURFACELOST, DDERR_SURFACELOST,
       {"primary.Blt dest 100,50,420,290 source back rect null flags 0x1000000 fx null"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingDirectDraw script;
    theRecordingDirectDraw = &script;
    script.Fail("primary.Flip", row.platformAnswer);
    script.Fail("primary.Blt", row.platformAnswer);
    RenderFramework framework;
    if (row.open) {
      ASSERT_EQ(framework.OpenDisplay(row.fullScreen ? popup : preview, nullptr, &IID_IDirect3DRGBDevice, &mode,
                                      (row.fullScreen ? OpenFullScreen : 0) | OpenWithDepth),
                S_OK);
    }
    // Drops the calls of the open, leaving only what PresentFrame does. The empty row must leave
    // the list empty.
    script.calls.clear();
    EXPECT_EQ(framework.PresentFrame(), row.expected);
    EXPECT_EQ(script.calls, row.calls);
    // Closes while this row's recording is still the installed one; the destructor then has
    // nothing left to do.
    framework.CloseDisplay();
    theRecordingDirectDraw = &fake;
  }
}

// PresentFrame uses the rectangle stored by OpenDisplay and does not ask the window again. A
// window that moves after the open is therefore still drawn at its old place until the display is
// opened anew.
TEST_F(FrameworkTest, TheWindowedRectangleStaysTheOneTakenAtOpen) {
  RenderFramework framework;
  ASSERT_EQ(framework.OpenDisplay(preview, nullptr, &IID_IDirect3DRGBDevice, nullptr, OpenWithDepth), S_OK);
  // The fixture checks IsWindow before it destroys its windows, so doing it here does not lead to
  // a second destruction.
  DestroyWindow(preview);  // its geometry cannot be asked for any more
  fake.calls.clear();
  EXPECT_EQ(framework.PresentFrame(), S_OK);
  EXPECT_EQ(fake.calls, Lines{"primary.Blt dest 100,50,420,290 source back rect null flags 0x1000000 fx null"});
}

// The answer of RestoreAllSurfaces is dropped. A caller cannot tell from this result whether the
// surfaces are back; PresentFrame is the call that passes DDERR_SURFACELOST on.
TEST_F(FrameworkTest, RecoverSurfacesRestoresAllAndAlwaysSucceeds) {
  for (HRESULT answer : {S_OK, DDERR_SURFACELOST}) {
    RecordingDirectDraw script;
    theRecordingDirectDraw = &script;
    script.Fail("dd.RestoreAllSurfaces", answer);
    RenderFramework framework;
    ASSERT_EQ(framework.OpenDisplay(preview, nullptr, &IID_IDirect3DRGBDevice, nullptr, OpenWithDepth), S_OK);
    script.calls.clear();
    EXPECT_EQ(framework.RecoverSurfaces(), S_OK);
    EXPECT_EQ(script.calls, Lines{"dd.RestoreAllSurfaces"});
    framework.CloseDisplay();
    theRecordingDirectDraw = &fake;
  }
}

// Device selection tries one device after another on the same framework, so a failed open must
// leave no trace. The second open is compared with the log of an untouched object.
TEST_F(FrameworkTest, AnOpenAfterAFailedOneStartsFromAnEmptyObject) {
  // Only the HAL device is refused, so the second open, with the RGB device, goes through.
  fake.Fail("d3d.CreateDevice HAL", D3DERR_INVALID_DEVICE);
  const DDSURFACEDESC2 mode = Mode(640, 480, 16);
  RenderFramework framework;
  const DWORD flags = OpenFullScreen | OpenWithDepth;
  ASSERT_EQ(framework.OpenDisplay(popup, nullptr, &IID_IDirect3DHALDevice, &mode, flags), ErrCreateDevice);
  // The failed open and its clean-up end here; the calls after this point belong to the second
  // open.
  const std::size_t failed = fake.calls.size();
  ASSERT_EQ(framework.OpenDisplay(popup, nullptr, &IID_IDirect3DRGBDevice, &mode, flags), S_OK);
  // The same calls as on a fresh object, a new DirectDraw object first.
  RecordingDirectDraw fresh;
  theRecordingDirectDraw = &fresh;
  // The fixture's recording knows this name already. Without it here the cooperative level lines
  // would differ.
  fresh.NameWindow(popup, "popup");
  {
    RenderFramework other;
    ASSERT_EQ(other.OpenDisplay(popup, nullptr, &IID_IDirect3DRGBDevice, &mode, flags), S_OK);
    EXPECT_EQ(Lines(fake.calls.begin() + std::ptrdiff_t(failed), fake.calls.end()), fresh.calls);
  }
  theRecordingDirectDraw = &fake;
  // The memory kind belongs to the second open's software device; nothing from the refused
  // hardware attempt may survive in it.
  EXPECT_EQ(framework.zBufferMemory, DDSCAPS_SYSTEMMEMORY);
}

}  // namespace
