// pipeline.cpp: recording, the three parallel phases of a flush, tile
// binning, and rectangle fills.
#include "d3d/pipeline.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Small chunks keep every thread busy (a frame has about 20,000 vertices and
// 40,000 triangles); the raster phase visits each chunk's bins per tile, so
// they should not be smaller still.
constexpr unsigned VerticesPerChunk = 256;
constexpr unsigned TrianglesPerChunk = 512;
constexpr std::size_t FlushVertexLimit = 1u << 20;    // recorded vertices before an early flush
constexpr std::size_t FlushTriangleLimit = 1u << 21;  // recorded triangles before an early flush
constexpr int FillRowsPerTask = 32;
// Targets up to this size (colour and depth) are drawn in order when the
// flush has one thread. Measured on a 32 MiB last-level cache: in order
// draws the saver's frame up to 20% faster up to 2560x1440 in 32 bits
// (15 MB; the same speed at 640x480 with 50 balls), and 8% slower at
// 3840x2160 (33 MB), where tiles keep their pixels in cache and the
// target's lines do not.
constexpr std::size_t InOrderTargetBytes = std::size_t{16} << 20;

// A tile's share of a clear. Most are rows of a whole 32-bit tile: a fixed
// count lets the compiler store them in whole vectors with no set-up per row.
void FillTilePart(const RenderTargets& targets, int x0, int y0, int x1, int y1, DWORD value) {
  if (targets.colourFormat.bytesPerPixel != 4 || x1 - x0 != TileSize) {
    FillRect(targets.colour, targets.colourPitch, targets.colourFormat.bytesPerPixel, x0, y0, x1, y1, value);
    return;
  }
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(targets.colour + static_cast<std::ptrdiff_t>(y) * targets.colourPitch) + x0;
    for (int x = 0; x < TileSize; ++x) row[x] = value;
  }
}

// Records this many draws ahead are asked for before they are written.
constexpr std::size_t PrefetchDraws = 6;

#if QUORVELLAN_D3D_AVX2  // GCC or Clang on x86
bool HasPrefetchForWrite() { return __builtin_cpu_supports("prfchw"); }

// Asks for the cache lines of [p, p + bytes) to be written soon. In
// assembly: the compiler drops a call that has no effect but a prefetch.
void PrefetchForWrite(const void* p, std::size_t bytes) {
  const auto* bytesAt = static_cast<const char*>(p);
  for (std::size_t offset = 0; offset < bytes; offset += 64)
    asm volatile("prefetchw %0" : : "m"(*(bytesAt + offset)));
}
#else
bool HasPrefetchForWrite() { return false; }
void PrefetchForWrite(const void*, std::size_t) {}
#endif

// The element `ahead` places past the end of `records`, when its capacity
// holds it.
template <typename Record>
void PrefetchAhead(const std::vector<Record>& records, std::size_t ahead) {
  if (records.size() + ahead < records.capacity())
    PrefetchForWrite(records.data() + records.size() + ahead, sizeof(Record));
}

}  // namespace

SoftwarePipeline::SoftwarePipeline(WorkerPool* sharedPool, unsigned threads)
    : ownPool_(sharedPool ? nullptr : std::make_unique<WorkerPool>(threads)),
      pool_(sharedPool ? sharedPool : ownPool_.get()),
      hardwareThreads_(pool_->ThreadCount()),
      isa_(DeviceRasterIsa()),
      prefetchForWrite_(HasPrefetchForWrite()) {
  pool_->SetActiveThreads(budget_.threads);
}

void SoftwarePipeline::SetThreadCount(unsigned threads) {
  automatic_ = threads == 0;
  pool_->Resize(automatic_ ? hardwareThreads_ : threads);
  budget_ = ThreadBudget{budget_.budget};  // measured afresh
  if (automatic_) pool_->SetActiveThreads(budget_.threads);
}

bool SoftwarePipeline::ShouldFlush() const {
  return cacheVertices_ >= FlushVertexLimit || triangleCount_ >= FlushTriangleLimit;
}

