// raster_isa.h: the instruction sets the device's loops are written for,
// the widest one this processor runs, and the one a device takes. Every one
// gives the same bits: the choice changes the speed, never the picture.
//
// Each instruction set's code lives in files of its own: the plain C++
// path in the stage's file (setup.cpp, rasterizer.cpp, ...), the SSE2 path
// in *_sse2.cpp, the AVX2 path in *_avx2.cpp. The plain path is the
// reference the others are tested against, and it builds and runs on any
// host.
#pragma once

// 1 where the SSE2 loops are compiled in (x86-64, or x86 built for SSE2).
#if defined(__SSE2__)
#define QUORVELLAN_D3D_SSE2 1
#else
#define QUORVELLAN_D3D_SSE2 0
#endif

// 1 where the AVX2 loops are compiled in (GCC or Clang on x86 with the
// SSE2 loops beside them), to be chosen at run time.
#if QUORVELLAN_D3D_SSE2 && (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define QUORVELLAN_D3D_AVX2 1
#else
#define QUORVELLAN_D3D_AVX2 0
#endif

// In order of width: each one's loops may hand what they leave to the
// narrower ones (AVX2 pieces fall back to SSE2, never to plain C++).
enum class RasterIsa {
  Portable,  // plain C++, no intrinsics: any host
  Sse2,      // four lanes; the x86-64 baseline
  Avx2,      // eight pixels per group in the common case
};

// The lower-case name: "portable", "sse2", "avx2".
const char* RasterIsaName(RasterIsa isa);

// True when the loops of `isa` are compiled in and this processor (and
// the system, which must save the wide registers) runs them.
bool RasterIsaRuns(RasterIsa isa);

// The widest instruction set for which RasterIsaRuns holds.
RasterIsa BestRasterIsa();

// The instruction set a new device draws with: BestRasterIsa(), unless the
// environment variable QUORVELLAN_RASTER_ISA names another one that runs
// here (for the tests that run the device once per instruction set, and
// for measurements). A name that is unknown or does not run here is
// reported on stderr and ignored.
RasterIsa DeviceRasterIsa();
