// gdi_bitmap.cpp: device-independent bitmaps (CreateDIBSection with BI_RGB at
// 8 bits with a colour table, 16 (X1R5G5B5), 24 and 32 bits), their colour
// tables (GetDIBColorTable), and BitBlt with SRCCOPY, which converts into the
// destination context's format through the DirectDraw converter, so a bitmap
// copied into a surface's context lands in the surface's own format.
//
// Not offered: 1 and 4-bit bitmaps (FIXME: no caller has them yet),
// BI_BITFIELDS, file-mapping sections, raster operations other than SRCCOPY.
#include <algorithm>
#include <cstring>
#include <cstdint>
#include <new>

#include "win32/gdi_objects.h"

namespace {

constexpr LONG kMaxBitmapSide = 32768;

}  // namespace

HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                DWORD offset) {
  if (bits) *bits = nullptr;
  if (dc && !LookUpDC(dc)) return nullptr;
  if (!info || usage != DIB_RGB_COLORS || section || offset) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB) return nullptr;
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > kMaxBitmapSide || h.biHeight > kMaxBitmapSide ||
      h.biHeight < -kMaxBitmapSide) {
    return nullptr;
  }
  const PixelLayout layout = LayoutOfBitmap(h.biBitCount);
  if (layout.kind == PixelKind::Unsupported) return nullptr;  // 1 and 4 bits: see the banner

  const LONG width = h.biWidth;
  const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const LONG stride = ((width * h.biBitCount + 31) / 32) * 4;  // rows padded to 4 bytes
  auto* bitmap = new (std::nothrow) GdiBitmap{};
  BYTE* storage = bitmap ? new (std::nothrow) BYTE[std::size_t(stride) * height]() : nullptr;
  if (!storage) {
    delete bitmap;
    return nullptr;
  }
  bitmap->storage = storage;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPerPixel = h.biBitCount;
  bitmap->widthBytes = stride;
  const bool bottomUp = h.biHeight > 0;
  bitmap->view = PixelView{bottomUp ? storage + std::size_t(stride) * (height - 1) : storage,
                           bottomUp ? -stride : stride, DWORD(width), DWORD(height), layout, nullptr};
  if (layout.kind == PixelKind::Palette8) {
    bitmap->colourCount = h.biClrUsed == 0 ? 256 : std::min<UINT>(h.biClrUsed, 256);
    // The colour table follows the header, whatever size the header has.
    std::memcpy(bitmap->colours, reinterpret_cast<const BYTE*>(info) + h.biSize, bitmap->colourCount * sizeof(RGBQUAD));
    for (UINT i = 0; i < 256; ++i) {
      const RGBQUAD& c = bitmap->colours[i];
      bitmap->argb[i] = 0xFF000000u | DWORD(c.rgbRed) << 16 | DWORD(c.rgbGreen) << 8 | c.rgbBlue;
    }
    bitmap->view.palette = bitmap->argb;
  }
  const DWORD value = AllocateGdiHandle(GdiKind::Bitmap, bitmap);
  if (!value) {
    delete[] storage;
    delete bitmap;
    return nullptr;
  }
  if (bits) *bits = storage;
  return reinterpret_cast<HBITMAP>(std::uintptr_t(value));
}

UINT WINAPI GetDIBColorTable(HDC handle, UINT start, UINT count, RGBQUAD* colors) {
  const GdiDC* dc = LookUpDC(handle);
  if (!dc || dc->kind != GdiKind::MemoryDC || !colors) return 0;
  const GdiBitmap* bitmap = LookUpBitmap(dc->bitmap);
  if (!bitmap || bitmap->colourCount == 0 || start >= bitmap->colourCount) return 0;
  const UINT n = std::min(count, bitmap->colourCount - start);
  std::copy(bitmap->colours + start, bitmap->colours + start + n, colors);
  return n;
}

BOOL WINAPI BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                   DWORD rop) {
  if (rop != SRCCOPY) return FALSE;  // the one raster operation offered
  const GdiDC* to = LookUpDC(destination);
  const GdiDC* from = LookUpDC(source);
  if (!to || !from || width < 0 || height < 0) return FALSE;
  const PixelView* target = TargetOf(*to);
  const PixelView* pixels = TargetOf(*from);
  if (!target || !pixels || !CanConvert(pixels->layout, target->layout)) return FALSE;

  // Clip to both bitmaps, moving the two corners together (64-bit: no overflow
  // from extreme coordinates).
  long long dx = x, dy = y, sx = sourceX, sy = sourceY, w = width, h = height;
  auto clipStart = [](long long& a, long long& b, long long& extent) {
    long long cut = std::max({0LL, -a, -b});
    a += cut;
    b += cut;
    extent -= cut;
  };
  clipStart(dx, sx, w);
  clipStart(dy, sy, h);
  w = std::min({w, (long long)target->width - dx, (long long)pixels->width - sx});
  h = std::min({h, (long long)target->height - dy, (long long)pixels->height - sy});
  if (w <= 0 || h <= 0) return TRUE;  // nothing of it falls inside

  const RECT toRect{LONG(dx), LONG(dy), LONG(dx + w), LONG(dy + h)};
  const RECT fromRect{LONG(sx), LONG(sy), LONG(sx + w), LONG(sy + h)};
  // FIXME: copies within one bitmap that overlap are not offered.
  if (target->bits == pixels->bits && !RectIsEmpty(IntersectRects(toRect, fromRect))) return FALSE;
  return CopyPixels(*pixels, fromRect, *target, toRect, toRect) ? TRUE : FALSE;
}
