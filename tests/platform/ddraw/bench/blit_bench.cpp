// blit_bench.cpp: quorvellan-blit-bench, the frame's last copies measured
// through the COM interface on the offscreen host, at 1920x1080 and 3840x2160,
// with one thread (threads:1) and with one per core.
//
//   SameFormatBlt     X8R8G8B8 back buffer onto an off-screen X8R8G8B8 surface
//   Convert32To565    X8R8G8B8 onto R5G6B5
//   Convert565To32    R5G6B5 onto X8R8G8B8
//   Convert32To555    X8R8G8B8 onto A1R5G5B5
//   WindowedPresent   Blt(screenRect, back, NULL, DDBLT_WAIT) onto a clipped
//                     primary, and the host's copy to its screen
//   FlipPresent       Flip of a chain in the desktop's mode, and the host's copy
//   StretchedPresent  Flip of a chain in a smaller mode (1280x720 on 1920x1080,
//                     1920x1080 on 3840x2160), scaled onto the screen by the host
//   SmallBlt          same-format Blt of small squares: where the pool starts to pay
//
// Run: quorvellan-blit-bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <ddraw.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/pixel_formats.h"
#include "ddraw/surface_memory.h"
#include "ddraw/surface_test_hooks.h"
#include "host/offscreen/offscreen_display.h"

namespace {

HWND BenchWindow() { return reinterpret_cast<HWND>(std::uintptr_t{0xB100}); }

unsigned Cores() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores ? cores : 1;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "quorvellan-blit-bench: %s failed\n", what);
    std::exit(1);
  }
}

// A display of the desktop's size and a DirectDraw object copying with `threads`.
struct Stage {
  OffscreenDisplay display;
  IDirectDraw7* dd = nullptr;

  Stage(DWORD width, DWORD height, DWORD depth, unsigned threads)
      : display(OffscreenDisplayConfig{width, height, depth, 0}) {
    Check(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr) == DD_OK,
          "DirectDrawCreateEx");
    Check(SetDirectDrawCopyThreads(dd, threads) == DD_OK, "SetDirectDrawCopyThreads");
  }
  ~Stage() { dd->Release(); }

  IDirectDrawSurface7* Create(DDSURFACEDESC2 d) {
    IDirectDrawSurface7* s = nullptr;
    Check(dd->CreateSurface(&d, &s, nullptr) == DD_OK, "CreateSurface");
    return s;
  }
  IDirectDrawSurface7* Plain(PixelFormatId id, DWORD width, DWORD height) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    d.dwWidth = width;
    d.dwHeight = height;
    d.ddpfPixelFormat = PixelFormatOf(id);
    IDirectDrawSurface7* s = Create(d);
    Pattern(s);
    return s;
  }
  // Every byte set, so that conversions see varied channels.
  static void Pattern(IDirectDrawSurface7* s) {
    SurfaceMemory m{};
    Check(GetSurfaceMemory(s, m), "GetSurfaceMemory");
    for (DWORD y = 0; y < m.height; ++y)
      for (LONG x = 0; x < m.pitch; ++x) m.bits[std::ptrdiff_t(y) * m.pitch + x] = BYTE(x * 7 + y * 13);
  }
};

void Report(benchmark::State& state, DWORD width, DWORD height) {
  state.counters["ns/px"] = benchmark::Counter(double(width) * height, benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
  state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}

unsigned ThreadsOf(benchmark::State& state, int index) {
  return state.range(index) == 0 ? Cores() : unsigned(state.range(index));
}

void Convert(benchmark::State& state, PixelFormatId from, PixelFormatId to) {
  const DWORD w = DWORD(state.range(0)), h = DWORD(state.range(1));
  Stage stage(1024, 768, 32, ThreadsOf(state, 2));
  IDirectDrawSurface7* source = stage.Plain(from, w, h);
  IDirectDrawSurface7* target = stage.Plain(to, w, h);
  for (auto _ : state) {
    HRESULT r = target->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr);
    benchmark::DoNotOptimize(r);
  }
  Report(state, w, h);
  source->Release();
  target->Release();
}

void SameFormatBlt(benchmark::State& state) { Convert(state, PixelFormatId::X8R8G8B8, PixelFormatId::X8R8G8B8); }
void Convert32To565(benchmark::State& state) { Convert(state, PixelFormatId::X8R8G8B8, PixelFormatId::R5G6B5); }
void Convert565To32(benchmark::State& state) { Convert(state, PixelFormatId::R5G6B5, PixelFormatId::X8R8G8B8); }
void Convert32To555(benchmark::State& state) { Convert(state, PixelFormatId::A8R8G8B8, PixelFormatId::A1R5G5B5); }
void SmallBlt(benchmark::State& state) { Convert(state, PixelFormatId::X8R8G8B8, PixelFormatId::X8R8G8B8); }

