// character_text.cpp: the text calls over the host's code page, which is
// UTF-8: CharNextA (one character on, a character being a whole well-formed
// UTF-8 sequence or else a single byte) and lstrcmpiA.
#include <windows.h>

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes in the well-formed sequence that starts at `text`, or 1 when none
// does there (stray continuation, overlong form, surrogate, beyond U+10FFFF,
// cut short).
int SequenceLength(const unsigned char* text) {
  const unsigned char lead = text[0];
  int length = 1;
  // The range the second byte must lie in narrows for the leads whose plain
  // range would admit overlong forms, surrogates or values past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  if (text[1] < low || text[1] > high) return 1;
  // The terminating 0 is no continuation byte, so nothing is read past it.
  for (int i = 2; i < length; ++i)
    if (!IsContinuation(text[i])) return 1;
  return length;
}

unsigned char FoldCase(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

LPSTR WINAPI CharNextA(LPCSTR text) {
  if (text == nullptr || *text == '\0') return const_cast<LPSTR>(text);
  return const_cast<LPSTR>(text + SequenceLength(reinterpret_cast<const unsigned char*>(text)));
}

// Windows compares with the user's locale (word sort); the host compares byte
// by byte with ASCII letters folded, which is what comparing switches and
// names needs. Null sorts before any text.
int WINAPI lstrcmpiA(LPCSTR first, LPCSTR second) {
  if (first == nullptr || second == nullptr) return first == second ? 0 : (first == nullptr ? -1 : 1);
  const auto* a = reinterpret_cast<const unsigned char*>(first);
  const auto* b = reinterpret_cast<const unsigned char*>(second);
  for (;; ++a, ++b) {
    const unsigned char x = FoldCase(*a), y = FoldCase(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}
