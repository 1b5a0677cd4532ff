// pipeline.h: the software device's pipeline core, free of COM: it records
// draws with the state they were made with, and at a flush runs them
// through the stages into memory it is handed (SurfaceMemory-style records):
//
//   1. vertex processing: transform and light every vertex once, in
//      parallel over fixed chunks of the vertex cache;
//   2. triangles: reject, clip, project, cull and set up, in parallel over
//      fixed chunks of triangles; each chunk bins its triangles into screen
//      tiles, keeping submission order;
//   3. rasterization: tiles in parallel; each tile first fills its share of
//      the recorded clears (so a Clear costs no pass of its own over the
//      target, and the tile's pixels are in cache when its triangles come),
//      then draws its triangles chunk by chunk, so every pixel sees the
//      triangles in submission order and the image does not depend on the
//      thread count.
//
// With one thread and a target that fits the processor's caches, phases 2
// and 3 run as one: each triangle is drawn, tile by tile, as soon as it is
// set up, after the clears. Binning buys nothing there but its own cost.
//
// The recording arrays keep their capacity from flush to flush: once the
// largest scene has been seen, nothing more is allocated.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <d3d.h>

#include "d3d/rasterizer.h"
#include "d3d/render_state.h"
#include "d3d/setup.h"
#include "d3d/setup_avx2.h"
#include "d3d/texture_sampler.h"
#include "d3d/thread_budget.h"
#include "d3d/vertex_cache.h"
#include "d3d/vertex_processing.h"
#include "common/worker_pool.h"

class SoftwarePipeline {
 public:
  // Runs on `sharedPool` (the DirectDraw object's threads, which outlive the
  // device), or on a pool of `threads` of its own when that is null. The
  // threads are chosen automatically (SetThreadCount(0)) until told otherwise.
  SoftwarePipeline(WorkerPool* sharedPool, unsigned threads);

  // 0: each flush uses as many of the pool's threads as its measured work
  // needs to stay within the flush budget (thread_budget.h), one at first;
  // otherwise the pool is made `threads` threads and a flush uses them all.
  void SetThreadCount(unsigned threads);
  // The display's refresh rate, which sets the flush budget (0: unknown).
  void SetRefreshRate(unsigned refreshRate) { budget_.budget = FlushBudgetAt(refreshRate); }
  // The threads the next flush uses.
  unsigned ActiveThreads() const { return pool_->ActiveThreads(); }

  // Records one draw. The serials say whether the state changed since the
  // previous draw: equal serials reuse the previous draw's blocks, and new
  // transforms with an unchanged lighting serial (only the world or
  // projection matrix moved) share the previous draw's camera-space lights.
  // Triangle strips and fans are turned into lists here. Indices must be
  // below vertexCount (the device checks).
  void RecordDraw(const DeviceState& state, std::uint64_t vertexSerial, std::uint64_t lightingSerial,
                  std::uint64_t rasterSerial,
                  const LightSlot* lights, std::size_t lightCount, bool depthBuffer, int textureSlot,
                  D3DPRIMITIVETYPE type, const D3DVERTEX* vertices, DWORD vertexCount, const WORD* indices,
                  DWORD indexCount);

  // Records a fill of `rect` (inside the target) with `value` (a colour in
  // the target's format), done by the next flush before every recorded
  // draw, so draws that came before a clear must be flushed first. Fills
  // overlap in the order recorded. False when there is no room left (flush
  // the clears first).
  bool RecordClear(const RECT& rect, DWORD value);

  bool HasPendingDraws() const { return !draws_.empty(); }
  bool HasPendingClears() const { return clearCount_ != 0; }
  // True once the recorded work is large enough that it should be drawn
  // before more is recorded (bounds the memory a long scene takes).
  bool ShouldFlush() const;