void SoftwarePipeline::RecordDraw(const DeviceState& state, std::uint64_t vertexSerial, std::uint64_t lightingSerial,
                                  std::uint64_t rasterSerial, const LightSlot* lights, std::size_t lightCount,
                                  bool depthBuffer, int textureSlot, D3DPRIMITIVETYPE type, const D3DVERTEX* vertices,
                                  DWORD vertexCount, const WORD* indices, DWORD indexCount) {
  // The helpers of the last flush read these records' lines: a store would
  // wait to take each line back from another core, one after the other,
  // where asking ahead lets the transfers overlap.
  if (prefetchForWrite_ && pool_->ActiveThreads() > 1) {
    PrefetchAhead(transforms_, PrefetchDraws);
    PrefetchAhead(draws_, PrefetchDraws);
  }
  if (transforms_.empty() || vertexSerial != lastVertexSerial_) {
    // When only the world or projection moved (one ball after another),
    // the lights stay where the previous draw put them in camera space.
    if (lightings_.empty() || lightingSerial != lastLightingSerial_) {
      lightings_.emplace_back();
      BuildVertexLighting(lightings_.back(), state, lights, lightCount);
    }
    transforms_.emplace_back();
    BuildVertexTransforms(transforms_.back(), state);
    lastVertexSerial_ = vertexSerial;
    lastLightingSerial_ = lightingSerial;
  }
  if (rasterBlocks_.empty() || rasterSerial != lastRasterSerial_ || textureSlot != lastTextureSlot_ ||
      depthBuffer != lastDepthBuffer_) {
    rasterBlocks_.emplace_back();
    BuildRasterBlock(rasterBlocks_.back(), state, depthBuffer, textureSlot, isa_);
    lastRasterSerial_ = rasterSerial;
    lastTextureSlot_ = textureSlot;
    lastDepthBuffer_ = depthBuffer;
  }

  DrawRecord draw;
  draw.firstVertex = static_cast<std::uint32_t>(cacheVertices_);
  draw.vertexCount = vertexCount;
  draw.firstTriangle = static_cast<std::uint32_t>(triangleCount_);
  draw.transforms = static_cast<std::uint32_t>(transforms_.size() - 1);
  draw.lighting = static_cast<std::uint32_t>(lightings_.size() - 1);
  draw.rasterBlock = static_cast<std::uint32_t>(rasterBlocks_.size() - 1);
  const DrawRecord* previous = draws_.empty() ? nullptr : &draws_.back();

  // The contents are compared, not the pointers: a caller may refill one
  // buffer between draws.
  if (previous && vertexCount > 0 && previous->vertexCount == vertexCount &&
      std::memcmp(vertices_.data() + previous->sourceVertex, vertices, std::size_t{vertexCount} * sizeof *vertices) == 0) {
    draw.sourceVertex = previous->sourceVertex;
  } else {
    draw.sourceVertex = static_cast<std::uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
  }
  cacheVertices_ += vertexCount;

  // Strips and fans are stored as lists, every other strip triangle turned
  // to keep the winding.
  draw.sourceIndex = static_cast<std::uint32_t>(indices_.size());
  if (type == D3DPT_TRIANGLELIST) {
    const DWORD count = indexCount / 3 * 3;
    draw.triangleCount = count / 3;
    if (previous && count > 0 && previous->triangleCount * 3 == count &&
        std::memcmp(indices_.data() + previous->sourceIndex, indices, std::size_t{count} * sizeof *indices) == 0)
      draw.sourceIndex = previous->sourceIndex;
    else
      indices_.insert(indices_.end(), indices, indices + count);
  } else if (type == D3DPT_TRIANGLESTRIP && indexCount >= 3) {
    draw.triangleCount = indexCount - 2;
    for (DWORD i = 0; i + 2 < indexCount; ++i) {
      const DWORD odd = i & 1;
      indices_.insert(indices_.end(), {indices[i], indices[i + 1 + odd], indices[i + 2 - odd]});
    }
  } else if (type == D3DPT_TRIANGLEFAN && indexCount >= 3) {
    draw.triangleCount = indexCount - 2;
    for (DWORD i = 1; i + 1 < indexCount; ++i) indices_.insert(indices_.end(), {indices[0], indices[i], indices[i + 1]});
  } else {
    draw.triangleCount = 0;
  }
  triangleCount_ += draw.triangleCount;
  draws_.push_back(draw);
}

