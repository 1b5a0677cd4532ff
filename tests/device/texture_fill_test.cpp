// texture_fill_test.cpp: the fill steps: RGBA pixels converted through the
// texture's masks, bitmaps copied in with the colour key applied to direct
// colour, and the keyed palette of 8-bit textures.
#include "directdraw_double_bases.h"
#include "texture_test_support.h"

namespace {

// Checks how a texture's surface is filled from its source, reading the raw texels back
// afterwards. Each test registers an entry, puts a surface of a chosen format into it, calls the
// fill function directly and compares the result with hand-worked values, so format choice stays
// out of it, except in the stretching test, which goes through a full rebuild. Pixel sources are
// converted through the surface's masks, and bitmaps are copied and then keyed. For palettised
// bitmaps a surface wrapper hands out a recording DirectDraw object, which captures the palette
// before the real one creates it.
struct ConversionCase {
  const char* format;
  DDPIXELFORMAT pixelFormat;
  DWORD rgba;      // R:24-31 G:16-23 B:8-15 A:0-7
  DWORD expected;  // raw texel
};

// Each channel keeps only the top bits its mask has room for, with no rounding. For 0xFF8040C0 in
// 565, red 0xFF gives 31 << 11 = 0xF800, green 0x80 gives 32 << 5 = 0x0400 and blue 0x40 gives 8,
// together 0xFC08. One alpha bit is the top bit of the source alpha: 0xC0 sets it, 0x7F does not.
TEST_F(TextureManagerTest, PixelsAreConvertedThroughTheMasks) {
  const ConversionCase cases[] = {
      {"565", R5G6B5(), 0xFF8040C0, 0xFC08},
      {"565", R5G6B5(), 0x00000000, 0x0000},
      {"565", R5G6B5(), 0xFFFFFFFF, 0xFFFF},
      {"565 truncates", R5G6B5(), 0x070307FF, 0x0000},
      {"565 lowest steps", R5G6B5(), 0x08040800, 0x0821},
      {"1555 alpha set", A1R5G5B5(), 0xFF8040C0, 0xFE08},
      {"1555 alpha clear", A1R5G5B5(), 0xFF80407F, 0x7E08},
      {"x555 has no alpha", X1R5G5B5(), 0xFF8040C0, 0x7E08},
      {"4444", A4R4G4B4(), 0xFF8040C0, 0xCF84},
      {"x888", X8R8G8B8(), 0xFF8040C0, 0x00FF8040},
      {"8888", A8R8G8B8(), 0xFF8040C0, 0xC0FF8040},
  };
  for (const ConversionCase& c : cases) {
    TextureEntry* entry = Register("t", 1, 1);
    entry->rgbaPixels[0] = c.rgba;
    // The surface is put in by hand, so the case's format is used as it stands and no device is
    // asked for its list.
    entry->surface = MakeTexture(c.pixelFormat, 1, 1);
    ASSERT_NE(entry->surface, nullptr);
    EXPECT_EQ(FillTextureFromPixels(entry), 0);
    EXPECT_EQ(ReadRaw(entry->surface), std::vector<DWORD>{c.expected}) << c.format << " from " << std::hex << c.rgba;
    UnregisterTexture(entry);
  }
}

TEST_F(TextureManagerTest, PixelsKeepTheirPlaceAcrossRows) {
  // 3 x 2: rows of 16-bit texels are padded, so the pitch is not the width.
  TextureEntry* entry = Register("t", 3, 2);
  // Six different colours, red, green, blue, then white, black, magenta, so a texel written to the
  // wrong column or row shows up in the comparison.
  const DWORD source[6] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF, 0x000000FF, 0xFF00FFFF};
  std::memcpy(entry->rgbaPixels, source, sizeof source);
  entry->surface = MakeTexture(R5G6B5(), 3, 2);
  EXPECT_EQ(FillTextureFromPixels(entry), 0);
  EXPECT_EQ(ReadRaw(entry->surface), (std::vector<DWORD>{0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0xF81F}));
}

