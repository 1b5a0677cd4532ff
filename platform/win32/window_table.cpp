// window_table.cpp: the handle table of windows, the enumerations the other
// files walk, and the atom table shared by class names and registered
// messages (as on Windows, where both come from one atom table).
#include "win32/window_table.h"

#include <algorithm>
#include <cstdint>

#include "host/host_windows.h"

// Turns window handles into records and back, and keeps names as numbered atoms, all in this one
// zero-initialised record. AllocateWindow builds a handle from a slot's index and generation;
// SlotOf takes it apart again, and both LookUpWindow and FreeWindow go through it, so a handle
// whose generation has passed finds nothing. The enumerations return copies of handles, and the
// ancestor walks climb by looking up each parent handle afresh.
WindowTableRecord theWindows{};

namespace {

constexpr DWORD kIndexBits = 9;
constexpr DWORD kIndexMask = (1u << kIndexBits) - 1;
constexpr WORD kGenerationLimit = 2048;  // 11 bits, in bits 9-19
constexpr DWORD kHandleBits = 0x000FFFFF;  // slot and generation; the tag stands above them
constexpr UINT kFirstAtom = 0xC000;
constexpr UINT kAtomCount = 0x4000;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

WindowSlot* SlotOf(DWORD value) {
  if ((value & ~kHandleBits) != kOwnWindowTag) return nullptr;  // a foreign id, or nothing
  value &= kHandleBits;
  // 0x40000403 gives index 3 and generation 2, so it names slots[2] while that slot is taken and
  // still at generation 2.
  const DWORD index = value & kIndexMask;
  if (index == 0 || index > kWindowSlotCount) return nullptr;
  WindowSlot& slot = theWindows.windows.slots[index - 1];
  if (!slot.window || slot.generation != (value >> kIndexBits)) return nullptr;
  return &slot;
}

}  // namespace

DWORD WindowHandleValue(HWND window) {
  const auto value = reinterpret_cast<std::uintptr_t>(window);
  // Cutting a wider pointer to 32 bits could turn it into a live handle's number; 0 matches no
  // window.
  return value > 0xFFFFFFFFu ? 0 : DWORD(value);
}

HWND WindowFromValue(DWORD value) { return reinterpret_cast<HWND>(std::uintptr_t(value)); }

WindowRecord* LookUpWindow(HWND window) {
  WindowSlot* slot = SlotOf(WindowHandleValue(window));
  return slot ? slot->window : nullptr;
}

bool IsForeignWindow(HWND window) {
  const auto value = reinterpret_cast<std::uintptr_t>(window);
  // True implies that theHost.windows is set, which callers rely on when they use it straight
  // afterwards.
  return value != 0 && value < kForeignWindowLimit && theHost.windows &&
         theHost.windows->ForeignWindowExists(DWORD(value));
}

WindowRecord* AllocateWindow() {
  for (DWORD n = 0; n < kWindowSlotCount; ++n) {
    const DWORD index = (theWindows.windows.nextSlot + n) % kWindowSlotCount;
    WindowSlot& slot = theWindows.windows.slots[index];
    if (slot.window) continue;
    // Zero-initialised slots start at 0, outside the range 1 to 2047. The first window of all gets
    // 0x40000201: tag, generation 1, index 1.
    if (slot.generation == 0) slot.generation = 1;
    slot.window = new WindowRecord{};
    slot.window->handle = WindowFromValue(kOwnWindowTag | DWORD(slot.generation) << kIndexBits | (index + 1));
    slot.window->serial = theWindows.windows.nextSerial++;
    theWindows.windows.nextSlot = (index + 1) % kWindowSlotCount;
    ++theWindows.windows.liveCount;
    return slot.window;
  }
  return nullptr;
}

void FreeWindow(HWND window) {
  WindowSlot* slot = SlotOf(WindowHandleValue(window));
  if (!slot) return;
  delete slot->window;
  slot->window = nullptr;
  // After 2047 comes 1, since 2048 would not fit the 11 bits.
  slot->generation = WORD(slot->generation + 1 == kGenerationLimit ? 1 : slot->generation + 1);
  --theWindows.windows.liveCount;
  // Neither field may keep a handle that no longer names a window.
  if (theWindows.activation.foreground == window) theWindows.activation.foreground = nullptr;
  if (theWindows.activation.focus == window) theWindows.activation.focus = nullptr;
}

std::vector<HWND> WindowsInCreationOrder() {
  std::vector<const WindowRecord*> live;
  for (const WindowSlot& slot : theWindows.windows.slots) {
    if (slot.window) live.push_back(slot.window);
  }
  // Slot order stops being creation order once a freed slot is reused.
  std::sort(live.begin(), live.end(), [](const WindowRecord* a, const WindowRecord* b) { return a->serial < b->serial; });
  std::vector<HWND> handles;
  handles.reserve(live.size());
  for (const WindowRecord* w : live) handles.push_back(w->handle);
  return handles;
}

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  for (HWND candidate : WindowsInCreationOrder()) {
    const WindowRecord* w = LookUpWindow(candidate);
    if (w->parent == window && !w->foreignParent) children.push_back(candidate);
  }
  return children;
}

bool IsSelfOrDescendant(HWND window, HWND ancestor) {
  // A null or dead parent looks up as null, which ends the climb.
  for (const WindowRecord* w = LookUpWindow(window); w; w = w->foreignParent ? nullptr : LookUpWindow(w->parent)) {
    if (w->handle == ancestor) return true;
  }
  return false;
}

bool IsShownOnScreen(const WindowRecord& window) {
  for (const WindowRecord* w = &window; w; w = w->foreignParent ? nullptr : LookUpWindow(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return false;
  }
  return true;
}

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (LowerAscii(*a) != LowerAscii(*b)) return false;
  }
  // Equal only if both ended together: "edit" does not match "edit2".
  return *a == *b;
}

UINT AtomOfName(LPCSTR name) {
  if (!name || !*name) return 0;
  auto& atoms = theWindows.atoms;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (SameNameIgnoringCase(atoms[i].c_str(), name)) return kFirstAtom + UINT(i);
  }
  // The last atom is 0xFFFF, the largest a 16-bit ATOM holds.
  if (atoms.size() >= kAtomCount) return 0;
  atoms.emplace_back(name);
  return kFirstAtom + UINT(atoms.size() - 1);
}

const char* NameOfAtom(UINT atom) {
  if (atom < kFirstAtom || atom - kFirstAtom >= theWindows.atoms.size()) return nullptr;
  // The pointer is into the vector's string, so adding an atom may invalidate it.
  return theWindows.atoms[atom - kFirstAtom].c_str();
}
