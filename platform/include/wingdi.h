// wingdi.h (host target): the GDI bitmap subset: device-independent bitmaps
// with colour tables, memory device contexts and BitBlt. Surfaces of
// DirectDraw hand out device contexts of the same kind (GetDC).
//
// Also the stock objects and the clip box of the screen's context.
// Not here: pens, drawing with brushes, text, regions, printing.
#pragma once

#include <windows.h>

struct RGBQUAD {  // a colour-table entry of a bitmap
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct PALETTEENTRY {  // a palette entry of a DirectDraw palette
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;  // with DDPCAPS_ALPHA: the entry's alpha
};
using LPPALETTEENTRY = PALETTEENTRY*;

struct BITMAP {  // GetObjectA of a bitmap
  LONG bmType;        // 0
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;  // bytes per row, a multiple of 2
  WORD bmPlanes;      // 1
  WORD bmBitsPixel;
  LPVOID bmBits;      // the pixels of a DIB section, else null
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: bottom-up rows; negative: top-down
  WORD biPlanes;
  WORD biBitCount;  // 1, 4, 8, 16, 24 or 32
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];  // the colour table follows the header
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr int OBJ_BITMAP = 7;

// A bitmap whose pixels the caller can reach through *bits. Only
// DIB_RGB_COLORS and BI_RGB are supported; `section` must be null.
HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID buffer);  // bytes written, 0 on failure
HDC WINAPI CreateCompatibleDC(HDC dc);                             // a memory context; dc may be null
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);               // returns the previous bitmap, null on failure
UINT WINAPI GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);  // entries copied
// Copies with conversion to the destination's pixel format; only SRCCOPY.
BOOL WINAPI BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                   DWORD rop);
BOOL WINAPI DeleteDC(HDC dc);
BOOL WINAPI DeleteObject(HGDIOBJ object);  // FALSE for null or unknown objects

// [SECTION] Stock objects and clipping of the screen's context
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int DEFAULT_GUI_FONT = 17;
// GetClipBox results.
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

HGDIOBJ WINAPI GetStockObject(int object);  // null for an unknown number
int WINAPI GetClipBox(HDC dc, LPRECT rect);  // a region code above, 0 on failure
