// gdi_objects.cpp: the GDI handle table and the object calls of wingdi.h:
// GetObjectA, CreateCompatibleDC, SelectObject, DeleteDC, DeleteObject, and
// the surface contexts of DirectDraw. Bitmaps and BitBlt are in gdi_bitmap.cpp.
#include <cstdint>
#include <cstring>
#include <new>

#include "win32/gdi_objects.h"

GdiRecord theGdi{};

namespace {

constexpr DWORD kIndexBits = 13;
constexpr DWORD kGenerationBits = 15;
constexpr DWORD kKindShift = kIndexBits + kGenerationBits;  // 28
constexpr DWORD kIndexMask = (1u << kIndexBits) - 1;
constexpr DWORD kGenerationMask = (1u << kGenerationBits) - 1;
// The stock bitmap lives outside the table, under a value no slot can have.
constexpr DWORD kStockBitmapValue = DWORD(GdiKind::Bitmap) << kKindShift | kIndexMask;

GdiBitmap theStockBitmap{PixelView{nullptr, 0, 1, 1, PixelLayout{}, nullptr}, nullptr, 1, 1, 1, 2, 0, {}, {}, nullptr};

void* AsHandle(DWORD value) { return reinterpret_cast<void*>(std::uintptr_t(value)); }

GdiSlot* SlotOf(DWORD value, GdiKind kind) {
  const DWORD index = value & kIndexMask;
  if (index == 0 || index > kGdiSlotCount || (value >> kKindShift) != DWORD(kind)) return nullptr;
  GdiSlot& slot = theGdi.slots[index - 1];
  if (slot.kind != kind || slot.generation != ((value >> kIndexBits) & kGenerationMask)) return nullptr;
  return &slot;
}

}  // namespace

HBITMAP StockBitmapHandle() { return static_cast<HBITMAP>(AsHandle(kStockBitmapValue)); }

DWORD HandleValue(const void* handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  return value > 0xFFFFFFFFu ? 0 : DWORD(value);
}

DWORD AllocateGdiHandle(GdiKind kind, void* object) {
  for (DWORD n = 0; n < kGdiSlotCount; ++n) {
    const DWORD index = (theGdi.nextSlot + n) % kGdiSlotCount;
    GdiSlot& slot = theGdi.slots[index];
    if (slot.kind != GdiKind::Free) continue;
    slot.kind = kind;
    slot.object = object;
    theGdi.nextSlot = (index + 1) % kGdiSlotCount;
    return DWORD(kind) << kKindShift | DWORD(slot.generation) << kIndexBits | (index + 1);
  }
  return 0;
}

void FreeGdiHandle(DWORD value) {
  const DWORD index = value & kIndexMask;
  if (index == 0 || index > kGdiSlotCount) return;
  GdiSlot& slot = theGdi.slots[index - 1];
  slot.kind = GdiKind::Free;
  slot.object = nullptr;
  slot.generation = WORD((slot.generation + 1) & kGenerationMask);
}

GdiBitmap* LookUpBitmap(const void* handle) {
  const DWORD value = HandleValue(handle);
  if (value == kStockBitmapValue) return &theStockBitmap;
  GdiSlot* slot = SlotOf(value, GdiKind::Bitmap);
  return slot ? static_cast<GdiBitmap*>(slot->object) : nullptr;
}

GdiDC* LookUpDC(const void* handle) {
  const DWORD value = HandleValue(handle);
  GdiSlot* slot = SlotOf(value, GdiKind::MemoryDC);
  if (!slot) slot = SlotOf(value, GdiKind::SurfaceDC);
  if (!slot) slot = SlotOf(value, GdiKind::ScreenDC);
  return slot ? static_cast<GdiDC*>(slot->object) : nullptr;
}

const PixelView* TargetOf(const GdiDC& dc) {
  if (dc.kind == GdiKind::SurfaceDC) return &dc.surface;
  const GdiBitmap* bitmap = LookUpBitmap(dc.bitmap);
  return bitmap && bitmap->view.layout.kind != PixelKind::Unsupported ? &bitmap->view : nullptr;
}

