// bench_main.cpp: quorvellan-bench, the software device under the saver's
// frame load. For 640x480, 1920x1080 and 3840x2160 with 50 and 500 balls,
// on all hardware threads and on one, it draws the saver's frame (the
// scene's DrawFrame, after its PrepareDeviceState) in the static view on an
// arena that is started and never stepped, into a 32-bit back buffer on the
// offscreen host, copies it to the primary surface with Blt as the windowed
// framework presents, and prints the median frame time, frames per second,
// the ratio to the clear-and-copy floor (the same Clear and Blt without any
// drawing, measured in the same run), the device's part alone (the frame
// without the final Blt) and the heap allocations per frame.
//
// Usage: quorvellan-bench [--frames N] [--dump PREFIX] [--only WIDTH BALLS THREADS] [--draw-only] [--whole-frame]
//                         [--paced HZ [--seconds S]] [--hardware]
//   --frames N     frames measured per row (default 60), after a warm-up
//   --dump PREFIX  also write each row's last frame as PREFIX-WxH-B.ppm
//   --only W B T   just the row of width W, B balls and T threads (for profiling)
//   --draw-only    measure only the frame without the Blt (for profiling the device)
//   --whole-frame  the saver's RunFrame table instead (whole_frame_bench.h); --frames applies
//   --paced HZ     the CPU cost of RunFrame paced by a display at HZ instead (paced_bench.h)
//   --seconds S    the measured stretch of each --paced row (default 3)
//   --hardware     --whole-frame and --paced on the hardware device (OpenGL) instead of the software one
//
// Depends on: the platform library (DirectDraw, the device, the offscreen
// host), the arena (start positions, meshes, paddle lights) and the scene
// (device state, frame).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <d3d.h>
#include <ddraw.h>

#include "arena/arena.h"
#include "arena/random_source.h"
#include "d3d/device.h"
#include "host/offscreen/offscreen_display.h"
#include "scene/frame_drawing.h"
#include "scene/scene_device.h"
#include "scene/scene_meshes.h"
#include "paced_bench.h"
#include "whole_frame_bench.h"

// [SECTION] Allocation counter: every global new in this program counts.
namespace {
std::atomic<unsigned long long> allocationCount{0};
}  // namespace

void* operator new(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

HWND BenchWindow() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0xBE00)); }

// One frame of the arena as it stands: the paddle lights the arena step
// would place, then the scene's frame. Without the step every frame of a row
// draws the same scene (the stray-ball recovery finds no ball outside the
// square); the first frame on a device is drawn from the device's initial
// view, since DrawFrame sets the camera for the frame after, and falls in
// Measure's warm-up.
void DrawFrozenFrame(IDirect3DDevice7* device) {
  SetPaddleLights(device, theArena);
  DrawFrame(device);
}

struct Options {
  int frames = 60;
  std::string dumpPrefix;
  DWORD onlyWidth = 0;  // 0: every row
  int onlyBalls = 0;
  unsigned onlyThreads = 0;
  bool drawOnly = false;  // skip the floor and the full frame
  bool wholeFrame = false;  // the RunFrame table instead
  double pacedHz = 0;       // > 0: the paced table instead
  double seconds = 3;       // its measured stretch per row
  bool hardware = false;    // --whole-frame and --paced through the saver's ladder, on the hardware device
};