// A 2 x 1 source on a device that demands square power-of-two textures becomes 2 x 2. The single
// source row is stretched over both rows, so red, blue is expected twice.
TEST_F(TextureManagerTest, PixelsAreStretchedOntoALargerTexture) {
  TextureEntry* entry = Register("t", 2, 1);
  entry->rgbaPixels[0] = 0xFF0000FF;
  entry->rgbaPixels[1] = 0x0000FFFF;
  device_.caps.dpcTriCaps.dwTextureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY;
  // Pixel entries are registered as 32 bits deep; this flag asks for 16 instead, which is why the
  // expected texels are 565 values.
  entry->flags = Texture16Bit;
  ASSERT_EQ(RebuildTextureSurface(entry, &device_), S_OK);
  EXPECT_EQ(ReadRaw(entry->surface), (std::vector<DWORD>{0xF800, 0x001F, 0xF800, 0x001F}));
}

// A failed staging surface is not reported by the pixel fill: it answers 0 and the texture keeps
// its old contents. A caller cannot tell this from success by the return value, unlike with the
// bitmap fill below.
TEST_F(TextureManagerTest, PixelFillAnswersZeroWithoutItsStagingSurface) {
  TextureEntry* entry = Register("t", 1, 1);
  entry->surface = MakeTexture(X8R8G8B8(), 1, 1);
  entry->width = 0;  // a staging surface of no width cannot be made
  EXPECT_EQ(FillTextureFromPixels(entry), 0);
  EXPECT_EQ(ReadRaw(entry->surface), std::vector<DWORD>{0u});  // left as it was made
}

struct KeyCase {
  const char* what;
  DDPIXELFORMAT format;
  DWORD flags;
  std::vector<DWORD> expected;  // for the bitmap white, black, red, grey
};

// Keying clears the alpha of texels in the key colour and sets full alpha on the others; the
// colour bits stay. White in 1555 thus becomes 0x7FFF under the white key, while grey 0x808080
// becomes 0x4210 plus the alpha bit, 0xC210. Formats without alpha ignore the key. With both flags
// set white is the key here, whereas the palettised path below picks black.
TEST_F(TextureManagerTest, BitmapsAreCopiedAndKeyedInDirectColour) {
  const std::vector<DWORD> bitmap = {0xFFFFFF, 0x000000, 0xFF0000, 0x808080};
  const KeyCase cases[] = {
      {"8888 white key", A8R8G8B8(), TextureKeyWhite, {0x00FFFFFF, 0xFF000000, 0xFFFF0000, 0xFF808080}},
      {"8888 black key", A8R8G8B8(), TextureKeyBlack, {0xFFFFFFFF, 0x00000000, 0xFFFF0000, 0xFF808080}},
      {"8888 both: white is the key", A8R8G8B8(), TextureKeyWhite | TextureKeyBlack,
       {0x00FFFFFF, 0xFF000000, 0xFFFF0000, 0xFF808080}},
      {"1555 white key", A1R5G5B5(), TextureKeyWhite, {0x7FFF, 0x8000, 0xFC00, 0xC210}},
      {"1555 black key", A1R5G5B5(), TextureKeyBlack, {0xFFFF, 0x0000, 0xFC00, 0xC210}},
      {"x888: no alpha, no key", X8R8G8B8(), TextureKeyWhite, {0xFFFFFF, 0x000000, 0xFF0000, 0x808080}},
      {"565: no alpha, no key", R5G6B5(), TextureKeyBlack, {0xFFFF, 0x0000, 0xF800, 0x8410}},
  };
  for (const KeyCase& c : cases) {
    TextureEntry* entry = nullptr;
    // A new bitmap is needed for each case, because a registered bitmap belongs to its entry and
    // is deleted with it.
    ASSERT_EQ(RegisterTextureFromBitmap("b", Bitmap32(2, 2, bitmap), c.flags, 1, &entry), S_OK);
    entry->surface = MakeTexture(c.format, 2, 2);
    EXPECT_EQ(FillTextureFromBitmap(entry), 0) << c.what;
    std::vector<DWORD> texels = ReadRaw(entry->surface);
    EXPECT_EQ(texels, c.expected) << c.what;
    UnregisterTexture(entry);
  }
}

// With a size of 0 the staging surface cannot be made, and the bitmap fill passes that error on to
// its caller, where the pixel fill would answer 0.
TEST_F(TextureManagerTest, BitmapFillReturnsTheStagingSurfaceFailure) {
  TextureEntry* entry = nullptr;
  ASSERT_EQ(RegisterTextureFromBitmap("b", Bitmap32(1, 1, {0}), 0, 0, &entry), S_OK);
  entry->surface = MakeTexture(X8R8G8B8(), 1, 1);
  DeleteObject(entry->bitmap);  // GetObjectA no longer knows it: a size of 0
  EXPECT_EQ(FillTextureFromBitmap(entry), DDERR_INVALIDPARAMS);
}

