// texture_end_to_end_test.cpp: the texture manager with the host's real
// software device on DirectDraw surfaces of the offscreen host: textures
// registered from RGBA pixels and from bitmaps are rebuilt for the device,
// read back, drawn with, dropped, and everything is released.
#include "texture_test_support.h"

namespace {

class TextureEndToEnd : public TextureManagerTest {
 protected:
  void SetUp() override {
    TextureManagerTest::SetUp();
    ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d_)), S_OK);
    ASSERT_EQ(d3d_->CreateDevice(IID_IDirect3DRGBDevice, target_, &device_), D3D_OK);
    D3DVIEWPORT7 viewport = {0, 0, 64, 64, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
  }
  void TearDown() override {
    while (textureList) UnregisterTexture(textureList);
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    if (d3d_) d3d_->Release();
    TextureManagerTest::TearDown();
  }

  IDirect3D7* d3d_ = nullptr;
  IDirect3DDevice7* device_ = nullptr;  // the real one
};

TEST_F(TextureEndToEnd, RegisteredTexturesAreBuiltFilledAndDrawn) {
  // Pixels, 3 x 1, no alpha wish: the software device's 32-bit format without alpha.
  const DWORD rgba[3] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF};
  TextureEntry* pixels = nullptr;
  ASSERT_EQ(RegisterTextureFromPixels("stripes.rgba", 3, 1, rgba, 0, 0, &pixels), S_OK);
  // A 32-bit bitmap, white keyed, alpha wanted: the device's 8888.
  TextureEntry* keyed = nullptr;
  ASSERT_EQ(RegisterTextureFromBitmap("keyed.bmp", Bitmap32(2, 1, {0xFFFFFF, 0x336699}), TextureKeyWhite, 1, &keyed),
            S_OK);
  // An 8-bit bitmap without a key: the device's palettised format, indices kept.
  TextureEntry* indexed = nullptr;
  ASSERT_EQ(RegisterTextureFromBitmap("indexed.bmp", Bitmap8(2, 1, {{0, 0, 255, 0}, {255, 0, 0, 0}}, {1, 0}), 0, 2,
                                      &indexed),
            S_OK);

  ASSERT_EQ(RebuildAllTextureSurfaces(device_), 0);
  ASSERT_NE(pixels->surface, nullptr);
  ASSERT_NE(keyed->surface, nullptr);
  ASSERT_NE(indexed->surface, nullptr);
  EXPECT_EQ(LookUpTextureSurface("STRIPES.RGBA"), pixels->surface);

  EXPECT_EQ(DescriptionOf(pixels->surface).ddpfPixelFormat.dwRGBAlphaBitMask, 0u);
  EXPECT_EQ(ReadRaw(pixels->surface), (std::vector<DWORD>{0xFF0000, 0x00FF00, 0x0000FF}));
  EXPECT_EQ(DescriptionOf(keyed->surface).ddpfPixelFormat.dwRGBAlphaBitMask, 0xFF000000u);
  EXPECT_EQ(ReadRaw(keyed->surface), (std::vector<DWORD>{0x00FFFFFF, 0xFF336699}));
  EXPECT_TRUE(DescriptionOf(indexed->surface).ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8);
  EXPECT_EQ(ReadRaw(indexed->surface), (std::vector<DWORD>{1, 0}));

  // Drawn on stage 0, unlit: the three stripes across the target.
  ASSERT_EQ(device_->SetTexture(0, LookUpTextureSurface("stripes.rgba")), D3D_OK);
  device_->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  D3DVERTEX quad[4] = {};
  const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    quad[i].x = corners[i][0], quad[i].y = corners[i][1], quad[i].z = 0.5f;
    quad[i].nz = -1.0f;
    quad[i].tu = corners[i][2], quad[i].tv = corners[i][3];
  }
  WORD indices[6] = {0, 1, 2, 1, 3, 2};
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, quad, 4, indices, 6, 0), D3D_OK);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  device_->SetTexture(0, nullptr);
  const std::vector<DWORD> frame = ReadRaw(target_);
  ASSERT_EQ(frame.size(), 64u * 64u);
  EXPECT_EQ(frame[32 * 64 + 10] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(frame[32 * 64 + 32] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(frame[32 * 64 + 53] & 0xFFFFFF, 0x0000FFu);

  // Dropped before the device goes; the entries come back on the next rebuild.
  EXPECT_EQ(DropAllTextureSurfaces(), 0);
  EXPECT_EQ(LookUpTextureSurface("stripes.rgba"), nullptr);
  ASSERT_EQ(RebuildAllTextureSurfaces(device_), 0);
  EXPECT_EQ(ReadRaw(keyed->surface), (std::vector<DWORD>{0x00FFFFFF, 0xFF336699}));
}

}  // namespace
