// texture_entry.cpp: the life of an entry: registering one from RGBA pixels
// or from a GDI bitmap, destroying it, unregistering it.
//
// An entry and its pixel block are allocated here with new / new[] and freed
// by DestroyTextureEntry (the pixels) and UnregisterTexture (the entry).
#include <cstring>
#include <new>

#include "device/texture_manager.h"

namespace {

constexpr std::size_t kNameSize = sizeof(TextureEntry::name);

// A zeroed entry named `name`, cut to kNameSize - 1 characters; null when out of memory.
TextureEntry* NewEntry(const char* name) {
  auto* entry = new (std::nothrow) TextureEntry{};
  if (!entry) return nullptr;
  std::size_t length = 0;
  while (length < kNameSize - 1 && name[length] != '\0') ++length;
  std::memcpy(entry->name, name, length);
  entry->name[length] = '\0';
  return entry;
}

void LinkAtEnd(TextureEntry* entry) {
  TextureEntry** link = &textureList;
  while (*link) link = &(*link)->next;
  *link = entry;
}

}  // namespace

HRESULT RegisterTextureFromPixels(const char* name, DWORD width, DWORD height, const DWORD* pixels, DWORD flags,
                                  DWORD alphaWanted, TextureEntry** entry) {
  if (!entry) return E_INVALIDARG;
  *entry = nullptr;
  if (!name || !pixels || width == 0 || height == 0) return E_INVALIDARG;
  const unsigned long long count = static_cast<unsigned long long>(width) * height;
  if (count > static_cast<std::size_t>(-1) / sizeof(DWORD)) return E_OUTOFMEMORY;  // no block that large
  TextureEntry* made = NewEntry(name);
  if (!made) return E_OUTOFMEMORY;
  made->rgbaPixels = new (std::nothrow) DWORD[static_cast<std::size_t>(count)];
  if (!made->rgbaPixels) {
    delete made;
    return E_OUTOFMEMORY;
  }
  std::memcpy(made->rgbaPixels, pixels, static_cast<std::size_t>(count) * sizeof(DWORD));
  made->width = width;
  made->height = height;
  made->bitsPerPixel = 32;
  made->flags = flags;
  made->alphaWanted = alphaWanted;
  LinkAtEnd(made);
  *entry = made;
  return S_OK;
}

HRESULT RegisterTextureFromBitmap(const char* name, HBITMAP bitmap, DWORD flags, DWORD alphaWanted,
                                  TextureEntry** entry) {
  if (!entry) return E_INVALIDARG;
  *entry = nullptr;
  if (!name) return E_INVALIDARG;
  BITMAP info = {};
  if (!bitmap || GetObjectA(bitmap, static_cast<int>(sizeof info), &info) == 0 || info.bmWidth <= 0 || info.bmHeight == 0)
    return E_INVALIDARG;
  TextureEntry* made = NewEntry(name);
  if (!made) return E_OUTOFMEMORY;
  made->bitmap = bitmap;
  made->width = static_cast<DWORD>(info.bmWidth);
  made->height = static_cast<DWORD>(info.bmHeight < 0 ? -info.bmHeight : info.bmHeight);
  made->bitsPerPixel = info.bmBitsPixel;
  made->flags = flags;
  made->alphaWanted = alphaWanted;
  LinkAtEnd(made);
  *entry = made;
  return S_OK;
}

void DestroyTextureEntry(TextureEntry* entry) {
  if (entry->surface) {
    entry->surface->Release();
    entry->surface = nullptr;
  }
  if (entry->rgbaPixels) {
    delete[] entry->rgbaPixels;
    entry->rgbaPixels = nullptr;
  }
  DeleteObject(entry->bitmap);  // also when there is none; the handle is left in the field
  if (textureList == entry) {
    textureList = entry->next;
  } else {
    for (TextureEntry* other = textureList; other; other = other->next)
      if (other->next == entry) other->next = entry->next;
  }
}

void UnregisterTexture(TextureEntry* entry) {
  if (!entry) return;
  DestroyTextureEntry(entry);
  delete entry;
}
