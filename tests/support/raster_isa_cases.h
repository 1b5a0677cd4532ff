// raster_isa_cases.h: the instruction sets a test of the device's loops
// runs through: every one this processor runs, the portable one first (it
// is the reference the others must agree with).
#pragma once

#include <vector>

#include "d3d/raster_isa.h"

inline std::vector<RasterIsa> RunningRasterIsas() {
  std::vector<RasterIsa> isas;
  for (const RasterIsa isa : {RasterIsa::Portable, RasterIsa::Sse2, RasterIsa::Avx2})
    if (RasterIsaRuns(isa)) isas.push_back(isa);
  return isas;
}