  // Clears and draws everything recorded into `targets`, then forgets it.
  // `textures` holds one view per texture slot the draws named; a null entry
  // draws that slot untextured.
  void Flush(const RenderTargets& targets, const TextureView* const* textures);
  // Does only the recorded clears, now (the draws stay recorded).
  void FlushClears(const RenderTargets& targets);
  // Forgets the recorded clears and draws without doing them.
  void Discard();
  void DiscardClears() { clearCount_ = 0; }

  // Fills rectangles of a surface with one 16- or 32-bit value, now.
  void Fill(BYTE* bits, LONG pitch, int bytesPerPixel, const RECT* rects, std::size_t rectCount, DWORD value);

 private:
  // A draw's vertices take their own places in the vertex cache (each draw
  // has its own transforms), but its input vertices and indices may be an
  // earlier draw's: a mesh drawn again with the same contents (one ball
  // after another) is stored once.
  struct DrawRecord {
    std::uint32_t firstVertex, vertexCount;      // in the vertex cache
    std::uint32_t firstTriangle, triangleCount;  // in the flush's triangle numbering
    std::uint32_t sourceVertex;                  // its input vertices, in vertices_
    std::uint32_t sourceIndex;                   // its first triangle's indices, in indices_
    std::uint32_t transforms, lighting, rasterBlock;
  };
  // Each on its own cache lines: neighbouring chunks are set up by
  // different threads at once, and every record appends to the vectors.
  struct alignas(64) TriangleChunk {
    std::vector<TriangleSetup> setups;     // the first setupCount are this flush's; the rest is kept capacity
    std::vector<TriangleExtras> extras;    // beside setups, index for index; written only for draws that read them
    std::uint32_t setupCount = 0;
    std::vector<std::uint32_t> binTile;   // one entry per (setup, tile) pair, in submission order
    std::vector<std::uint32_t> binSetup;
    std::vector<std::uint32_t> order;      // setups grouped by tile
    std::vector<std::uint32_t> tileStart;  // tileCount + 1 offsets into order
  };

  static void VertexTask(void* self, unsigned index, unsigned worker);
  static void TriangleTask(void* self, unsigned index, unsigned worker);
  static void RasterTask(void* self, unsigned index, unsigned worker);
  void ProcessVertexChunk(unsigned chunk);
  void ProcessTriangleChunk(unsigned chunk);
  void RasterizeTile(unsigned tile);

  // [SECTION] The steps of ProcessTriangleChunk
  //
  // Each triangle is rejected when wholly outside one side of the view
  // volume; the rest are culled by winding and set up, those crossing the
  // guard band or the near or far plane clipped and projected first. Set-up
  // writes straight into the chunk's next free record, kept only when the
  // triangle covers something; the kept records are binned by tile and the
  // bins sorted by tile at the end.

  // Triangles of the common case waiting, in fours, for the four-wide
  // set-up (setup_avx2.h); any other triangle first sets up those waiting,
  // to keep the order.
  struct FourWideBatch {
    SetupCorners corners[4];
    int count = 0;
    std::uint32_t block = 0;  // the raster block of the triangles waiting
  };
  // The triangles [t, end) of `draw`.
  void SetUpDrawTriangles(TriangleChunk& chunk, const DrawRecord& draw, std::uint32_t t, std::uint32_t end,
                          FourWideBatch& batch);
  // One triangle inside the guard band: culled, then set up or batched.
  void SetUpUnclipped(TriangleChunk& chunk, const std::uint32_t corners[3], std::uint32_t blockIndex, bool fourWide,
                      FourWideBatch& batch);
  // One triangle crossing the planes in `clip`: clipped, projected,
  // culled as a whole, set up as a fan.
  void ClipAndSetUp(TriangleChunk& chunk, const std::uint32_t corners[3], std::uint32_t clip,
                    std::uint32_t blockIndex);
  void SetUpTriangle(TriangleChunk& chunk, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                     const ScreenVertex& flat, std::uint32_t blockIndex);
  void SetUpBatch(TriangleChunk& chunk, FourWideBatch& batch);
  // Room for `count` more records from chunk.setupCount on.
  static void MakeRoom(TriangleChunk& chunk, std::uint32_t count);
  // The `count` records just set up from chunk.setupCount on: binned by
  // tile and kept, or, when drawing in order, drawn at once.
  void Keep(TriangleChunk& chunk, std::uint32_t count);
  // The chunk's bins grouped by tile (chunk.order, chunk.tileStart).
  void SortBins(TriangleChunk& chunk) const;
  // Raises the peaks that ReserveChunks reserves for to the chunk's needs.
  void RecordPeaks(const TriangleChunk& chunk);
  TileRect Tile(int tx, int ty) const;
  void Draw(const TriangleSetup& setup, const TriangleExtras& extras, const TileRect& tile) const;
  bool DrawsInOrder(const RenderTargets& targets) const;
  void ReserveChunks();
  std::size_t DrawOfVertex(std::uint32_t vertex) const;
  std::size_t DrawOfTriangle(std::uint32_t triangle) const;

