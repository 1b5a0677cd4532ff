// stock_objects.cpp: GetStockObject. Stock brushes, pens and fonts are fixed
// handles that nothing draws with here: a class background brush is only
// asked whether it is there. Their values use a GDI kind no table object has
// (bits 28-30 all set), so no lookup mistakes them for one.
#include "win32/gdi_objects.h"

namespace {

constexpr int kLastStockObject = 19;  // DC_PEN
constexpr int kNoSuchStockObject = 9;  // the one gap in the published numbers
constexpr DWORD kStockBase = 0x70000000;

}  // namespace

HGDIOBJ WINAPI GetStockObject(int object) {
  if (object < 0 || object > kLastStockObject || object == kNoSuchStockObject) return nullptr;
  return reinterpret_cast<HGDIOBJ>(std::uintptr_t(kStockBase | DWORD(object + 1)));
}