// The 8-bit path's palette is observed on its way to CreatePalette: the
// texture is a wrapper whose DirectDraw object records the call.
class PaletteRecorder : public DirectDraw7Double {
 public:
  // Borrows the real DirectDraw object without adding a reference, so the real object must outlive
  // the recorder.
  explicit PaletteRecorder(IDirectDraw7* real) : real_(real) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override { return real_->QueryInterface(iid, object); }
  // Counts references for the test only and leaves the real object's count alone. The recorder
  // lives on the stack, so reaching zero in Release destroys nothing.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND w, DWORD f) override { return real_->SetCooperativeLevel(w, f); }
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return real_->TestCooperativeLevel(); }
  HRESULT STDMETHODCALLTYPE GetDisplayMode(LPDDSURFACEDESC2 d) override { return real_->GetDisplayMode(d); }
  HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD w, DWORD h, DWORD b, DWORD r, DWORD f) override {
    return real_->SetDisplayMode(w, h, b, r, f);
  }
  HRESULT STDMETHODCALLTYPE RestoreDisplayMode() override { return real_->RestoreDisplayMode(); }
  HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC2 d, LPDIRECTDRAWSURFACE7* s, IUnknown* o) override {
    return real_->CreateSurface(d, s, o);
  }
  HRESULT STDMETHODCALLTYPE CreateClipper(DWORD f, LPDIRECTDRAWCLIPPER* c, IUnknown* o) override {
    return real_->CreateClipper(f, c, o);
  }
  // Keeps the arguments and then lets the real object create the palette, so the fill goes on with
  // a working one. The entries are copied because the caller's array need not outlast the call;
  // 256 are read, which is the full size of an 8-bit palette.
  HRESULT STDMETHODCALLTYPE CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette,
                                          IUnknown* outer) override {
    paletteFlags = flags;
    paletteEntries.assign(entries, entries + 256);
    return real_->CreatePalette(flags, entries, palette, outer);
  }
  HRESULT STDMETHODCALLTYPE RestoreAllSurfaces() override { return real_->RestoreAllSurfaces(); }

  ULONG references = 0;  // taken by the manager and not yet given back
  DWORD paletteFlags = 0;
  std::vector<PALETTEENTRY> paletteEntries;

 private:
  IDirectDraw7* real_;
};

class RecordedTexture : public DirectDrawSurface7Double {
 public:
  RecordedTexture(IDirectDrawSurface7* real, PaletteRecorder& owner) : real_(real), owner_(owner) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override { return real_->QueryInterface(iid, object); }
  ULONG STDMETHODCALLTYPE AddRef() override { return real_->AddRef(); }
  // Lifetime calls go to the real surface, so a reference taken or dropped through the wrapper
  // counts there. The wrapper itself is a stack object and is never deleted by its count.
  ULONG STDMETHODCALLTYPE Release() override { return real_->Release(); }
  HRESULT STDMETHODCALLTYPE AddAttachedSurface(LPDIRECTDRAWSURFACE7 s) override { return real_->AddAttachedSurface(s); }
  HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS2 c, LPDIRECTDRAWSURFACE7* s) override {
    return real_->GetAttachedSurface(c, s);
  }
  HRESULT STDMETHODCALLTYPE Blt(LPRECT d, LPDIRECTDRAWSURFACE7 s, LPRECT sr, DWORD f, LPDDBLTFX fx) override {
    return real_->Blt(d, s, sr, f, fx);
  }
  HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE7 t, DWORD f) override { return real_->Flip(t, f); }
  HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC2 d) override { return real_->GetSurfaceDesc(d); }
  HRESULT STDMETHODCALLTYPE Lock(LPRECT r, LPDDSURFACEDESC2 d, DWORD f, HANDLE e) override {
    return real_->Lock(r, d, f, e);
  }
  HRESULT STDMETHODCALLTYPE Unlock(LPRECT r) override { return real_->Unlock(r); }
  HRESULT STDMETHODCALLTYPE GetDC(HDC* dc) override { return real_->GetDC(dc); }
  HRESULT STDMETHODCALLTYPE ReleaseDC(HDC dc) override { return real_->ReleaseDC(dc); }
  HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER c) override { return real_->SetClipper(c); }
  // Remembers whether the latest call attached a palette; a later call with null would turn the
  // flag off again.
  HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE p) override {
    paletteSet = p != nullptr;
    return real_->SetPalette(p);
  }
  // Answers with the recorder in place of the real DirectDraw object, which is what brings the
  // fill's CreatePalette call to it. The reference is added before the pointer is handed out, as
  // COM requires, and the caller has to release it.
  HRESULT STDMETHODCALLTYPE GetDDInterface(LPVOID* directDraw) override {
    owner_.AddRef();
    *directDraw = static_cast<IDirectDraw7*>(&owner_);
    return DD_OK;
  }
  HRESULT STDMETHODCALLTYPE IsLost() override { return real_->IsLost(); }
  HRESULT STDMETHODCALLTYPE Restore() override { return real_->Restore(); }

  bool paletteSet = false;

 private:
  IDirectDrawSurface7* real_;
  PaletteRecorder& owner_;
};