// One display, DirectDraw object, primary, back buffer, z-buffer and device,
// opened as the windowed render framework opens them.
class BenchDisplay {
 public:
  BenchDisplay(DWORD width, DWORD height) : display_(OffscreenDisplayConfig{width, height, 32, 0}) {
    screen_ = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    display_.SetWindowClientRect(BenchWindow(), screen_);
    if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd_), IID_IDirectDraw7, nullptr))) return;
    dd_->SetCooperativeLevel(BenchWindow(), DDSCL_NORMAL);
    DDSURFACEDESC2 d = Describe(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE, 0, 0);
    if (FAILED(dd_->CreateSurface(&d, &primary_, nullptr))) return;
    d = Describe(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, width, height);
    if (FAILED(dd_->CreateSurface(&d, &back_, nullptr))) return;
    if (FAILED(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d_)))) return;
    if (FAILED(d3d_->CreateDevice(IID_IDirect3DRGBDevice, back_, &device_))) return;
    D3DVIEWPORT7 viewport = {0, 0, width, height, 0.0f, 1.0f};
    device_->SetViewport(&viewport);
    // The z-buffer comes after the device, as in the framework; z testing stays off.
    DDSURFACEDESC2 z = Describe(0, 0, 0, 0);
    back_->GetSurfaceDesc(&z);
    z.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
    z.ddpfPixelFormat.dwSize = 0;
    d3d_->EnumZBufferFormats(IID_IDirect3DRGBDevice, &MatchDepth, &z.ddpfPixelFormat);
    if (FAILED(dd_->CreateSurface(&z, &zBuffer_, nullptr))) return;
    back_->AddAttachedSurface(zBuffer_);
    ok_ = SUCCEEDED(device_->SetRenderTarget(back_, 0));
  }
  ~BenchDisplay() {
    if (device_) device_->Release();
    if (zBuffer_) zBuffer_->Release();
    if (back_) back_->Release();
    if (primary_) primary_->Release();
    if (d3d_) d3d_->Release();
    if (dd_) dd_->Release();
  }
  BenchDisplay(const BenchDisplay&) = delete;
  BenchDisplay& operator=(const BenchDisplay&) = delete;

  bool Ok() const { return ok_; }
  IDirect3DDevice7* Device() const { return device_; }
  HRESULT Present() { return primary_->Blt(&screen_, back_, nullptr, DDBLT_WAIT, nullptr); }

  void Dump(const std::string& path) {
    DDSURFACEDESC2 d = Describe(0, 0, 0, 0);
    if (FAILED(back_->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fprintf(f, "P6\n%u %u\n255\n", d.dwWidth, d.dwHeight);
      for (DWORD y = 0; y < d.dwHeight; ++y)
        for (DWORD x = 0; x < d.dwWidth; ++x) {
          const DWORD p = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(d.lpSurface) + y * d.lPitch)[x];
          const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                        static_cast<unsigned char>(p)};
          std::fwrite(rgb, 1, 3, f);
        }
      std::fclose(f);
    }
    back_->Unlock(nullptr);
  }

 private:
  static DDSURFACEDESC2 Describe(DWORD flags, DWORD caps, DWORD width, DWORD height) {
    DDSURFACEDESC2 d = {};
    d.dwSize = sizeof d;
    d.dwFlags = flags;
    d.ddsCaps.dwCaps = caps;
    d.dwWidth = width;
    d.dwHeight = height;
    d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    return d;
  }
  static HRESULT CALLBACK MatchDepth(LPDDPIXELFORMAT format, LPVOID context) {  // MatchZBufferFormat
    auto* request = static_cast<DDPIXELFORMAT*>(context);
    if (format->dwZBufferBitDepth != request->dwRGBBitCount) return DDENUMRET_OK;
    *request = *format;
    return DDENUMRET_CANCEL;
  }

  OffscreenDisplay display_;
  RECT screen_;
  IDirectDraw7* dd_ = nullptr;
  IDirect3D7* d3d_ = nullptr;
  IDirect3DDevice7* device_ = nullptr;
  IDirectDrawSurface7* primary_ = nullptr;
  IDirectDrawSurface7* back_ = nullptr;
  IDirectDrawSurface7* zBuffer_ = nullptr;
  bool ok_ = false;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

struct Measurement {
  double milliseconds;
  double allocationsPerFrame;
};

template <typename Frame>
Measurement Measure(int frames, Frame frame) {
  for (int i = 0; i < 5; ++i) frame();  // warm-up: caches grow to the scene's size here
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(frames));
  const unsigned long long before = allocationCount.load();
  for (int i = 0; i < frames; ++i) {
    const Clock::time_point start = Clock::now();
    frame();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  const unsigned long long allocations = allocationCount.load() - before - 0;  // `times` was reserved beforehand
  return {Median(times), static_cast<double>(allocations) / frames};
}

int ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--frames" && i + 1 < argc) {
      options.frames = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--dump" && i + 1 < argc) {
      options.dumpPrefix = argv[++i];
    } else if (arg == "--draw-only") {
      options.drawOnly = true;
    } else if (arg == "--whole-frame") {
      options.wholeFrame = true;
    } else if (arg == "--paced" && i + 1 < argc && std::atof(argv[i + 1]) > 0) {
      options.pacedHz = std::atof(argv[++i]);
    } else if (arg == "--hardware") {
      options.hardware = true;
    } else if (arg == "--seconds" && i + 1 < argc && std::atof(argv[i + 1]) > 0) {
      options.seconds = std::atof(argv[++i]);
    } else if (arg == "--only" && i + 3 < argc) {
      options.onlyWidth = static_cast<DWORD>(std::atoi(argv[++i]));
      options.onlyBalls = std::atoi(argv[++i]);
      options.onlyThreads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
    } else {
      std::fprintf(stderr,
                   "usage: %s [--frames N] [--dump PREFIX] [--only WIDTH BALLS THREADS] [--draw-only] [--whole-frame]\n"
                   "       [--paced HZ [--seconds S]] [--hardware]\n",
                   argv[0]);
      return 2;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int bad = ParseOptions(argc, argv, options)) return bad;
  if (options.pacedHz > 0) return RunPacedBench(options.pacedHz, options.seconds, options.hardware);
  if (options.wholeFrame)
    return RunWholeFrameBench(options.frames, [] { return allocationCount.load(); }, options.hardware);
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  struct Size {
    DWORD width, height;
  };
  const Size sizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};
  const int ballCounts[] = {50, 500};

  std::printf("quorvellan-bench: static view, floor + N balls + 4 paddles, 4 point lights, Gouraud, dithering on,\n");
  std::printf("32-bit back buffer copied to the primary with Blt; median of %d frames; %u hardware threads\n\n",
              options.frames, hardware);
  std::printf("%-10s %5s %7s %10s %9s %10s %7s %10s %12s\n", "size", "balls", "threads", "ms/frame", "fps",
              "floor ms", "ratio", "draw ms", "allocs/frame");
  bool allocationFree = true;
  for (const Size& size : sizes) {
    if (options.onlyWidth && size.width != options.onlyWidth) continue;
    BenchDisplay display(size.width, size.height);
    if (!display.Ok()) {
      std::fprintf(stderr, "quorvellan-bench: cannot open a %ux%u display\n", size.width, size.height);
      return 1;
    }
    IDirect3DDevice7* device = display.Device();
    PrepareDeviceState(BenchWindow(), device);
    for (int balls : ballCounts) {
      if (options.onlyWidth && balls != options.onlyBalls) continue;
      theRandomSource.state = RandomSourceInitialState;  // the balls of a fresh saver start
      StartArena(balls, 1);
      for (unsigned threads : {hardware, 1u}) {
        if (options.onlyWidth) threads = options.onlyThreads;
        SetSoftwareDeviceThreads(device, threads);
        const auto measureUnlessDrawOnly = [&](auto frame) {
          return options.drawOnly ? Measurement{0.0, 0.0} : Measure(options.frames, frame);
        };
        const Measurement floor = measureUnlessDrawOnly([&] {
          device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
          display.Present();
        });
        const Measurement frame = measureUnlessDrawOnly([&] {
          DrawFrozenFrame(device);
          display.Present();
        });
        // The device's own share: Clear and the draws, without the copy to the primary.
        const Measurement draw = Measure(options.frames, [&] { DrawFrozenFrame(device); });
        allocationFree &= frame.allocationsPerFrame == 0 && floor.allocationsPerFrame == 0 &&
                          draw.allocationsPerFrame == 0;
        char label[32];
        std::snprintf(label, sizeof label, "%ux%u", size.width, size.height);
        const double ratio = floor.milliseconds > 0 ? frame.milliseconds / floor.milliseconds : 0.0;
        const double fps = frame.milliseconds > 0 ? 1000.0 / frame.milliseconds : 0.0;
        std::printf("%-10s %5d %7u %10.3f %9.1f %10.3f %7.2f %10.3f %12.2f\n", label, balls, threads,
                    frame.milliseconds, fps, floor.milliseconds, ratio, draw.milliseconds,
                    std::max(frame.allocationsPerFrame, draw.allocationsPerFrame));
        std::fflush(stdout);
        if (options.onlyWidth) break;
      }
      if (!options.dumpPrefix.empty())
        display.Dump(options.dumpPrefix + "-" + std::to_string(size.width) + "x" + std::to_string(size.height) + "-" +
                     std::to_string(balls) + ".ppm");
      FreeSceneMeshes();
    }
  }
  std::printf("\nallocations per frame: %s\n", allocationFree ? "0" : "NOT 0");
  return allocationFree ? 0 : 1;
}
