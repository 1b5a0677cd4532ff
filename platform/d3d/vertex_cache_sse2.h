// vertex_cache_sse2.h: FillVertexCache's wide paths: four vertices at a
// time with SSE2, and eight at a time, transformed and lit with AVX, their
// entries stored with SSE2. The entries are the same bits as one vertex at
// a time gives.
//
// Depends on: vertex_cache.h, raster_isa.h. Only to be called when the
// instruction set runs here (RasterIsaRuns).
#pragma once

#include <cstddef>
#include <cstdint>

#include <d3d.h>

#include "d3d/raster_isa.h"
#include "d3d/vertex_cache.h"

#if QUORVELLAN_D3D_SSE2
// FillVertexCache for count >= 4, with RasterIsa::Sse2.
void FillVertexCacheFour(const VertexTransforms& transforms, const VertexLighting& lighting, const ClipPlanes& planes,
                         const D3DVIEWPORT7& viewport, const D3DVERTEX* in, std::size_t count,
                         ClipPosition* positions, ScreenVertex* screen, std::uint32_t* codes);
#endif

#if QUORVELLAN_D3D_AVX2
// FillVertexCache for count >= 8, with RasterIsa::Avx2.
void FillVertexCacheEight(const VertexTransforms& transforms, const VertexLighting& lighting, const ClipPlanes& planes,
                          const D3DVIEWPORT7& viewport, const D3DVERTEX* in, std::size_t count,
                          ClipPosition* positions, ScreenVertex* screen, std::uint32_t* codes);
#endif