bool SoftwarePipeline::RecordClear(const RECT& rect, DWORD value) {
  // Earlier clears wholly under the new one can no longer be seen (the
  // saver's clear of the whole viewport each frame keeps one record).
  std::size_t kept = 0;
  for (std::size_t i = 0; i < clearCount_; ++i) {
    const RECT& r = clears_[i].rect;
    const bool covered = r.left >= rect.left && r.top >= rect.top && r.right <= rect.right && r.bottom <= rect.bottom;
    if (!covered) clears_[kept++] = clears_[i];
  }
  clearCount_ = kept;
  if (clearCount_ == MaxClears) return false;
  clears_[clearCount_++] = {rect, value};
  return true;
}

void SoftwarePipeline::ForgetDraws() {
  vertices_.clear();
  indices_.clear();
  cacheVertices_ = 0;
  triangleCount_ = 0;
  draws_.clear();
  transforms_.clear();
  lightings_.clear();
  rasterBlocks_.clear();
}

void SoftwarePipeline::Discard() {
  ForgetDraws();
  clearCount_ = 0;
}

std::size_t SoftwarePipeline::DrawOfVertex(std::uint32_t vertex) const {
  const auto it = std::upper_bound(draws_.begin(), draws_.end(), vertex,
                                   [](std::uint32_t v, const DrawRecord& d) { return v < d.firstVertex; });
  return static_cast<std::size_t>(it - draws_.begin()) - 1;
}

std::size_t SoftwarePipeline::DrawOfTriangle(std::uint32_t triangle) const {
  const auto it = std::upper_bound(draws_.begin(), draws_.end(), triangle,
                                   [](std::uint32_t t, const DrawRecord& d) { return t < d.firstTriangle; });
  std::size_t index = static_cast<std::size_t>(it - draws_.begin()) - 1;
  while (draws_[index].triangleCount == 0) ++index;  // draws without triangles share their first index
  return index;
}

void SoftwarePipeline::FlushClears(const RenderTargets& targets) {
  // No triangles follow, so nothing gains from tiles: whole rows are filled
  // in bands, one clear after another.
  for (std::size_t i = 0; i < clearCount_; ++i)
    Fill(targets.colour, targets.colourPitch, targets.colourFormat.bytesPerPixel, &clears_[i].rect, 1,
         clears_[i].value);
  clearCount_ = 0;
}

