// raster_isa.cpp: the processor check behind BestRasterIsa, and the
// environment's choice behind DeviceRasterIsa.
#include "d3d/raster_isa.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

const char* RasterIsaName(RasterIsa isa) {
  switch (isa) {
    case RasterIsa::Portable: return "portable";
    case RasterIsa::Sse2: return "sse2";
    case RasterIsa::Avx2: return "avx2";
  }
  return "?";
}

bool RasterIsaRuns(RasterIsa isa) {
  switch (isa) {
    case RasterIsa::Portable: return true;
    case RasterIsa::Sse2: return QUORVELLAN_D3D_SSE2 != 0;  // compiled in only where the target has it
    case RasterIsa::Avx2:
#if QUORVELLAN_D3D_AVX2
      // The compiler's check includes the system's support for the wide registers.
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

RasterIsa BestRasterIsa() {
  for (const RasterIsa isa : {RasterIsa::Avx2, RasterIsa::Sse2})
    if (RasterIsaRuns(isa)) return isa;
  return RasterIsa::Portable;
}

RasterIsa DeviceRasterIsa() {
  const char* name = std::getenv("QUORVELLAN_RASTER_ISA");
  if (!name || !*name) return BestRasterIsa();
  for (const RasterIsa isa : {RasterIsa::Portable, RasterIsa::Sse2, RasterIsa::Avx2}) {
    if (std::strcmp(name, RasterIsaName(isa)) != 0) continue;
    if (RasterIsaRuns(isa)) return isa;
    std::fprintf(stderr, "quorvellan: d3d: QUORVELLAN_RASTER_ISA=%s does not run here; using %s\n", name,
                 RasterIsaName(BestRasterIsa()));
    return BestRasterIsa();
  }
  std::fprintf(stderr, "quorvellan: d3d: QUORVELLAN_RASTER_ISA=%s is not portable, sse2 or avx2; using %s\n", name,
               RasterIsaName(BestRasterIsa()));
  return BestRasterIsa();
}
