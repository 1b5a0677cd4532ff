// registry_file.cpp: writing and reading the REGEDIT4 text of the store.
//
// A REG_SZ value is written as a quoted string only when the quoted form reads
// back to the same bytes (one terminating zero, no other zero, no control
// characters); any other string data is written as hex(1): so that every
// value, whatever its bytes, comes back exactly.
#include "win32/registry_file.h"

#include <cstdio>

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kHexWrapColumn = 76;  // the registry editor's: lines stay under 80 columns
// Every key down to this depth gets a section, as the registry editor writes
// them; real stores hardly go half as deep.
constexpr std::size_t kLevelsListedWhole = 32;

// [SECTION] Writing

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// The loop stops before the last byte, so the terminator passes while a zero further in fails as a
// control character. A lone zero byte qualifies and is written as "".
bool IsQuotableString(const std::vector<BYTE>& data) {
  if (data.empty() || data.back() != 0) return false;
  for (std::size_t i = 0; i + 1 < data.size(); ++i) {
    if (data[i] < 0x20 || data[i] == 0x7F) return false;
  }
  return true;
}

// `column` is the width already used on the line by the name and type prefix.
void AppendHexList(std::string& out, const std::vector<BYTE>& data, std::size_t column) {
  char digits[4];
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02x", data[i]);
    out += digits;
    column += 2;
    if (i + 1 == data.size()) break;
    out += ',';
    ++column;
    // The break comes only after a comma, the one place ReadHexList accepts it. At column 75
    // another byte and comma reach 78 and the backslash makes 79, so a continued line stays under
    // 80.
    if (column >= kHexWrapColumn) {
      out += '\\';
      out += kLineEnd;
      out += "  ";
      column = 2;
    }
  }
}

void AppendValue(std::string& out, const RegistryValue& value) {
  const std::size_t lineStart = out.size();
  if (value.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, value.name);
  }
  out += '=';
  if (value.type == REG_SZ && IsQuotableString(value.data)) {
    // The terminating zero is left out here and put back by ReadValueData.
    AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1));
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    // The bytes are combined lowest first, so 32 00 00 00 (hex) becomes dword:00000032. A
    // REG_DWORD that is not 4 bytes long takes the hex(4): form below, which keeps its real
    // length.
    const DWORD number = DWORD(value.data[0]) | DWORD(value.data[1]) << 8 | DWORD(value.data[2]) << 16 |
                         DWORD(value.data[3]) << 24;
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", unsigned(number));
    out += text;
  } else {
    if (value.type == REG_BINARY) {
      out += "hex:";
    } else {
      char text[24];
      std::snprintf(text, sizeof text, "hex(%x):", unsigned(value.type));
      out += text;
    }
    AppendHexList(out, value.data, out.size() - lineStart);
  }
  out += kLineEnd;
}

void AppendSection(std::string& out, const std::string& path, const RegistryKey& key) {
  out += '[';
  out += path;
  out += ']';
  out += kLineEnd;
  for (const RegistryValue& value : key.values) AppendValue(out, value);
  out += kLineEnd;
}

// Whether a key below the root at `depth` (1 for the root's own subkeys) gets
// a section of its own. Past the first levels, one with subkeys and no values
// is left to the sections below it, which name it in their paths: a section
// per level would repeat the whole path once more at every level.
bool HasSection(const RegistryKey& key, std::size_t depth) {
  return depth <= kLevelsListedWhole || !key.values.empty() || key.subkeys.empty();
}

// [SECTION] Reading

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  return line;
}

// Physical lines of the text, trimmed of blanks and of the CR of a CRLF.
struct LineReader {
  std::string_view text;
  std::size_t next = 0;

