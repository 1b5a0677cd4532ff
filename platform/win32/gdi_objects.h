// gdi_objects.h: the GDI handle table behind wingdi.h's bitmap subset, and the
// device contexts DirectDraw surfaces hand out (IDirectDrawSurface7::GetDC).
//
// Handles are 32-bit numbers: kind (bits 28-30), the slot's generation (bits
// 13-27) and the slot number plus one (bits 0-12). Every call looks a handle
// up in the table and checks kind and generation, so a wrong, foreign or
// stale handle fails cleanly; no handle is ever taken for a pointer.
#pragma once

#include <windows.h>

#include "common/pixel_formats.h"

// [SECTION] For DirectDraw
// A device context that draws into `target` (a surface's memory, which must
// stay put until DeleteSurfaceDC). Null when the table is full.
HDC CreateSurfaceDC(const PixelView& target);
bool DeleteSurfaceDC(HDC dc);  // false for anything but a surface context

// [SECTION] For the GDI files
// ScreenDC: GetDC's context of the screen or a window (nothing to draw into on
// the host; it answers GetClipBox and serves as a reference context).
enum class GdiKind : BYTE { Free, Bitmap, MemoryDC, SurfaceDC, ScreenDC };

struct GdiBitmap {
  PixelView view;      // row 0 is the top row (negative pitch for bottom-up DIBs)
  BYTE* storage;       // the bits as CreateDIBSection handed them out; null for the stock bitmap
  LONG width;
  LONG height;         // always positive
  WORD bitsPerPixel;
  LONG widthBytes;     // bytes per stored row, a multiple of 4
  UINT colourCount;    // entries of the colour table (8-bit bitmaps)
  RGBQUAD colours[256];
  DWORD argb[256];     // the colour table as 0xAARRGGBB, opaque, for the converter
  HDC selectedInto;    // the memory context holding it, or null
};

struct GdiDC {
  GdiKind kind;        // MemoryDC, SurfaceDC or ScreenDC
  HBITMAP bitmap;      // MemoryDC: the selected bitmap (the stock bitmap at first)
  PixelView surface;   // SurfaceDC: the surface's pixels
  HWND window;         // ScreenDC: the window it was got for; null for the whole screen
};

inline constexpr DWORD kGdiSlotCount = 4096;  // live objects at one time; creation fails beyond

struct GdiSlot {
  void* object;        // GdiBitmap* or GdiDC*, by kind
  WORD generation;     // advanced whenever the slot is freed
  GdiKind kind;
};

// The process's GDI objects.
struct GdiRecord {
  GdiSlot slots[kGdiSlotCount];
  DWORD nextSlot;      // where the search for a free slot starts, so freed handles come back late
};
extern GdiRecord theGdi;

// The handle of the 1x1 monochrome bitmap every new memory context holds.
HBITMAP StockBitmapHandle();

DWORD AllocateGdiHandle(GdiKind kind, void* object);  // 0 when the table is full
void FreeGdiHandle(DWORD handle);
DWORD HandleValue(const void* handle);                // 0 for values that cannot be ours
GdiBitmap* LookUpBitmap(const void* handle);          // includes the stock bitmap
GdiDC* LookUpDC(const void* handle);                  // memory, surface and screen contexts
// The pixels a context draws into; null when it has none that can be drawn on.
const PixelView* TargetOf(const GdiDC& dc);
