// dialog_resources.cpp: the program's resources (resource_table.h) and the
// calls that load them: LoadIconA, LoadCursorA, LoadStringA. Icons are decoded
// once into 0xAARRGGBB pixels for the dialog host; LoadIconA hands out the
// same shared handle every time, as Windows does for resource icons.
//
// The program's icon for the window manager is its first icon group, every
// image of it, as Windows shows a program by its first icon.
//
// Icon handles are numbers 0x7E000001 and up (one per loaded icon); the
// arrow cursor is 0x7E800001. Neither names memory.
// Not here: cursors from resources (the program has none), icons stored as
// PNG, icon images of other than 1, 4, 8, 24 or 32 bits per pixel.
#include <algorithm>
#include <cstdio>

#include "win32/dialog_manager.h"
#include "win32/module_table.h"
#include "win32/resource_table.h"

DialogManagerRecord theDialogManager{};

namespace {

constexpr std::uintptr_t kIconHandleBase = 0x7E000000u;
constexpr std::uintptr_t kArrowCursorValue = 0x7E800001u;
constexpr int kPreferredIconSize = 32;       // what an SS_ICON control shows

DWORD ReadDword(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD ReadWord(const BYTE* p) { return WORD(p[0] | p[1] << 8); }

WORD ResourceNumber(LPCSTR name) { return WORD(reinterpret_cast<std::uintptr_t>(name)); }

// One image of an icon resource: BITMAPINFOHEADER (height counts the colour
// and the mask rows), palette, colour rows, 1-bit mask rows; rows bottom-up,
// each padded to 4 bytes. False for what is not such an image.
bool DecodeIconImage(const BYTE* data, DWORD size, DialogManagerRecord::IconRecord& icon) {
  if (size < 40 || ReadDword(data) < 40) return false;  // also PNG images, which start with 0x89 'P'
  const DWORD headerSize = ReadDword(data);
  const int width = int(LONG(ReadDword(data + 4)));
  const int height = int(LONG(ReadDword(data + 8))) / 2;
  const WORD bits = ReadWord(data + 14);
  const DWORD compression = ReadDword(data + 16);
  DWORD colours = ReadDword(data + 32);
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  if (bits <= 8 && (colours == 0 || colours > (1u << bits))) colours = 1u << bits;
  if (bits > 8) colours = 0;
  const DWORD colourStride = (DWORD(width) * bits + 31) / 32 * 4;
  const DWORD maskStride = (DWORD(width) + 31) / 32 * 4;
  const DWORD paletteAt = headerSize, colourAt = paletteAt + colours * 4;
  const DWORD maskAt = colourAt + colourStride * DWORD(height);
  if (std::uint64_t(maskAt) + std::uint64_t(maskStride) * DWORD(height) > size) return false;

  icon.width = width;
  icon.height = height;
  icon.pixels.assign(std::size_t(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = data + colourAt + colourStride * DWORD(height - 1 - y);
    const BYTE* mask = data + maskAt + maskStride * DWORD(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      DWORD rgb = 0, alpha = 0xFF;
      if (bits <= 8) {
        const DWORD bitOffset = DWORD(x) * bits;
        const DWORD index = (row[bitOffset / 8] >> (8 - bits - bitOffset % 8)) & ((1u << bits) - 1);
        const BYTE* quad = data + paletteAt + std::min(index, colours - 1) * 4;  // blue, green, red, 0
        rgb = DWORD(quad[2]) << 16 | DWORD(quad[1]) << 8 | quad[0];
      } else {
        const BYTE* p = row + x * (bits / 8);
        rgb = DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
        if (bits == 32) alpha = p[3];
      }
      if (bits != 32 && (mask[x / 8] & (0x80 >> (x % 8)))) alpha = 0;  // the mask lets the screen through
      icon.pixels[std::size_t(y) * width + x] = alpha << 24 | rgb;
    }
  }
  return true;
}

// Of an icon group's images, the one of the size an icon control shows, else the largest.
WORD ChooseGroupImage(const ResourceEntry& group) {
  if (group.size < 6) return 0;
  const WORD count = ReadWord(group.data + 4);
  WORD best = 0;
  int bestSize = -1;
  for (WORD i = 0; i < count && 6u + 14u * (i + 1u) <= group.size; ++i) {
    const BYTE* entry = group.data + 6 + 14 * i;
    const int size = entry[0] == 0 ? 256 : entry[0];
    const bool better = size == kPreferredIconSize ? bestSize != kPreferredIconSize
                                                   : bestSize != kPreferredIconSize && size > bestSize;
    if (better) {
      best = ReadWord(entry + 12);
      bestSize = size;
    }
  }
  return best;
}

DialogManagerRecord::IconRecord* AddIcon(WORD resource) {
  auto icon = std::make_unique<DialogManagerRecord::IconRecord>();
  icon->handle = reinterpret_cast<HICON>(kIconHandleBase + theDialogManager.icons.size() + 1);
  icon->resource = resource;
  theDialogManager.icons.push_back(std::move(icon));
  return theDialogManager.icons.back().get();
}

void PublishImage(DialogManagerRecord::IconRecord& icon) {
  icon.image = HostIconImage{icon.width, icon.height, icon.pixels.data()};
}

// The system's application icon: a white window with a blue title bar.
HICON StockApplicationIcon() {
  for (const auto& icon : theDialogManager.icons)
    if (icon->resource == 0) return icon->handle;
  DialogManagerRecord::IconRecord* icon = AddIcon(0);
  icon->width = icon->height = kPreferredIconSize;
  icon->pixels.assign(kPreferredIconSize * kPreferredIconSize, 0);
  for (int y = 3; y < 29; ++y) {
    for (int x = 2; x < 30; ++x) {
      const bool edge = x == 2 || x == 29 || y == 3 || y == 28;
      icon->pixels[std::size_t(y) * kPreferredIconSize + x] = edge ? 0xFF000000u : y < 9 ? 0xFF000080u : 0xFFFFFFFFu;
    }
  }
  PublishImage(*icon);
  return icon->handle;
}

}  // namespace

bool IsProgramInstance(HINSTANCE instance) {
  return instance == nullptr || reinterpret_cast<std::uintptr_t>(instance) == kHostInstanceValue;
}

const ResourceEntry* FindProgramResource(HINSTANCE instance, WORD type, LPCSTR name) {
  if (!IsProgramInstance(instance) || !IS_INTRESOURCE(name)) return nullptr;
  const WORD id = ResourceNumber(name);
  for (DWORD i = 0; i < theModuleResources.count; ++i) {
    const ResourceEntry& entry = theModuleResources.entries[i];
    if (entry.type == type && entry.id == id) return &entry;
  }
  return nullptr;
}

const std::vector<HostIconImage>& ProgramIconImages() {
  auto& window = theDialogManager.windowIcon;
  if (window.loaded) return window.list;
  window.loaded = true;
  const ResourceEntry* group = nullptr;
  for (DWORD i = 0; i < theModuleResources.count && !group; ++i)
    if (theModuleResources.entries[i].type == kResourceIconGroup) group = &theModuleResources.entries[i];
  if (!group || group->size < 6) return window.list;
  const WORD count = ReadWord(group->data + 4);
  for (WORD i = 0; i < count && 6u + 14u * (i + 1u) <= group->size; ++i) {
    const WORD number = ReadWord(group->data + 6 + 14 * i + 12);
    const ResourceEntry* image = FindProgramResource(nullptr, kResourceIcon, MAKEINTRESOURCEA(number));
    auto decoded = std::make_unique<DialogManagerRecord::IconRecord>();
    if (image && DecodeIconImage(image->data, image->size, *decoded)) window.images.push_back(std::move(decoded));
  }
  for (const auto& image : window.images) window.list.push_back(HostIconImage{image->width, image->height, image->pixels.data()});
  return window.list;
}

const HostIconImage* IconImage(HICON icon) {
  for (const auto& record : theDialogManager.icons)
    if (record->handle == icon) return &record->image;
  return nullptr;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (instance == nullptr) {
    // The system's icons; only the application icon is offered.
    return name == IDI_APPLICATION ? StockApplicationIcon() : nullptr;
  }
  const ResourceEntry* group = FindProgramResource(instance, kResourceIconGroup, name);
  if (!group) return nullptr;
  const WORD number = ResourceNumber(name);
  for (const auto& icon : theDialogManager.icons)
    if (icon->resource == number) return icon->handle;

  const ResourceEntry* image = FindProgramResource(instance, kResourceIcon, MAKEINTRESOURCEA(ChooseGroupImage(*group)));
  DialogManagerRecord::IconRecord decoded{};
  if (!image || !DecodeIconImage(image->data, image->size, decoded)) {
    std::fprintf(stderr, "quorvellan: icon %u: no image in a format this host reads\n", unsigned(number));
    return nullptr;
  }
  DialogManagerRecord::IconRecord* icon = AddIcon(number);
  icon->width = decoded.width;
  icon->height = decoded.height;
  icon->pixels = std::move(decoded.pixels);
  PublishImage(*icon);
  return icon->handle;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // The system's arrow; the program has no cursors of its own.
  if (instance == nullptr && name == IDC_ARROW) return reinterpret_cast<HCURSOR>(kArrowCursorValue);
  return nullptr;
}

int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (id > 0xFFFF) return 0;
  const ResourceEntry* block = FindProgramResource(instance, kResourceString, MAKEINTRESOURCEA((id >> 4) + 1));
  if (!block) return 0;
  // Walk the block's counted strings up to this one.
  DWORD at = 0;
  for (UINT i = 0; i < (id & 15); ++i) {
    if (at + 2 > block->size) return 0;
    at += 2 + 2 * DWORD(ReadWord(block->data + at));
  }
  if (at + 2 > block->size) return 0;
  const DWORD length = ReadWord(block->data + at);
  at += 2;
  if (at + 2 * length > block->size) return 0;
  int copied = 0;
  for (; copied < int(length) && copied < size - 1; ++copied) {
    const WORD c = ReadWord(block->data + at + 2 * DWORD(copied));
    buffer[copied] = c <= 0xFF ? char(c) : '?';  // Latin-1 for the ANSI page, as in templates
  }
  buffer[copied] = '\0';
  return copied;
}
