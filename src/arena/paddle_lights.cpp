// paddle_lights.cpp: the four coloured point lights that follow the paddles,
// placed in world coordinates (arena coordinates shifted by -50 on x and z).
// The light positions are not symmetrical on purpose: light 2 stands 6 units
// inside its side, light 3 two units outside, and light 2's blue is brighter.
#include "arena/arena.h"

namespace {

D3DLIGHT7 PaddleLight(float red, float green, float blue, float x, float z) {
  D3DLIGHT7 light = {};  // specular, ambient, direction, falloff, cone angles and alpha stay 0
  light.dltType = D3DLIGHT_POINT;
  light.dcvDiffuse.r = red;
  light.dcvDiffuse.g = green;
  light.dcvDiffuse.b = blue;
  light.dvPosition.x = x;
  light.dvPosition.y = 5.0f;
  light.dvPosition.z = z;
  light.dvRange = 80.0f;
  light.dvAttenuation1 = 0.03f;  // linear fall-off only
  return light;
}

}  // namespace

void SetPaddleLights(IDirect3DDevice7* device, const Arena& arena) {
  D3DLIGHT7 lights[4] = {
      PaddleLight(0.5f, 0.0f, 0.0f, -48.0f, arena.paddle[0] - 50.0f),   // red, paddle 0 at x = 0
      PaddleLight(0.0f, 0.5f, 0.0f, 48.0f, arena.paddle[1] - 50.0f),    // green, paddle 1 at x = 100
      PaddleLight(0.0f, 0.0f, 0.7f, arena.paddle[2] - 50.0f, 44.0f),    // blue, paddle 2 at z = 100
      PaddleLight(0.25f, 0.25f, 0.0f, arena.paddle[3] - 50.0f, -52.0f), // yellow, paddle 3 at z = 0
  };
  for (DWORD k = 0; k < 4; ++k) device->SetLight(k, &lights[k]);
}