  struct ClearRecord {
    RECT rect;
    DWORD value;
  };
  static constexpr std::size_t MaxClears = 64;  // a fixed store: recording a clear never allocates

  void ForgetDraws();

  std::unique_ptr<WorkerPool> ownPool_;  // only when no pool was lent
  WorkerPool* pool_;
  unsigned hardwareThreads_;             // the pool's size in automatic mode
  bool automatic_ = true;                // the thread count follows the work (SetThreadCount)
  ThreadBudget budget_{FlushBudgetAt(0)};
  RasterIsa isa_;          // the instruction set every draw's loops use (DeviceRasterIsa)
  bool prefetchForWrite_;  // the processor takes lines ahead for writing

  // Recorded clears, in order.
  ClearRecord clears_[MaxClears];
  std::size_t clearCount_ = 0;

  // Recorded scene.
  std::vector<D3DVERTEX> vertices_;
  std::vector<WORD> indices_;  // three per triangle, relative to the draw's first vertex
  std::size_t cacheVertices_ = 0, triangleCount_ = 0;
  std::vector<DrawRecord> draws_;
  std::vector<VertexTransforms> transforms_;
  std::vector<VertexLighting> lightings_;
  std::vector<RasterBlock> rasterBlocks_;
  std::uint64_t lastVertexSerial_ = 0, lastLightingSerial_ = 0, lastRasterSerial_ = 0;
  int lastTextureSlot_ = -1;
  bool lastDepthBuffer_ = false;

  // Vertex cache filled by phase 1.
  std::vector<ClipPosition> positions_;
  std::vector<ScreenVertex> screen_;
  std::vector<std::uint32_t> codes_;  // clip code | frustum code << 8

  // Phase 2 and 3.
  std::vector<TriangleChunk> chunks_;
  unsigned chunkCount_ = 0;
  // What the busiest chunk has needed so far, and what every chunk holds.
  // Triangles move from chunk to chunk as the scene changes (a ball leaves
  // the square, the draws after it shift), so each chunk is given room for
  // the busiest one's load; growth then stops once the scene has shown its
  // worst, instead of recurring in whichever chunk meets a new peak.
  std::atomic<std::size_t> binsNeeded_{0}, setupsNeeded_{0};
  std::size_t binsReserved_ = 0, setupsReserved_ = 0;

  // The flush in progress.
  struct BlockDraw {
    TriangleRasterizer draw;
    const TextureView* texture;  // null when untextured
  };
  std::vector<BlockDraw> blockDraws_;  // by raster block
  const RenderTargets* targets_ = nullptr;
  const TextureView* const* textures_ = nullptr;
  int tilesAcross_ = 0, tilesDown_ = 0;
  bool drawInOrder_ = false;  // phase 2 draws what it sets up (see the top)

};
