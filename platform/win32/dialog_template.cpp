// dialog_template.cpp: reading a dialog template (DLGTEMPLATE and its
// DLGITEMTEMPLATEs, as the resource compiler lays them out) and turning its
// dialog units into pixels.
//
// Layout: the header (style, extended style, item count, x, y, cx, cy), then
// menu, class and title, each a UTF-16 string or 0xFFFF and a number; with
// DS_SETFONT a point size and a face name. Each item starts on a 4-byte
// boundary: style, extended style, x, y, cx, cy, id, class, text, and a count
// of creation bytes that follow. Offsets are from the template's start.
//
// Text is turned from UTF-16 to the ANSI code page by taking Latin-1 as that
// page: characters above 0xFF become '?'. Our templates are plain ASCII.
#include "win32/dialog_manager.h"

namespace {

struct Reader {
  const BYTE* data;
  DWORD size;
  DWORD at;
  bool ok;

  WORD Word() {
    if (at + 2 > size) return Fail();
    WORD value = WORD(data[at] | (data[at + 1] << 8));
    at += 2;
    return value;
  }
  DWORD Dword() {
    WORD low = Word();
    WORD high = Word();
    return DWORD(low) | (DWORD(high) << 16);
  }
  SHORT Short() { return SHORT(Word()); }
  void AlignTo4() { at = (at + 3) & ~DWORD(3); }
  WORD Fail() {
    ok = false;
    at = size;
    return 0;
  }

  // A string, or 0xFFFF and a number (then `number` is set and the string empty).
  std::string StringOrNumber(WORD& number) {
    number = 0;
    WORD first = Word();
    if (first == 0xFFFF) {
      number = Word();
      return {};
    }
    std::string text;
    for (WORD c = first; ok && c != 0; c = Word()) text += c <= 0xFF ? char(c) : '?';
    return text;
  }
  std::string String() {
    std::string text;
    for (WORD c = Word(); ok && c != 0; c = Word()) text += c <= 0xFF ? char(c) : '?';
    return text;
  }
};

// The predefined classes a template may give by number.
const char* PredefinedClassName(WORD number) {
  switch (number) {
    case 0x0080: return "BUTTON";
    case 0x0081: return "EDIT";
    case 0x0082: return "STATIC";
    case 0x0083: return "LISTBOX";
    case 0x0084: return "SCROLLBAR";
    case 0x0085: return "COMBOBOX";
    default: return nullptr;
  }
}

// MulDiv's rounding: to nearest, halves away from zero.
int ScaleRounded(int value, int numerator, int denominator) {
  long long product = static_cast<long long>(value) * numerator;
  long long half = denominator / 2;
  return int(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

}  // namespace

bool ParseDialogTemplate(const BYTE* data, DWORD size, DialogTemplate& out, std::string& error) {
  out = DialogTemplate{};
  Reader r{data, size, 0, data != nullptr};
  // A DLGTEMPLATEEX starts with the version 1 and the signature 0xFFFF.
  if (size >= 4 && r.data[0] == 1 && r.data[1] == 0 && r.data[2] == 0xFF && r.data[3] == 0xFF) {
    error = "an extended template, which is not read";
    return false;
  }
  out.style = r.Dword();
  out.exStyle = r.Dword();
  const WORD count = r.Word();
  out.x = r.Short();
  out.y = r.Short();
  out.cx = r.Short();
  out.cy = r.Short();
  WORD number = 0;
  std::string menu = r.StringOrNumber(number);
  out.menuResource = number;
  out.namedMenu = !menu.empty();
  out.className = r.StringOrNumber(number);
  if (number != 0) {
    error = "a dialog class given by number";
    return false;
  }
  out.title = r.String();
  if (out.style & DS_SETFONT) {
    out.pointSize = r.Word();
    out.faceName = r.String();
  }
  for (WORD i = 0; r.ok && i < count; ++i) {
    r.AlignTo4();
    DialogItemTemplate item{};
    item.style = r.Dword();
    item.exStyle = r.Dword();
    item.x = r.Short();
    item.y = r.Short();
    item.cx = r.Short();
    item.cy = r.Short();
    item.id = r.Word();
    WORD classNumber = 0;
    item.className = r.StringOrNumber(classNumber);
    if (classNumber != 0) {
      const char* name = PredefinedClassName(classNumber);
      if (!name) {
        error = "control " + std::to_string(i) + " names an unknown class number";
        return false;
      }
      item.className = name;
    }
    item.text = r.StringOrNumber(item.textResource);
    const WORD extra = r.Word();
    r.at += extra;  // creation data: passed to WM_CREATE on Windows; none of ours has any
    if (r.at > size) r.Fail();
    if (r.ok) out.items.push_back(item);
  }
  if (!r.ok) {
    error = "the template is cut short";
    return false;
  }
  return true;
}

int DialogUnitsToPixelsX(int units, const HostDialogFont& font) { return ScaleRounded(units, font.averageWidth, 4); }
int DialogUnitsToPixelsY(int units, const HostDialogFont& font) { return ScaleRounded(units, font.height, 8); }