void WindowedPresent(benchmark::State& state) {
  const DWORD w = DWORD(state.range(0)), h = DWORD(state.range(1));
  Stage stage(w, h, 32, ThreadsOf(state, 2));
  RECT screenRect{0, 0, LONG(w), LONG(h)};
  stage.display.SetWindowClientRect(BenchWindow(), screenRect);
  Check(stage.dd->SetCooperativeLevel(BenchWindow(), DDSCL_NORMAL) == DD_OK, "SetCooperativeLevel");
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* primary = stage.Create(d);
  IDirectDrawSurface7* back = stage.Plain(PixelFormatId::X8R8G8B8, w, h);
  IDirectDrawClipper* clipper = nullptr;
  Check(stage.dd->CreateClipper(0, &clipper, nullptr) == DD_OK, "CreateClipper");
  Check(clipper->SetHWnd(0, BenchWindow()) == DD_OK && primary->SetClipper(clipper) == DD_OK, "clipper");
  clipper->Release();
  for (auto _ : state) {
    HRESULT r = primary->Blt(&screenRect, back, nullptr, DDBLT_WAIT, nullptr);
    benchmark::DoNotOptimize(r);
  }
  Report(state, w, h);
  back->Release();
  primary->Release();
}

// A flip chain in `modeWidth` x `modeHeight` x `modeDepth` on a desktop of w x h x 32.
void Flip(benchmark::State& state, DWORD w, DWORD h, DWORD modeWidth, DWORD modeHeight, DWORD modeDepth,
          unsigned threads) {
  Stage stage(w, h, 32, threads);
  Check(stage.dd->SetCooperativeLevel(BenchWindow(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) == DD_OK,
        "SetCooperativeLevel");
  Check(stage.dd->SetDisplayMode(modeWidth, modeHeight, modeDepth, 0, 0) == DD_OK, "SetDisplayMode");
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
  d.dwBackBufferCount = 1;
  IDirectDrawSurface7* front = stage.Create(d);
  IDirectDrawSurface7* back = nullptr;
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  Check(front->GetAttachedSurface(&caps, &back) == DD_OK, "GetAttachedSurface");
  Stage::Pattern(front);
  Stage::Pattern(back);
  for (auto _ : state) {
    HRESULT r = front->Flip(nullptr, DDFLIP_WAIT);
    benchmark::DoNotOptimize(r);
  }
  Report(state, w, h);
  back->Release();
  front->Release();
}

void FlipPresent(benchmark::State& state) {
  const DWORD w = DWORD(state.range(0)), h = DWORD(state.range(1));
  Flip(state, w, h, w, h, 32, ThreadsOf(state, 2));
}

void StretchedPresent(benchmark::State& state) {
  const DWORD w = DWORD(state.range(0)), h = DWORD(state.range(1));
  const DWORD modeWidth = w == 1920 ? 1280 : 1920, modeHeight = w == 1920 ? 720 : 1080;
  Flip(state, w, h, modeWidth, modeHeight, DWORD(state.range(2)), ThreadsOf(state, 3));
}

// Width, height, threads (0: one per core).
void FrameSizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "threads"});
  for (int threads : {1, 0})
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) b->Args({w, h, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void StretchSizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "mode_bpp", "threads"});
  for (int threads : {1, 0})
    for (int depth : {32, 16})
      for (auto [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) b->Args({w, h, depth, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void SmallSizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h", "threads"});
  for (int threads : {1, 0})
    for (int side : {128, 192, 256, 384, 512, 1024}) b->Args({side, side, threads});
  b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(SameFormatBlt)->Apply(FrameSizes);
BENCHMARK(Convert32To565)->Apply(FrameSizes);
BENCHMARK(Convert565To32)->Apply(FrameSizes);
BENCHMARK(Convert32To555)->Apply(FrameSizes);
BENCHMARK(WindowedPresent)->Apply(FrameSizes);
BENCHMARK(FlipPresent)->Apply(FrameSizes);
BENCHMARK(StretchedPresent)->Apply(StretchSizes);
BENCHMARK(SmallBlt)->Apply(SmallSizes);

}  // namespace

BENCHMARK_MAIN();