void SoftwarePipeline::Flush(const RenderTargets& targets, const TextureView* const* textures) {
  if (draws_.empty()) {
    FlushClears(targets);
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t runsBefore = pool_->RunNanoseconds(), tasksBefore = pool_->TaskNanoseconds();
  targets_ = &targets;
  textures_ = textures;
  tilesAcross_ = (targets.width + TileSize - 1) / TileSize;
  tilesDown_ = (targets.height + TileSize - 1) / TileSize;

  const std::size_t vertexCount = cacheVertices_;
  if (positions_.size() < vertexCount) {
    positions_.resize(vertexCount);
    screen_.resize(vertexCount);
    codes_.resize(vertexCount);
  }
  chunkCount_ = static_cast<unsigned>((triangleCount_ + TrianglesPerChunk - 1) / TrianglesPerChunk);
  const bool inOrder = DrawsInOrder(targets);
  // The helpers stay awake for the phases that follow at once.
  const bool phasesFollow = !inOrder && (chunkCount_ > 0 || clearCount_ > 0);
  pool_->Run(static_cast<unsigned>((vertexCount + VerticesPerChunk - 1) / VerticesPerChunk), &VertexTask, this,
             phasesFollow ? WorkerPool::Next::Soon : WorkerPool::Next::Unknown);

  if (chunks_.size() < chunkCount_) chunks_.resize(chunkCount_);
  ReserveChunks();
  blockDraws_.resize(rasterBlocks_.size());
  for (std::size_t i = 0; i < rasterBlocks_.size(); ++i) {
    const RasterBlock& block = rasterBlocks_[i];
    const TextureView* texture = block.textured ? textures_[block.textureSlot] : nullptr;
    blockDraws_[i] = {ChooseRasterizer(block, texture, targets), texture};
  }
  if (inOrder) {
    FlushClears(targets);  // the recorded clears come before every recorded draw
    drawInOrder_ = true;
    for (unsigned c = 0; c < chunkCount_; ++c) ProcessTriangleChunk(c);
    drawInOrder_ = false;
  } else {
    if (chunkCount_ > 0) pool_->Run(chunkCount_, &TriangleTask, this, WorkerPool::Next::Soon);
    if (chunkCount_ > 0 || clearCount_ > 0)  // tiles without triangles still take their clears
      pool_->Run(static_cast<unsigned>(tilesAcross_ * tilesDown_), &RasterTask, this);
  }
  targets_ = nullptr;
  textures_ = nullptr;
  Discard();
  if (automatic_) {
    // The flush's work: its own time outside the parallel phases, and the
    // phases' time on every thread that took part.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double work = double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) -
                        double(pool_->RunNanoseconds() - runsBefore) + double(pool_->TaskNanoseconds() - tasksBefore);
    pool_->SetActiveThreads(NextThreadCount(budget_, work, pool_->ThreadCount()));
  }
}

bool SoftwarePipeline::DrawsInOrder(const RenderTargets& targets) const {
  const std::size_t pixels = static_cast<std::size_t>(targets.width) * static_cast<std::size_t>(targets.height);
  const int bytesPerPixel =
      targets.colourFormat.bytesPerPixel + (targets.depth ? targets.depthFormat.bytesPerPixel : 0);
  return pool_->ActiveThreads() == 1 && pixels * static_cast<std::size_t>(bytesPerPixel) <= InOrderTargetBytes;
}

void SoftwarePipeline::ReserveChunks() {
  const std::size_t bins = binsNeeded_.load(std::memory_order_relaxed);
  const std::size_t setups = setupsNeeded_.load(std::memory_order_relaxed);
  // Half again as much as seen, so a slightly busier frame does not allocate.
  if (bins > binsReserved_) binsReserved_ = bins + bins / 2;
  if (setups > setupsReserved_) setupsReserved_ = setups + setups / 2;
  for (TriangleChunk& chunk : chunks_) {
    if (chunk.binTile.capacity() < binsReserved_) {
      chunk.binTile.reserve(binsReserved_);
      chunk.binSetup.reserve(binsReserved_);
      chunk.order.reserve(binsReserved_);
    }
    if (chunk.setups.size() < setupsReserved_) {
      chunk.setups.resize(setupsReserved_);
      chunk.extras.resize(setupsReserved_);
    }
  }
}

void SoftwarePipeline::VertexTask(void* self, unsigned index, unsigned) {
  static_cast<SoftwarePipeline*>(self)->ProcessVertexChunk(index);
}
void SoftwarePipeline::TriangleTask(void* self, unsigned index, unsigned) {
  static_cast<SoftwarePipeline*>(self)->ProcessTriangleChunk(index);
}
void SoftwarePipeline::RasterTask(void* self, unsigned index, unsigned) {
  static_cast<SoftwarePipeline*>(self)->RasterizeTile(index);
}

void SoftwarePipeline::ProcessVertexChunk(unsigned chunk) {
  const std::uint32_t first = chunk * VerticesPerChunk;
  const std::uint32_t end = std::min<std::uint32_t>(first + VerticesPerChunk, static_cast<std::uint32_t>(cacheVertices_));
  std::size_t d = DrawOfVertex(first);
  for (std::uint32_t v = first; v < end; ++d) {
    const DrawRecord& draw = draws_[d];
    const std::uint32_t drawEnd = std::min(end, draw.firstVertex + draw.vertexCount);
    if (drawEnd <= v) continue;
    const RasterBlock& block = rasterBlocks_[draw.rasterBlock];
    FillVertexCache(transforms_[draw.transforms], lightings_[draw.lighting], block.clipPlanes, block.viewport,
                    block.isa, &vertices_[draw.sourceVertex + (v - draw.firstVertex)], drawEnd - v, &positions_[v],
                    &screen_[v], &codes_[v]);
    v = drawEnd;
  }
}

inline TileRect SoftwarePipeline::Tile(int tx, int ty) const {
  TileRect tile;
  tile.x0 = tx * TileSize;
  tile.y0 = ty * TileSize;
  tile.x1 = std::min(tile.x0 + TileSize, targets_->width);
  tile.y1 = std::min(tile.y0 + TileSize, targets_->height);
  return tile;
}

inline void SoftwarePipeline::Draw(const TriangleSetup& setup, const TriangleExtras& extras,
                                   const TileRect& tile) const {
  const BlockDraw& draw = blockDraws_[setup.block];
  draw.draw(setup, extras, rasterBlocks_[setup.block], draw.texture, *targets_, tile);
}

void SoftwarePipeline::Keep(TriangleChunk& chunk, std::uint32_t count) {
  for (std::uint32_t index = chunk.setupCount; index < chunk.setupCount + count; ++index) {
    const TriangleSetup& setup = chunk.setups[index];
    const int tx0 = setup.minX / TileSize, tx1 = setup.maxX / TileSize;
    const int ty0 = setup.minY / TileSize, ty1 = setup.maxY / TileSize;
    if (drawInOrder_) {
      // Tile by tile: the very pieces the tiles would draw.
      for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx) Draw(setup, chunk.extras[index], Tile(tx, ty));
      continue;
    }
    for (int ty = ty0; ty <= ty1; ++ty)
      for (int tx = tx0; tx <= tx1; ++tx) {
        chunk.binTile.push_back(static_cast<std::uint32_t>(ty * tilesAcross_ + tx));
        chunk.binSetup.push_back(index);
      }
  }
  if (!drawInOrder_) chunk.setupCount += count;  // drawn ones leave their places to the next
}