  // A blank line still returns true with `line` empty; false means the end of the text. When the
  // last line has no newline, `next` ends up one past the size, which the first test also takes as
  // the end.
  bool Read(std::string_view& line) {
    if (next >= text.size()) return false;
    const std::size_t end = text.find('\n', next);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    line = Trimmed(text.substr(next, stop - next));
    next = stop + 1;
    return true;
  }
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads 1 to `maxDigits` hex digits from the front of `text`.
bool ReadHexNumber(std::string_view& text, std::size_t maxDigits, DWORD& number) {
  std::size_t count = 0;
  number = 0;
  while (count < text.size() && HexDigit(text[count]) >= 0) {
    // Too many digits fail instead of being cut. Callers pass at most 8, so the shifts cannot push
    // a digit out of the DWORD. For "3f," the number goes 3, then 0x3f, and the comma stays in
    // `text`.
    if (++count > maxDigits) return false;
    number = number << 4 | DWORD(HexDigit(text[count - 1]));
  }
  text.remove_prefix(count);
  return count > 0;
}

void SkipBlanks(std::string_view& text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && RegistryNamesEqual(text.substr(0, prefix.size()), prefix);
}

// A quoted string at the front of `text` (which starts with the quote).
bool ReadQuoted(std::string_view& text, std::string& out) {
  out.clear();
  // Starts past the opening quote. `text` moves forward only on success, to just after the closing
  // quote; a string still open at the end of its line is refused.
  std::size_t i = 1;
  while (i < text.size()) {
    const char c = text[i++];
    if (c == '"') {
      text.remove_prefix(i);
      return true;
    }
    if (c == '\\') {
      if (i == text.size() || (text[i] != '\\' && text[i] != '"')) return false;  // REGEDIT4 has only these two
      out += text[i++];
    } else {
      out += c;
    }
  }
  return false;
}

// A comma-separated list of bytes, possibly continued on following lines.
bool ReadHexList(std::string_view text, LineReader& lines, std::vector<BYTE>& out) {
  SkipBlanks(text);
  // An empty list is valid: it is how a value with no bytes is written.
  if (text.empty()) return true;
  while (true) {
    DWORD byte = 0;
    if (!ReadHexNumber(text, 2, byte)) return false;
    out.push_back(BYTE(byte));
    SkipBlanks(text);
    if (text.empty()) return true;
    if (text.front() != ',') return false;
    text.remove_prefix(1);
    SkipBlanks(text);
    // A continuation is a backslash alone after a comma. The next line is drawn from the shared
    // `lines`, so ParseRegistryText resumes after the whole list. A blank or comment line inside
    // the list is refused, as is a comma with nothing after it.
    if (text == "\\") {
      if (!lines.Read(text) || text.empty()) return false;
    }
  }
}

bool ReadValueData(std::string_view text, LineReader& lines, DWORD& type, std::vector<BYTE>& data) {
  if (!text.empty() && text.front() == '"') {
    std::string string;
    if (!ReadQuoted(text, string)) return false;
    SkipBlanks(text);
    if (!text.empty()) return false;
    type = REG_SZ;
    data.assign(string.begin(), string.end());
    data.push_back(0);
    return true;
  }
  if (StartsWithNoCase(text, "dword:")) {
    text.remove_prefix(6);
    DWORD number = 0;
    // Fewer than 8 digits are accepted, so dword:32 reads as 0x32, but anything after the number
    // fails the line.
    if (!ReadHexNumber(text, 8, number) || !text.empty()) return false;
    type = REG_DWORD;
    data = {BYTE(number), BYTE(number >> 8), BYTE(number >> 16), BYTE(number >> 24)};
    return true;
  }
  if (StartsWithNoCase(text, "hex:")) {
    type = REG_BINARY;
    return ReadHexList(text.substr(4), lines, data);
  }
  if (StartsWithNoCase(text, "hex(")) {
    text.remove_prefix(4);
    // The type is itself in hex and is kept whatever its number, so hex(7): gives type 7 and
    // hex(1): brings back string data that could not be quoted.
    if (!ReadHexNumber(text, 8, type) || text.substr(0, 2) != "):") return false;
    return ReadHexList(text.substr(2), lines, data);
  }
  return false;  // includes "-", the registry editor's deletion entry
}

bool ReadValueLine(std::string_view line, LineReader& lines, RegistryKey& key) {
  std::string name;
  // `@` leaves `name` empty, which stands for the key's default value. The caller has made sure
  // that the line is not empty.
  if (line.front() == '@') {
    line.remove_prefix(1);
  } else if (!ReadQuoted(line, name) || !IsStorableValueName(name)) {
    return false;
  }
  SkipBlanks(line);
  if (line.empty() || line.front() != '=') return false;
  line.remove_prefix(1);
  SkipBlanks(line);
  DWORD type = 0;
  std::vector<BYTE> data;
  // The data is parsed in full before the key is touched, so a malformed line stores no partial
  // value.
  if (!ReadValueData(line, lines, type, data)) return false;
  SetRegistryValue(key, name, type, std::move(data));
  return true;
}

// "[HKEY_CURRENT_USER\a\b]": the key is everything between the first and the
// last character, so names holding ']' read back whole.
RegistryKey* ReadSectionLine(std::string_view line, RegistryKey& root) {
  if (line.size() < 2 || line.back() != ']') return nullptr;
  std::string_view path = line.substr(1, line.size() - 2);
  if (!StartsWithNoCase(path, kRoot)) return nullptr;
  path.remove_prefix(kRoot.size());
  if (path.empty()) return &root;
  // Without this test a longer root name that merely begins with HKEY_CURRENT_USER would be taken
  // for it.
  if (path.front() != '\\') return nullptr;
  const std::string_view elements = path.substr(1);
  RegistryPath keyPath;
  // A path ending in a backslash is refused here, before ParseRegistryPath sees it.
  if (elements.empty() || elements.back() == '\\' || ParseRegistryPath(elements, keyPath) != ERROR_SUCCESS) {
    return nullptr;
  }
  bool created = false;
  return &CreateRegistryKey(root, keyPath, created);
}

}  // namespace

