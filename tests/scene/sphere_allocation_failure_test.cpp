// sphere_allocation_failure_test.cpp: BuildSphereMesh when its arrays cannot
// be had, either because an allocation fails or because the sphere would need
// more vertices than 16-bit indices address.
//
// This program replaces the global array new and delete with malloc/free
// versions that can be told to fail the Nth next nothrow array allocation, and
// that count live blocks. Every array form goes through malloc and free, so
// the address sanitizer sees matching pairs; the live count (and the leak
// sanitizer at exit) shows whether a half-made sphere was given back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "scene/mesh.h"

namespace {

int nothrowArraysUntilFailure = 0;  // 0: never fail; n: fail the nth next one
int nothrowArrayAttempts = 0;       // nothrow array allocations asked for
long liveArrayBlocks = 0;           // array blocks handed out and not yet freed

void* AllocateArray(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);  // new[] must return a unique pointer even for 0
  if (block != nullptr) ++liveArrayBlocks;
  return block;
}

void FreeArray(void* block) {
  if (block == nullptr) return;
  --liveArrayBlocks;
  std::free(block);
}

// Arms the counter: the nth nothrow array allocation from now returns null.
void FailNthNothrowArrayAllocation(int n) { nothrowArraysUntilFailure = n; }

}  // namespace

void* operator new[](std::size_t size) {
  if (void* block = AllocateArray(size)) return block;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  ++nothrowArrayAttempts;
  if (nothrowArraysUntilFailure > 0 && --nothrowArraysUntilFailure == 0) return nullptr;
  return AllocateArray(size);
}

void operator delete[](void* block) noexcept { FreeArray(block); }
void operator delete[](void* block, std::size_t) noexcept { FreeArray(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { FreeArray(block); }

namespace {

// The outputs start as garbage so that the test sees them being written.
struct SphereOutputs {
  D3DVERTEX* vertices = reinterpret_cast<D3DVERTEX*>(std::uintptr_t{0xDEADBEE0});
  DWORD vertexCount = 0xDEADBEEF;
  WORD* indices = reinterpret_cast<WORD*>(std::uintptr_t{0xDEADBEE0});
  DWORD indexCount = 0xDEADBEEF;

  int Build(DWORD bands, DWORD segments) {
    return BuildSphereMesh(1.5f, bands, segments, 1, 1, 1, vertices, vertexCount, indices, indexCount);
  }
  void ExpectEmpty() const {
    EXPECT_EQ(vertices, nullptr);
    EXPECT_EQ(vertexCount, 0u);
    EXPECT_EQ(indices, nullptr);
    EXPECT_EQ(indexCount, 0u);
  }
};

class SphereAllocationFailure : public testing::Test {
 protected:
  void SetUp() override {
    FailNthNothrowArrayAllocation(0);
    nothrowArrayAttempts = 0;
    liveBefore = liveArrayBlocks;
  }
  void TearDown() override { FailNthNothrowArrayAllocation(0); }
  long liveBefore = 0;
};

TEST_F(SphereAllocationFailure, FirstOrSecondFailureLeavesNothingBehind) {
  for (int failing = 1; failing <= 2; ++failing) {
    SCOPED_TRACE(failing == 1 ? "vertex array fails" : "index array fails");
    nothrowArrayAttempts = 0;
    FailNthNothrowArrayAllocation(failing);
    SphereOutputs out;
    EXPECT_EQ(out.Build(3, 9), 0);
    out.ExpectEmpty();
    EXPECT_GE(nothrowArrayAttempts, failing);  // the armed allocation was reached
    EXPECT_EQ(liveArrayBlocks, liveBefore);    // the vertex array is not kept when the indices fail
  }
}

TEST_F(SphereAllocationFailure, SucceedsWhenAllocationsSucceed) {
  FailNthNothrowArrayAllocation(3);  // armed past the two the builder makes
  SphereOutputs out;
  ASSERT_EQ(out.Build(3, 9), 1);
  EXPECT_EQ(nothrowArrayAttempts, 2);
  EXPECT_EQ(liveArrayBlocks, liveBefore + 2);
  delete[] out.vertices;
  delete[] out.indices;
  EXPECT_EQ(liveArrayBlocks, liveBefore);
}

// Vertex counts past 65,536 are refused before anything is allocated,
// including products that would wrap round in 32 bits.
TEST_F(SphereAllocationFailure, RefusesMoreVerticesThanSixteenBitIndicesAddress) {
  const struct {
    const char* name;
    DWORD bands, segments;
  } cases[] = {
      {"65535 x 2 rings", 1, 65535},
      {"one vertex too many", 0, 65535},  // 65,535 + 2 poles
      {"S (B + 1) wraps to 0", 0xFFFFFFFFu, 1},
      {"S (B + 1) wraps to 0 again", 1, 0x80000000u},
      {"S (B + 1) wraps to 5", 1431655766u, 3},  // 3 x 1,431,655,767 = 2^32 + 5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nothrowArrayAttempts = 0;
    SphereOutputs out;
    EXPECT_EQ(out.Build(c.bands, c.segments), 0);
    out.ExpectEmpty();
    EXPECT_EQ(nothrowArrayAttempts, 0);
  }
}

TEST_F(SphereAllocationFailure, AcceptsExactlySixteenBitIndexRange) {
  SphereOutputs out;
  ASSERT_EQ(out.Build(1, 32767), 1);  // 2 x 32,767 + 2 = 65,536 vertices
  EXPECT_EQ(out.vertexCount, MaxMeshVertices);
  WORD highest = 0;
  for (DWORD n = 0; n < out.indexCount; ++n) highest = out.indices[n] > highest ? out.indices[n] : highest;
  EXPECT_EQ(highest, 65535);  // the south pole is still addressable
  delete[] out.vertices;
  delete[] out.indices;
}

}  // namespace