void SoftwarePipeline::ProcessTriangleChunk(unsigned chunkIndex) {
  TriangleChunk& chunk = chunks_[chunkIndex];
  chunk.setupCount = 0;
  chunk.binTile.clear();
  chunk.binSetup.clear();
  const std::uint32_t first = chunkIndex * TrianglesPerChunk;
  const std::uint32_t end =
      std::min<std::uint32_t>(first + TrianglesPerChunk, static_cast<std::uint32_t>(triangleCount_));
  FourWideBatch batch;
  std::size_t d = DrawOfTriangle(first);
  for (std::uint32_t t = first; t < end; ++d) {
    const DrawRecord& draw = draws_[d];
    const std::uint32_t drawEnd = std::min(end, draw.firstTriangle + draw.triangleCount);
    if (drawEnd <= t) continue;
    SetUpDrawTriangles(chunk, draw, t, drawEnd, batch);
    t = drawEnd;
  }
  SetUpBatch(chunk, batch);
  if (drawInOrder_) return;  // nothing was binned
  SortBins(chunk);
  RecordPeaks(chunk);
}

inline void SoftwarePipeline::SetUpDrawTriangles(TriangleChunk& chunk, const DrawRecord& draw, std::uint32_t t,
                                                 std::uint32_t end, FourWideBatch& batch) {
  const std::uint32_t blockIndex = draw.rasterBlock;
  const bool fourWide = FourWideSetupApplies(rasterBlocks_[blockIndex]);
  if (batch.block != blockIndex) SetUpBatch(chunk, batch);
  batch.block = blockIndex;
  for (; t < end; ++t) {
    const WORD* relative = &indices_[draw.sourceIndex + std::size_t{t - draw.firstTriangle} * 3];
    const std::uint32_t corners[3] = {draw.firstVertex + relative[0], draw.firstVertex + relative[1],
                                      draw.firstVertex + relative[2]};
    const std::uint32_t c0 = codes_[corners[0]], c1 = codes_[corners[1]], c2 = codes_[corners[2]];
    if ((c0 & c1 & c2) >> 8) continue;  // wholly outside one side of the view volume
    const std::uint32_t clip = (c0 | c1 | c2) & 0xFF;
    if (clip == 0) {
      SetUpUnclipped(chunk, corners, blockIndex, fourWide, batch);
      continue;
    }
    SetUpBatch(chunk, batch);
    ClipAndSetUp(chunk, corners, clip, blockIndex);
  }
}

