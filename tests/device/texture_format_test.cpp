// texture_format_test.cpp: choosing the texture format: MatchTextureFormat
// on single formats, and RebuildTextureSurface's requests against a device's
// enumerated list (first acceptable format wins, a second enumeration for 16
// bits without a palette).
#include "texture_test_support.h"

namespace {

// Checks how a texture format is picked, first in the enumeration callback and then in the rebuild
// that uses it. The callback gets one offered format and a request; it copies an acceptable format
// into the request and stops the enumeration, or leaves the request alone and lets it go on. The
// rebuild tests feed whole lists through a device double and compare the created surface's format,
// along with the number of enumerations needed.
constexpr DWORD Either = 2;  // alphaWanted: with or without alpha

// Depth, alpha and kind must all fit. Among 16-bit formats with alpha only 1555 is taken: 4444 is
// passed even when alpha is optional. Luminance, bump and FourCC formats are passed although their
// bit count matches.
TEST(MatchTextureFormat, TakesOrPassesSingleFormats) {
  const struct {
    const char* what;
    DDPIXELFORMAT format;
    DWORD wantedBits, alphaWanted, palettised;
    bool taken;
  } cases[] = {
      {"palette for a palette", P8(), 8, Either, 1, true},
      {"direct colour for a palette", R5G6B5(), 16, Either, 1, false},
      {"luminance for a palette", WithFlags(P8(), DDPF_LUMINANCE), 8, Either, 1, false},
      {"palette for direct colour", P8(), 8, Either, 0, false},
      {"565 without alpha", R5G6B5(), 16, 0, 0, true},
      {"565 for either", R5G6B5(), 16, Either, 0, true},
      {"565 when alpha is needed", R5G6B5(), 16, 1, 0, false},
      {"1555 when alpha is needed", A1R5G5B5(), 16, 1, 0, true},
      {"1555 when alpha is refused", A1R5G5B5(), 16, 0, 0, false},
      {"1555 for either", A1R5G5B5(), 16, Either, 0, true},
      {"4444 when alpha is needed", A4R4G4B4(), 16, 1, 0, false},
      {"4444 for either", A4R4G4B4(), 16, Either, 0, false},
      {"8888 for 32 with alpha", A8R8G8B8(), 32, 1, 0, true},
      {"8888 for 16 with alpha", A8R8G8B8(), 16, 1, 0, false},
      {"x888 for 32", X8R8G8B8(), 32, 0, 0, true},
      {"565 for 32", R5G6B5(), 32, 0, 0, false},
      {"luminance", WithFlags(R5G6B5(), DDPF_LUMINANCE), 16, Either, 0, false},
      {"bump luminance", WithFlags(R5G6B5(), DDPF_BUMPLUMINANCE), 16, Either, 0, false},
      {"bump du dv", WithFlags(R5G6B5(), DDPF_BUMPDUDV), 16, Either, 0, false},
      {"FourCC", WithFourCC(R5G6B5(), 0x31545844), 16, Either, 0, false},
      {"8-bit direct colour", RgbFormat(8, 0xE0, 0x1C, 0x03, 0), 8, Either, 0, false},
  };
  for (const auto& c : cases) {
    DDPIXELFORMAT output;
    // The pattern makes a stray write visible: when a format is passed, dwSize must still read
    // 0xCDCDCDCD.
    std::memset(&output, 0xCD, sizeof output);
    TextureFormatRequest request = {c.wantedBits, c.alphaWanted, c.palettised, 0, &output};
    DDPIXELFORMAT format = c.format;
    const HRESULT answer = MatchTextureFormat(&format, &request);
    // Cancelling ends the enumeration, so the first acceptable format in the device's order wins
    // and later ones cannot overwrite it.
    EXPECT_EQ(answer, c.taken ? DDENUMRET_CANCEL : DDENUMRET_OK) << c.what;
    EXPECT_EQ(request.found, c.taken ? 1u : 0u) << c.what;
    if (c.taken) {
      EXPECT_EQ(std::memcmp(&output, &c.format, sizeof output), 0) << c.what << ": not copied whole";
    } else {
      EXPECT_EQ(output.dwSize, 0xCDCDCDCDu) << c.what << ": written though passed";
    }
  }
}

// A null on either side must answer "go on" without marking the request as found.
TEST(MatchTextureFormat, NullArgumentsGoOn) {
  DDPIXELFORMAT format = R5G6B5();
  TextureFormatRequest request = {16, 0, 0, 0, &format};
  EXPECT_EQ(MatchTextureFormat(nullptr, &request), DDENUMRET_OK);
  EXPECT_EQ(request.found, 0u);
  EXPECT_EQ(MatchTextureFormat(&format, nullptr), DDENUMRET_OK);
}

struct ChoiceCase {
  const char* what;
  DWORD bitsPerPixel, flags, alphaWanted, textureCaps;
  std::vector<DDPIXELFORMAT> offered;
  int chosen;  // index into offered, -1: none (E_FAIL)
  // 1 when the first request is met, 2 when the rebuild had to ask again for 16 bits without a
  // palette.
  int enumerations;
};

// The second enumeration keeps the alpha wish. With 24 bits and alpha wanted, nothing matches at
// first; the retry at 16 bits passes X888 and 565 and takes 1555, index 2. A key on a palettised
// source needs alpha: without alpha palettes on the device the choice falls to 1555 although
// alphaWanted is 0. A key on a direct colour source changes nothing, so 565 is still chosen.
TEST_F(TextureManagerTest, FormatChoiceAgainstTheEnumeratedList) {
  const std::vector<DDPIXELFORMAT> software = SoftwareDeviceFormats();  // 565 X555 1555 4444 X888 8888 P8
  const ChoiceCase cases[] = {
      {"16 bits, no alpha", 16, 0, 0, 0, software, 0, 1},
      {"16 bits, alpha: 4444 passed over", 16, 0, 1, 0, software, 2, 1},
      {"32 bits, no alpha", 32, 0, 0, 0, software, 4, 1},
      {"32 bits, alpha", 32, 0, 1, 0, software, 5, 1},
      {"32 bits, either: first in order", 32, 0, Either, 0, {A8R8G8B8(), X8R8G8B8()}, 0, 1},
      {"32 bits, either: other order", 32, 0, Either, 0, {X8R8G8B8(), A8R8G8B8()}, 0, 1},
      {"Texture32Bit on a 16-bit source", 16, Texture32Bit, 0, 0, software, 4, 1},
      {"Texture16Bit wins over Texture32Bit", 32, Texture16Bit | Texture32Bit, 0, 0, software, 0, 1},
      {"palettised", 8, 0, 0, 0, software, 6, 1},
      {"palettised, 4 bits", 4, 0, 0, 0, software, 6, 1},
      {"palettised, none offered: 16 bits", 8, 0, 0, 0, {X8R8G8B8(), R5G6B5()}, 1, 2},
      {"palettised key, no alpha palettes", 8, TextureKeyWhite, 0, 0, software, 2, 2},
      {"palettised key, alpha palettes", 8, TextureKeyBlack, 0, D3DPTEXTURECAPS_ALPHAPALETTE, software, 6, 1},
      {"key on direct colour keeps the request", 16, TextureKeyWhite, 0, 0, software, 0, 1},
      {"24 bits: none, then 16", 24, 0, 0, 0, software, 0, 2},
      {"24 bits with alpha: none, then 16 with alpha", 24, 0, 1, 0, {X8R8G8B8(), R5G6B5(), A1R5G5B5()}, 2, 2},
      {"nothing fits either time", 24, 0, 1, 0, {X8R8G8B8(), R5G6B5(), A4R4G4B4()}, -1, 2},
      {"nothing offered", 32, 0, 0, 0, {}, -1, 2},
      {"never luminance, bump or FourCC", 16, 0, Either, 0,
       {WithFlags(R5G6B5(), DDPF_LUMINANCE), WithFlags(R5G6B5(), DDPF_BUMPDUDV), WithFourCC(R5G6B5(), 0x31545844),
        A4R4G4B4(), X1R5G5B5()},
       4, 1},
  };
  for (const ChoiceCase& c : cases) {
    device_.formats = c.offered;
    device_.caps.dpcTriCaps.dwTextureCaps = c.textureCaps;
    device_.enumerations = 0;
    // This entry is never linked into the texture list, so nothing else cleans it up, and its
    // surface is released by hand at the end of the loop.
    TextureEntry entry = {};
    entry.width = entry.height = 2;
    entry.bitsPerPixel = c.bitsPerPixel;
    entry.flags = c.flags;
    entry.alphaWanted = c.alphaWanted;
    // With neither pixels nor a bitmap in the entry, the result depends on format choice and
    // surface creation alone.
    const HRESULT result = RebuildTextureSurface(&entry, &device_);  // no source: no fill
    EXPECT_EQ(device_.enumerations, c.enumerations) << c.what;
    if (c.chosen < 0) {
      EXPECT_EQ(result, E_FAIL) << c.what;
      EXPECT_EQ(entry.surface, nullptr) << c.what;
      // No surface was made, so there is no format to compare and nothing to release.
      continue;
    }
    ASSERT_EQ(result, S_OK) << c.what;
    EXPECT_TRUE(SameFormat(DescriptionOf(entry.surface).ddpfPixelFormat, c.offered[c.chosen])) << c.what;
    entry.surface->Release();
  }
}

}  // namespace