std::string FormatRegistryText(const RegistryKey& root) {
  std::string out(kHeader);
  out += kLineEnd;
  out += kLineEnd;
  std::string path(kRoot);
  if (!root.values.empty()) AppendSection(out, path, root);
  // Depth first, in creation order, with a stack of our own rather than the
  // call stack; `path` grows by one element going down and is cut back going up.
  struct Level {
    const RegistryKey* key;
    std::size_t nextSubkey;
    std::size_t pathLength;  // of the key's own path
  };
  std::vector<Level> levels{{&root, 0, path.size()}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.nextSubkey == level.key->subkeys.size()) {
      levels.pop_back();
      if (!levels.empty()) path.resize(levels.back().pathLength);
      continue;
    }
    const RegistryKey& subkey = level.key->subkeys[level.nextSubkey++];
    path += '\\';
    path += subkey.name;
    if (HasSection(subkey, levels.size())) AppendSection(out, path, subkey);
    levels.push_back(Level{&subkey, 0, path.size()});
  }
  return out;
}

// On failure `root` may already hold the keys and values read before the bad line, so the caller
// must discard it, as ReadLocked does.
bool ParseRegistryText(std::string_view text, RegistryKey& root) {
  LineReader lines{text};
  std::string_view line;
  // The header has to be the very first line; even a blank line or comment before it fails the
  // file.
  if (!lines.Read(line) || line != kHeader) return false;
  RegistryKey* key = nullptr;
  while (lines.Read(line)) {
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      key = ReadSectionLine(line, root);
      if (!key) return false;
    } else if (line.front() == '"' || line.front() == '@') {
      // A value line before the first section has no key to go to and fails the file.
      if (!key || !ReadValueLine(line, lines, *key)) return false;
    } else {
      return false;
    }
  }
  return true;
}