inline void SoftwarePipeline::SetUpUnclipped(TriangleChunk& chunk, const std::uint32_t corners[3],
                                             std::uint32_t blockIndex, bool fourWide, FourWideBatch& batch) {
  const ScreenVertex& a = screen_[corners[0]];
  const ScreenVertex& b = screen_[corners[1]];
  const ScreenVertex& c = screen_[corners[2]];
  const std::int64_t area = SignedArea(a, b, c);
  if (Culled(rasterBlocks_[blockIndex].cullMode, area)) return;
  if (!fourWide) {
    SetUpTriangle(chunk, a, b, c, a, blockIndex);
    return;
  }
  if (area == 0) return;  // covers nothing
  batch.corners[batch.count++] = area > 0 ? SetupCorners{{&a, &b, &c}} : SetupCorners{{&a, &c, &b}};
  if (batch.count == 4) SetUpBatch(chunk, batch);
}

void SoftwarePipeline::ClipAndSetUp(TriangleChunk& chunk, const std::uint32_t corners[3], std::uint32_t clip,
                                    std::uint32_t blockIndex) {
  const RasterBlock& block = rasterBlocks_[blockIndex];
  ProcessedVertex polygon[MaxClippedVertices];
  ProcessedVertex scratch[MaxClippedVertices];
  ScreenVertex projected[MaxClippedVertices];
  for (int k = 0; k < 3; ++k) polygon[k] = CachedVertex(positions_[corners[k]], screen_[corners[k]]);
  // Flat shading takes the first vertex's colours as given, even where
  // it is clipped away; its screen entry holds them either way.
  const ScreenVertex& flatSource = screen_[corners[0]];
  const int count = ClipPolygon(polygon, 3, clip, block.clipPlanes, scratch);
  if (count < 3) return;
  for (int i = 0; i < count; ++i) ProjectVertex(polygon[i], block.viewport, projected[i]);
  std::int64_t area = 0;  // the clipped polygon is convex: one winding for all its pieces
  for (int i = 1; i + 1 < count; ++i) area += SignedArea(projected[0], projected[i], projected[i + 1]);
  if (area == 0 || Culled(block.cullMode, area)) return;
  for (int i = 1; i + 1 < count; ++i)
    SetUpTriangle(chunk, projected[0], projected[i], projected[i + 1], flatSource, blockIndex);
}

inline void SoftwarePipeline::MakeRoom(TriangleChunk& chunk, std::uint32_t count) {
  // The records are reused from flush to flush; the array grows only when
  // a chunk needs more.
  if (chunk.setups.size() < chunk.setupCount + count) {
    chunk.setups.resize(chunk.setupCount + TrianglesPerChunk);
    chunk.extras.resize(chunk.setups.size());
  }
}

inline void SoftwarePipeline::SetUpTriangle(TriangleChunk& chunk, const ScreenVertex& a, const ScreenVertex& b,
                                            const ScreenVertex& c, const ScreenVertex& flat,
                                            std::uint32_t blockIndex) {
  MakeRoom(chunk, 1);
  if (SetupTriangle(a, b, c, flat, rasterBlocks_[blockIndex], blockIndex, blockDraws_[blockIndex].texture,
                    chunk.setups[chunk.setupCount], chunk.extras[chunk.setupCount]))
    Keep(chunk, 1);
}

void SoftwarePipeline::SetUpBatch(TriangleChunk& chunk, FourWideBatch& batch) {
  if (batch.count == 0) return;
  MakeRoom(chunk, 4);
  const int written = SetupFourTriangles(batch.corners, batch.count, rasterBlocks_[batch.block], batch.block,
                                         &chunk.setups[chunk.setupCount]);
  if (written < 0) {  // vast gradients: one by one
    for (int k = 0; k < batch.count; ++k) {
      const SetupCorners& t = batch.corners[k];
      SetUpTriangle(chunk, *t.v[0], *t.v[1], *t.v[2], *t.v[0], batch.block);
    }
  } else {
    Keep(chunk, static_cast<std::uint32_t>(written));
  }
  batch.count = 0;
}

