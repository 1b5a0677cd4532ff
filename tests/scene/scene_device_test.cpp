// scene_device_test.cpp: the state PrepareDeviceState sets once per device,
// call by call, and the hooks that have nothing to report.
#include <gtest/gtest.h>

#include <vector>

#include "recording_device.h"
#include "scene/scene_device.h"
#include "scene/scene_math.h"

namespace {

// The recorded numbers are stage, state, value, and the stage is fixed at 0.
DeviceCall TextureStage(D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  return {DeviceMethod::SetTextureStageState, {0, static_cast<DWORD>(state), value}};
}
DeviceCall RenderState(D3DRENDERSTATETYPE state, DWORD value) {
  return {DeviceMethod::SetRenderState, {static_cast<DWORD>(state), value}};
}
// The braces fill only the method and the state number, so the matrix is assigned afterwards.
DeviceCall Transform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix) {
  DeviceCall call{DeviceMethod::SetTransform, {static_cast<DWORD>(state)}};
  call.matrix = matrix;
  return call;
}
DeviceCall Light(DWORD index) { return {DeviceMethod::LightEnable, {index, TRUE}}; }

TEST(PrepareDeviceState, SetsTheFixedStateInOrderAndNoView) {
  RecordingDevice device;
  D3DMATRIX identity, projection;
  BuildIdentityMatrix(identity);
  // The projection must succeed before it can serve as an expected value. The aspect argument of
  // 1.0 makes the horizontal and vertical scales equal.
  ASSERT_EQ(BuildProjectionMatrix(projection, 1.57f, 1.0f, 1.0f, 100.0f), S_OK);  // square, whatever the window
  DeviceCall whiteMaterial{DeviceMethod::SetMaterial};
  // Diffuse is set to opaque white and then copied to ambient, so the two colours must match in
  // the recorded material.
  whiteMaterial.material.diffuse.r = whiteMaterial.material.diffuse.g = whiteMaterial.material.diffuse.b = 1.0f;
  whiteMaterial.material.diffuse.a = 1.0f;
  whiteMaterial.material.ambient = whiteMaterial.material.diffuse;

  // The vectors are compared in order and by length, so a missing, extra or reordered call fails,
  // including any view transform.
  const std::vector<DeviceCall> expected = {
      whiteMaterial,
      {DeviceMethod::SetTexture, {0}, {nullptr}},  // "floor.bmp" is not registered
      TextureStage(D3DTSS_COLORARG1, D3DTA_TEXTURE),
      TextureStage(D3DTSS_COLORARG2, D3DTA_DIFFUSE),
      TextureStage(D3DTSS_COLOROP, D3DTOP_MODULATE),
      TextureStage(D3DTSS_MINFILTER, D3DTFN_LINEAR),
      TextureStage(D3DTSS_MAGFILTER, D3DTFG_LINEAR),
      RenderState(D3DRENDERSTATE_DITHERENABLE, TRUE),
      Transform(D3DTRANSFORMSTATE_WORLD, identity),
      Transform(D3DTRANSFORMSTATE_PROJECTION, projection),
      Light(0), Light(1), Light(2), Light(3),
      RenderState(D3DRENDERSTATE_LIGHTING, TRUE),
      RenderState(D3DRENDERSTATE_AMBIENT, 0x00404040),
      RenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD),
  };
  EXPECT_EQ(PrepareDeviceState(nullptr, &device), S_OK);
  EXPECT_EQ(device.calls, expected);
  // The published values behind the names, as the device receives them.
  EXPECT_EQ(device.calls[2].number[1], 2u);
  // A texture stage call keeps its value in number[2], after the stage and the state; a render
  // state call keeps it in number[1].
  EXPECT_EQ(device.calls[2].number[2], 2u);
  EXPECT_EQ(device.calls[4].number[2], 4u);
  EXPECT_EQ(device.calls[16].number[0], 9u);
  EXPECT_EQ(device.calls[16].number[1], 2u);
  // The 1.57 angle gives 1 / tan(0.785) = 1.0008, and the depth range 1 to 100 gives 100 / (100 -
  // 1) for _33.
  EXPECT_NEAR(device.calls[9].matrix._11, 1.0008f, 1e-4f);
  EXPECT_FLOAT_EQ(device.calls[9].matrix._33, 100.0f / 99.0f);
}

TEST(SceneHooks, ReleaseAndRecoveryReportSuccess) {
  RecordingDevice device;
  EXPECT_EQ(ReleaseSceneSurfaces(nullptr, &device), S_OK);
  EXPECT_EQ(ReleaseSceneSurfaces(nullptr, nullptr), S_OK);  // neither argument is used
  EXPECT_EQ(AfterSurfaceRecovery(), S_OK);
  // The hooks must succeed without making a single recorded call, even when a device is passed in.
  EXPECT_TRUE(device.calls.empty());
}

}  // namespace
