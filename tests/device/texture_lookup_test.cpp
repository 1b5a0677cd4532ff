// texture_lookup_test.cpp: the list: finding entries by name, the operations
// over the whole list, registration and destruction.
#include <string>

#include "texture_test_support.h"

namespace {

// Checks the global linked list of textures and who owns what in it. Entries are appended on
// registration, found by name, given surfaces by a rebuild, stripped of them by a drop and
// unlinked on destruction. The sources, a pixel copy or a bitmap, stay with the entry between
// these steps, so surfaces can be dropped and rebuilt repeatedly. Surface lifetimes are observed
// by holding an extra reference and looking at the count its release returns.
std::vector<std::string> ListNames() {
  std::vector<std::string> names;
  for (const TextureEntry* e = textureList; e; e = e->next) names.push_back(e->name);
  return names;
}

// The device double counts its calls; both counters at 0 show that the device is consulted per
// entry and not once up front.
TEST_F(TextureManagerTest, EmptyListFindsNothingAndAsksNothingOfTheDevice) {
  EXPECT_EQ(FindTexture("floor.bmp"), nullptr);
  EXPECT_EQ(LookUpTextureSurface("floor.bmp"), nullptr);
  EXPECT_EQ(RebuildAllTextureSurfaces(&device_), 0);
  EXPECT_EQ(DropAllTextureSurfaces(), 0);
  EXPECT_EQ(device_.capsCalls, 0);
  EXPECT_EQ(device_.enumerations, 0);
}

// The whole name must match apart from case: a shorter or longer name finds nothing, and neither
// does the empty one.
TEST_F(TextureManagerTest, FindTextureIgnoresCaseOnly) {
  TextureEntry* floor = Register("floor.bmp");
  TextureEntry* wall = Register("Wall-2.BMP");
  const struct {
    const char* query;
    TextureEntry* expected;
  } cases[] = {
      {"floor.bmp", floor}, {"FLOOR.BMP", floor}, {"Floor.Bmp", floor}, {"wall-2.bmp", wall},
      {"floor.bm", nullptr}, {"floor.bmpx", nullptr}, {"floor", nullptr}, {"", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(FindTexture(c.query), c.expected) << c.query;
}

// The walk over the list rebuilds by name, and a name finds its first match. At TILE.BMP the
// search returns tile.bmp again, so that entry is rebuilt twice and the second one never gets a
// surface. Names that differ only in case therefore hide each other.
TEST_F(TextureManagerTest, RebuildAllReachesEachEntryThroughItsName) {
  TextureEntry* first = Register("tile.bmp");
  TextureEntry* sameButCase = Register("TILE.BMP");
  TextureEntry* other = Register("sky.bmp");
  EXPECT_EQ(RebuildAllTextureSurfaces(&device_), 0);
  EXPECT_EQ(device_.capsCalls, 3);  // tile.bmp twice, TILE.BMP never, sky.bmp once
  EXPECT_NE(first->surface, nullptr);
  EXPECT_EQ(sameButCase->surface, nullptr);
  EXPECT_NE(other->surface, nullptr);
}

TEST_F(TextureManagerTest, RebuildAllGoesOnPastAFailingEntry) {
  TextureEntry* bad = Register("bad.bmp", 20000, 1);  // wider than any surface, on a device allowing it
  TextureEntry* good = Register("good.bmp");
  // Raises the double's width limit above 20000, so that it is the surface creation that fails.
  device_.caps.dwMaxTextureWidth = 30000;
  // The return value is 0 even though one entry failed, so success has to be judged by each
  // entry's surface.
  EXPECT_EQ(RebuildAllTextureSurfaces(&device_), 0);
  EXPECT_EQ(bad->surface, nullptr);
  EXPECT_NE(good->surface, nullptr);
}

TEST_F(TextureManagerTest, RebuildByUnknownNameChangesNothing) {
  TextureEntry* entry = Register("floor.bmp");
  ASSERT_EQ(RebuildTextureSurfaceByName("FLOOR.bmp", &device_), S_OK);
  IDirectDrawSurface7* surface = entry->surface;
  ASSERT_NE(surface, nullptr);
  // Taken after the successful rebuild, so an unchanged count proves that the unknown name was
  // turned down before the device was asked anything.
  const int calls = device_.capsCalls;
  EXPECT_EQ(RebuildTextureSurfaceByName("ceiling.bmp", &device_), DDERR_NOTFOUND);
  EXPECT_EQ(entry->surface, surface);
  EXPECT_EQ(device_.capsCalls, calls);
}

TEST_F(TextureManagerTest, LookUpAddsNoReference) {
  TextureEntry* entry = Register("floor.bmp");
  ASSERT_EQ(RebuildAllTextureSurfaces(&device_), 0);
  ASSERT_NE(entry->surface, nullptr);
  EXPECT_EQ(References(entry->surface), 1u);
  // The surface returned is borrowed: the count stays at 1, so a caller must not release it and
  // must not use it after a drop or rebuild.
  EXPECT_EQ(LookUpTextureSurface("Floor.BMP"), entry->surface);
  EXPECT_EQ(References(entry->surface), 1u);
}

TEST_F(TextureManagerTest, RebuildReplacesTheSurfaceAndReleasesTheOld) {
  TextureEntry* entry = Register("floor.bmp");
  ASSERT_EQ(RebuildTextureSurface(entry, &device_), S_OK);
  IDirectDrawSurface7* old = entry->surface;
  // The extra reference also keeps the old address occupied, so the new surface cannot land on it
  // and the comparison of pointers below is meaningful.
  old->AddRef();  // keep it alive to see the manager let go of it
  ASSERT_EQ(RebuildTextureSurface(entry, &device_), S_OK);
  EXPECT_NE(entry->surface, old);
  EXPECT_EQ(old->Release(), 0u);
}

TEST_F(TextureManagerTest, DropAllReleasesSurfacesAndKeepsEntries) {
  TextureEntry* pixels = Register("a.bmp");
  TextureEntry* bitmap = nullptr;
  HBITMAP handle = Bitmap32(2, 2, {0, 0, 0, 0});
  ASSERT_EQ(RegisterTextureFromBitmap("b.bmp", handle, 0, 0, &bitmap), S_OK);
  ASSERT_EQ(RebuildAllTextureSurfaces(&device_), 0);
  IDirectDrawSurface7* held[] = {pixels->surface, bitmap->surface};
  // Holding one reference to each surface lets the test see, by a count of 0 on its own release,
  // that the drop gave up the manager's reference.
  for (IDirectDrawSurface7* s : held) {
    ASSERT_NE(s, nullptr);
    s->AddRef();
  }
  EXPECT_EQ(DropAllTextureSurfaces(), 0);
  for (IDirectDrawSurface7* s : held) EXPECT_EQ(s->Release(), 0u);
  EXPECT_EQ(pixels->surface, nullptr);
  EXPECT_EQ(bitmap->surface, nullptr);
  EXPECT_EQ(ListNames(), (std::vector<std::string>{"a.bmp", "b.bmp"}));
  EXPECT_NE(pixels->rgbaPixels, nullptr);
  EXPECT_EQ(bitmap->bitmap, handle);
  // Both come back from their sources.
  EXPECT_EQ(RebuildAllTextureSurfaces(&device_), 0);
  EXPECT_NE(pixels->surface, nullptr);
  EXPECT_NE(bitmap->surface, nullptr);
}

// Removing the head, a middle entry and the tail takes different links, so each position is tried
// on a new list of three; a sole entry must leave the list empty.
TEST_F(TextureManagerTest, DestroyUnlinksFromEveryPosition) {
  const struct {
    int destroyed;
    std::vector<std::string> left;
  } cases[] = {
      {0, {"two", "three"}},
      {1, {"one", "three"}},
      {2, {"one", "two"}},
  };
  for (const auto& c : cases) {
    TextureEntry* entries[] = {Register("one"), Register("two"), Register("three")};
    TextureEntry* victim = entries[c.destroyed];
    DestroyTextureEntry(victim);
    EXPECT_EQ(ListNames(), c.left) << "destroying entry " << c.destroyed;
    // DestroyTextureEntry unlinks the entry and frees what it holds but not the entry itself, so
    // its memory is still the caller's to delete. After UnregisterTexture no such delete follows.
    delete victim;
    while (textureList) UnregisterTexture(textureList);
  }
  TextureEntry* only = Register("only");
  UnregisterTexture(only);
  EXPECT_EQ(textureList, nullptr);
}

TEST_F(TextureManagerTest, DestroyReleasesSurfaceFreesPixelsAndDeletesBitmap) {
  HBITMAP handle = Bitmap32(2, 2, {0, 0, 0, 0});
  TextureEntry* entry = nullptr;
  ASSERT_EQ(RegisterTextureFromBitmap("b.bmp", handle, 0, 0, &entry), S_OK);
  // Four texels for the 2 x 2 bitmap. The block must come from the heap, because destruction frees
  // it.
  entry->rgbaPixels = new DWORD[4]();  // an entry may carry both sources
  ASSERT_EQ(RebuildTextureSurface(entry, &device_), S_OK);
  IDirectDrawSurface7* surface = entry->surface;
  surface->AddRef();
  DestroyTextureEntry(entry);
  EXPECT_EQ(surface->Release(), 0u);
  EXPECT_EQ(entry->surface, nullptr);
  EXPECT_EQ(entry->rgbaPixels, nullptr);
  EXPECT_EQ(entry->bitmap, handle);  // deleted but not cleared
  BITMAP info = {};
  // GetObjectA answers 0 for a handle that no longer exists, which shows that the bitmap was
  // deleted along with the entry.
  EXPECT_EQ(GetObjectA(handle, sizeof info, &info), 0) << "the bitmap is still alive";
  EXPECT_EQ(textureList, nullptr);
  delete entry;
}

// A name holds at most 79 characters and its terminator. With 80 characters the final one is cut
// off, with 79 it is kept.
TEST_F(TextureManagerTest, RegistrationCutsLongNamesAndAppends) {
  const struct {
    std::size_t length;
    std::size_t kept;
  } cases[] = {{1, 1}, {79, 79}, {80, 79}, {200, 79}};
  for (const auto& c : cases) {
    std::string name(c.length, 'n');
    // A different last letter shows whether the end of the name survived; at length 80 the stored
    // name is 79 times 'n' without the 'z'.
    name.back() = 'z';
    TextureEntry* entry = Register(name.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->name), name.substr(0, c.kept)) << c.length;
    EXPECT_EQ(entry->name[c.kept], '\0');
  }
  EXPECT_EQ(ListNames().size(), 4u);
  // The first name registered had length 1 and so consists of the 'z' alone; finding it in front
  // proves that new entries go to the end.
  EXPECT_EQ(ListNames().front(), "z");  // registration order
}

TEST_F(TextureManagerTest, RegistrationFromPixelsCopiesThemAndSetsTheEntry) {
  std::vector<DWORD> pixels = {0x11223344, 0x55667788, 0x99AABBCC};
  TextureEntry* entry = nullptr;
  ASSERT_EQ(RegisterTextureFromPixels("p", 3, 1, pixels.data(), TextureKeyBlack | Texture16Bit, 2, &entry), S_OK);
  // Changing the caller's array after registration must not reach the entry, which holds its own
  // copy.
  pixels[0] = 0;
  EXPECT_EQ(entry->rgbaPixels[0], 0x11223344u);
  EXPECT_EQ(entry->rgbaPixels[2], 0x99AABBCCu);
  EXPECT_EQ(entry->width, 3u);
  EXPECT_EQ(entry->height, 1u);
  EXPECT_EQ(entry->bitsPerPixel, 32u);
  EXPECT_EQ(entry->flags, TextureKeyBlack | Texture16Bit);
  EXPECT_EQ(entry->alphaWanted, 2u);
  EXPECT_EQ(entry->stage, 0u);
  EXPECT_EQ(entry->bitmap, nullptr);
  EXPECT_EQ(entry->surface, nullptr);
}

// Size and depth are read from the bitmap itself, since the caller passes neither. The 8 or 32
// found here later decides whether a palettised format is requested.
TEST_F(TextureManagerTest, RegistrationFromBitmapTakesItsSizeAndDepth) {
  const struct {
    HBITMAP bitmap;
    DWORD width, height, bits;
  } cases[] = {
      {Bitmap32(5, 3, std::vector<DWORD>(15)), 5, 3, 32},
      {Bitmap8(6, 2, {{0, 0, 0, 0}}, std::vector<BYTE>(12)), 6, 2, 8},
  };
  for (const auto& c : cases) {
    TextureEntry* entry = nullptr;
    ASSERT_EQ(RegisterTextureFromBitmap("b", c.bitmap, 0, 1, &entry), S_OK);
    EXPECT_EQ(entry->width, c.width);
    EXPECT_EQ(entry->height, c.height);
    EXPECT_EQ(entry->bitsPerPixel, c.bits);
    EXPECT_EQ(entry->rgbaPixels, nullptr);
    UnregisterTexture(entry);
  }
}

TEST_F(TextureManagerTest, RegistrationRefusesBadArgumentsAndLinksNothing) {
  const DWORD pixel = 0;
  // Starts as a non-null value that is never dereferenced, so the first refusal shows that the
  // output pointer is cleared on failure.
  TextureEntry* entry = reinterpret_cast<TextureEntry*>(std::uintptr_t(1));
  const struct {
    const char* name;
    DWORD width, height;
    const DWORD* pixels;
    HRESULT expected;
  } cases[] = {
      {nullptr, 1, 1, &pixel, E_INVALIDARG},
      {"p", 0, 1, &pixel, E_INVALIDARG},
      {"p", 1, 0, &pixel, E_INVALIDARG},
      {"p", 1, 1, nullptr, E_INVALIDARG},
      {"p", 0xFFFFFFFF, 0xFFFFFFFF, &pixel, E_OUTOFMEMORY},  // no block of 2^64 bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RegisterTextureFromPixels(c.name, c.width, c.height, c.pixels, 0, 0, &entry), c.expected);
    EXPECT_EQ(entry, nullptr);
  }
  EXPECT_EQ(RegisterTextureFromPixels("p", 1, 1, &pixel, 0, 0, nullptr), E_INVALIDARG);
  HBITMAP kept = Bitmap32(1, 1, {0});
  EXPECT_EQ(RegisterTextureFromBitmap(nullptr, kept, 0, 0, &entry), E_INVALIDARG);
  // Ownership passes only when registration succeeds. Deleting the bitmap here works because the
  // refused call neither kept nor deleted it.
  EXPECT_EQ(DeleteObject(kept), TRUE) << "a refused bitmap stays the caller's";
  EXPECT_EQ(RegisterTextureFromBitmap("b", nullptr, 0, 0, &entry), E_INVALIDARG);
  // A handle that is not null but names no bitmap is refused as well, with the same answer as a
  // null one.
  EXPECT_EQ(RegisterTextureFromBitmap("b", reinterpret_cast<HBITMAP>(std::uintptr_t(0x7777)), 0, 0, &entry),
            E_INVALIDARG);
  // After all the refusals the list is still empty, so no half-built entry was linked on the way
  // to an error.
  EXPECT_EQ(textureList, nullptr);
}

}  // namespace