void SoftwarePipeline::SortBins(TriangleChunk& chunk) const {
  // Counting sort of the bin entries by tile; stable, so each tile's list
  // keeps submission order.
  const std::size_t tileCount = static_cast<std::size_t>(tilesAcross_) * tilesDown_;
  chunk.tileStart.assign(tileCount + 1, 0);
  for (std::uint32_t tile : chunk.binTile) ++chunk.tileStart[tile + 1];
  for (std::size_t i = 0; i < tileCount; ++i) chunk.tileStart[i + 1] += chunk.tileStart[i];
  chunk.order.resize(chunk.binTile.size());
  // Scatter using the start offsets as running cursors, then shift them back.
  for (std::size_t i = 0; i < chunk.binTile.size(); ++i) chunk.order[chunk.tileStart[chunk.binTile[i]]++] = chunk.binSetup[i];
  for (std::size_t i = tileCount; i > 0; --i) chunk.tileStart[i] = chunk.tileStart[i - 1];
  chunk.tileStart[0] = 0;
}

void SoftwarePipeline::RecordPeaks(const TriangleChunk& chunk) {
  const auto raise = [](std::atomic<std::size_t>& peak, std::size_t value) {
    std::size_t seen = peak.load(std::memory_order_relaxed);
    while (value > seen && !peak.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
  };
  raise(binsNeeded_, chunk.binTile.size());
  raise(setupsNeeded_, chunk.setupCount);
}

void SoftwarePipeline::RasterizeTile(unsigned tileIndex) {
  const TileRect tile =
      Tile(static_cast<int>(tileIndex) % tilesAcross_, static_cast<int>(tileIndex) / tilesAcross_);
  for (std::size_t i = 0; i < clearCount_; ++i) {
    const RECT& r = clears_[i].rect;
    FillTilePart(*targets_, std::max<int>(tile.x0, r.left), std::max<int>(tile.y0, r.top),
                 std::min<int>(tile.x1, r.right), std::min<int>(tile.y1, r.bottom), clears_[i].value);
  }
  for (unsigned c = 0; c < chunkCount_; ++c) {
    const TriangleChunk& chunk = chunks_[c];
    for (std::uint32_t j = chunk.tileStart[tileIndex]; j < chunk.tileStart[tileIndex + 1]; ++j) {
      const std::uint32_t index = chunk.order[j];
      Draw(chunk.setups[index], chunk.extras[index], tile);
    }
  }
}

namespace {

struct FillJob {
  BYTE* bits;
  LONG pitch;
  int bytesPerPixel;
  const RECT* rects;
  std::size_t rectCount;
  DWORD value;
  int top, bottom;  // rows spanned by all rectangles
};

void FillTask(void* context, unsigned index, unsigned) {
  const FillJob& job = *static_cast<const FillJob*>(context);
  const int y0 = job.top + static_cast<int>(index) * FillRowsPerTask;
  const int y1 = std::min(y0 + FillRowsPerTask, job.bottom);
  for (std::size_t i = 0; i < job.rectCount; ++i) {
    const RECT& r = job.rects[i];
    FillRect(job.bits, job.pitch, job.bytesPerPixel, r.left, std::max<int>(y0, r.top), r.right,
             std::min<int>(y1, r.bottom), job.value);
  }
}

}  // namespace

void SoftwarePipeline::Fill(BYTE* bits, LONG pitch, int bytesPerPixel, const RECT* rects, std::size_t rectCount,
                            DWORD value) {
  if (rectCount == 0) return;
  FillJob job{bits, pitch, bytesPerPixel, rects, rectCount, value, rects[0].top, rects[0].bottom};
  for (std::size_t i = 1; i < rectCount; ++i) {
    job.top = std::min<int>(job.top, rects[i].top);
    job.bottom = std::max<int>(job.bottom, rects[i].bottom);
  }
  if (job.bottom <= job.top) return;
  pool_->Run(static_cast<unsigned>((job.bottom - job.top + FillRowsPerTask - 1) / FillRowsPerTask), &FillTask, &job);
}