HDC CreateSurfaceDC(const PixelView& target) {
  auto* dc = new (std::nothrow) GdiDC{GdiKind::SurfaceDC, nullptr, target, nullptr};
  if (!dc) return nullptr;
  const DWORD value = AllocateGdiHandle(GdiKind::SurfaceDC, dc);
  if (!value) delete dc;
  return value ? static_cast<HDC>(AsHandle(value)) : nullptr;
}

bool DeleteSurfaceDC(HDC handle) {
  const DWORD value = HandleValue(handle);
  GdiSlot* slot = SlotOf(value, GdiKind::SurfaceDC);
  if (!slot) return false;
  delete static_cast<GdiDC*>(slot->object);
  FreeGdiHandle(value);
  return true;
}

int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  const GdiBitmap* bitmap = LookUpBitmap(object);
  if (!bitmap) return 0;  // only bitmaps describe themselves here
  if (!buffer) return int(sizeof(BITMAP));
  if (size < int(sizeof(BITMAP))) return 0;
  const BITMAP out{0, bitmap->width, bitmap->height, bitmap->widthBytes, 1, bitmap->bitsPerPixel, bitmap->storage};
  std::memcpy(buffer, &out, sizeof out);
  return int(sizeof(BITMAP));
}

HDC WINAPI CreateCompatibleDC(HDC reference) {
  // Every context draws in the format of what is selected into it, so the
  // reference context only has to be a real one.
  if (reference && !LookUpDC(reference)) return nullptr;
  auto* dc = new (std::nothrow) GdiDC{GdiKind::MemoryDC, StockBitmapHandle(), PixelView{}, nullptr};
  if (!dc) return nullptr;
  const DWORD value = AllocateGdiHandle(GdiKind::MemoryDC, dc);
  if (!value) delete dc;
  return value ? static_cast<HDC>(AsHandle(value)) : nullptr;
}

HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ object) {
  GdiDC* dc = LookUpDC(handle);
  GdiBitmap* bitmap = LookUpBitmap(object);
  // Only bitmaps are offered, and only memory contexts take them: a
  // surface's context always draws into its surface.
  if (!dc || dc->kind != GdiKind::MemoryDC || !bitmap) return nullptr;
  const bool stock = bitmap == &theStockBitmap;
  if (!stock && bitmap->selectedInto && bitmap->selectedInto != handle) return nullptr;  // one context at a time
  HBITMAP previous = dc->bitmap;
  if (GdiBitmap* old = LookUpBitmap(previous); old && old != &theStockBitmap) old->selectedInto = nullptr;
  if (!stock) bitmap->selectedInto = handle;
  dc->bitmap = static_cast<HBITMAP>(object);
  return previous;
}

BOOL WINAPI DeleteDC(HDC handle) {
  const DWORD value = HandleValue(handle);
  GdiSlot* slot = SlotOf(value, GdiKind::MemoryDC);
  if (!slot) return FALSE;  // surface contexts go back through IDirectDrawSurface7::ReleaseDC
  auto* dc = static_cast<GdiDC*>(slot->object);
  if (GdiBitmap* bitmap = LookUpBitmap(dc->bitmap); bitmap && bitmap != &theStockBitmap) bitmap->selectedInto = nullptr;
  delete dc;
  FreeGdiHandle(value);
  return TRUE;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
  const DWORD value = HandleValue(object);
  if (value == kStockBitmapValue) return TRUE;  // stock objects are never deleted; asking is harmless
  GdiSlot* slot = SlotOf(value, GdiKind::Bitmap);
  if (!slot) return FALSE;  // null, unknown, stale, or a context (DeleteDC)
  auto* bitmap = static_cast<GdiBitmap*>(slot->object);
  if (bitmap->selectedInto) return FALSE;  // still selected: the context would draw into freed memory
  delete[] bitmap->storage;
  delete bitmap;
  FreeGdiHandle(value);
  return TRUE;
}
