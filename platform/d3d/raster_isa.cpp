// raster_isa.cpp: the processor check behind BestRasterIsa.
#include "d3d/raster_isa.h"

RasterIsa BestRasterIsa() {
#if QUORVELLAN_D3D_AVX2
  // The compiler's check includes the system's support for the wide registers.
  if (__builtin_cpu_supports("avx2")) return RasterIsa::Avx2;
#endif
  return RasterIsa::Baseline;
}
