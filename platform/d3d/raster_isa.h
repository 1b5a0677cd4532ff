// raster_isa.h: the instruction sets the device's span loops are written
// for, and the widest one this processor runs. Every one gives the same
// bits: the choice changes the speed, never the picture.
#pragma once

// 1 where the AVX2 loops are compiled in (GCC or Clang on x86), to be
// chosen at run time; elsewhere only the baseline exists.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define QUORVELLAN_D3D_AVX2 1
#else
#define QUORVELLAN_D3D_AVX2 0
#endif

enum class RasterIsa {
  Baseline,  // SSE2 on x86-64, plain C++ elsewhere
  Avx2,      // eight pixels per group in the common case
};

// Avx2 when it is compiled in and the processor (and the system, which must
// save the wide registers) runs it; else Baseline.
RasterIsa BestRasterIsa();