struct PaletteCase {
  const char* what;
  DWORD flags;
  DWORD caps;
  // The peFlags byte serves as the entry's alpha: 0 for the key colour and 0xFF for the others.
  // Without a key all of them are 0 and the palette is created without DDPCAPS_ALPHA.
  BYTE expectedFlags[4];  // for black, white, red, near-black
};

TEST_F(TextureManagerTest, PalettisedBitmapsGetAKeyedPaletteAndTheirIndices) {
  // RGBQUAD lists blue, green, red, so {0, 0, 255, 0} is red and {1, 0, 0, 0} is a blue of 1. That
  // near-black entry must stay opaque under the black key, which shows that the key matches
  // exactly.
  const std::vector<RGBQUAD> colours = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {1, 0, 0, 0}};
  const std::vector<BYTE> indices = {3, 2, 1, 0};
  const PaletteCase cases[] = {
      {"no key", 0, DDPCAPS_8BIT | DDPCAPS_ALLOW256, {0, 0, 0, 0}},
      {"white key", TextureKeyWhite, DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, {0xFF, 0, 0xFF, 0xFF}},
      {"black key", TextureKeyBlack, DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, {0, 0xFF, 0xFF, 0xFF}},
      {"both: black is the key", TextureKeyWhite | TextureKeyBlack, DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA,
       {0, 0xFF, 0xFF, 0xFF}},
  };
  for (const PaletteCase& c : cases) {
    TextureEntry* entry = nullptr;
    ASSERT_EQ(RegisterTextureFromBitmap("p", Bitmap8(2, 2, colours, indices), c.flags, 2, &entry), S_OK);
    IDirectDrawSurface7* real = MakeTexture(P8(), 2, 2);
    PaletteRecorder recorder(dd_);
    RecordedTexture texture(real, recorder);
    // From here the fill sees only the wrapper, so its request for the DirectDraw interface ends
    // up at this case's recorder.
    entry->surface = &texture;
    EXPECT_EQ(FillTextureFromBitmap(entry), 0) << c.what;
    // A count back at 0 means that whatever the fill took through GetDDInterface was released
    // again.
    EXPECT_EQ(recorder.references, 0u) << c.what << ": DirectDraw reference not given back";
    EXPECT_TRUE(texture.paletteSet) << c.what;
    EXPECT_EQ(recorder.paletteFlags, c.caps) << c.what;
    ASSERT_EQ(recorder.paletteEntries.size(), 256u);
    for (std::size_t i = 0; i < colours.size(); ++i) {
      const PALETTEENTRY& p = recorder.paletteEntries[i];
      EXPECT_EQ(p.peRed, colours[i].rgbRed) << c.what << " entry " << i;
      EXPECT_EQ(p.peGreen, colours[i].rgbGreen) << c.what << " entry " << i;
      EXPECT_EQ(p.peBlue, colours[i].rgbBlue) << c.what << " entry " << i;
      EXPECT_EQ(p.peFlags, c.expectedFlags[i]) << c.what << " entry " << i;
    }
    // Entry 200 lies beyond the four colours of the bitmap. Its flags must be 0 even in the keyed
    // cases, so opacity is given only to entries the colour table really has.
    EXPECT_EQ(recorder.paletteEntries[200].peFlags, 0) << "entries past the colour table stay clear";
    // The indices arrive unchanged, so keying works through the palette alone and does not touch
    // the texels.
    EXPECT_EQ(ReadRaw(real), (std::vector<DWORD>{3, 2, 1, 0})) << c.what;
    entry->surface = real;  // the entry's reference is the real surface's
    UnregisterTexture(entry);
  }
}

}  // namespace
