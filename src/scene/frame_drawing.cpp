// frame_drawing.cpp: one frame of the arena. Clear, then inside the scene:
// the floor, the balls near the square, the four paddles; then the stray-ball
// count and the camera, whose view takes effect from the next frame's draws.
//
// Every mesh is a prebuilt system-memory array and every material and matrix
// lives on the stack: nothing is allocated per frame. No device result is
// examined except BeginScene's.
//
// Depends on: theArena and RecoverStrayBalls (arena), the texture manager
// (RebuildAllTextureSurfaces), the scene's meshes and maths.
// Not here: the paddle lights (the arena step places them) and the state set
// once per device (scene_device.cpp).
#include "scene/frame_drawing.h"

#include "arena/arena.h"
#include "device/texture_manager.h"
#include "scene/frame_camera.h"
#include "scene/scene_math.h"
#include "scene/scene_meshes.h"

namespace {

constexpr float ArenaCentre = 50.0f;   // arena 0..100 minus this is world -50..50 on x and z
constexpr float FloorHeight = -2.0f;   // the floor grid lies below the balls' centres (y = 0)
constexpr float ShownLow = -10.0f;     // a ball is drawn while strictly inside -10 .. 110 on x and z
constexpr float ShownHigh = 110.0f;

D3DMATRIX& BuildTranslationMatrix(D3DMATRIX& out, float x, float y, float z) {
  BuildIdentityMatrix(out);
  out._41 = x, out._42 = y, out._43 = z;
  return out;
}

void DrawMesh(IDirect3DDevice7* device, const Mesh& mesh) {
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, mesh.vertices, mesh.vertexCount, mesh.indices,
                               mesh.indexCount, 0);
}

void SetWorld(IDirect3DDevice7* device, D3DMATRIX& world) { device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world); }

void SetColour(D3DCOLORVALUE& colour, float red, float green, float blue, float alpha) {
  colour.r = red, colour.g = green, colour.b = blue, colour.a = alpha;
}

// White, lit only by the paddle lights: no ambient response.
void DrawFloor(IDirect3DDevice7* device) {
  D3DMATERIAL7 material;
  FillMaterial(material, 1.0f, 1.0f, 1.0f, 1.0f);
  SetColour(material.ambient, 0.0f, 0.0f, 0.0f, 0.0f);
  device->SetMaterial(&material);
  D3DMATRIX rotation, translation, world;
  BuildRotationZMatrix(rotation, 0.0f);  // no turn: the product is the translation
  BuildTranslationMatrix(translation, -ArenaCentre, FloorHeight, -ArenaCentre);
  MultiplyMatrices(world, rotation, translation);
  SetWorld(device, world);
  DrawMesh(device, floorMesh);
}

// White with a faint ambient response and a broad white highlight.
void SetBallMaterial(IDirect3DDevice7* device) {
  D3DMATERIAL7 material;
  FillMaterial(material, 1.0f, 1.0f, 1.0f, 1.0f);
  SetColour(material.ambient, 0.2f, 0.2f, 0.2f, 0.2f);
  SetColour(material.specular, 1.0f, 1.0f, 1.0f, 1.0f);
  material.power = 1.0f;
  device->SetMaterial(&material);
}

bool BallShown(float x, float z) { return x > ShownLow && x < ShownHigh && z > ShownLow && z < ShownHigh; }

void DrawBalls(IDirect3DDevice7* device, const Arena& arena) {
  D3DMATRIX world;
  for (int i = 0; i < arena.ballCount; ++i) {
    if (!BallShown(arena.ballX[i], arena.ballZ[i])) continue;
    SetWorld(device, BuildTranslationMatrix(world, arena.ballX[i] - ArenaCentre, 0.0f, arena.ballZ[i] - ArenaCentre));
    DrawMesh(device, ballMesh);
  }
}

// Paddle k in the colour of light k, centred on its side of the square.
void DrawPaddles(IDirect3DDevice7* device, const Arena& arena) {
  struct Paddle {
    float red, green, blue;
    float x, z;  // world centre
    const Mesh& mesh;
  };
  const Paddle paddles[4] = {
      {1.0f, 0.0f, 0.0f, -ArenaCentre, arena.paddle[0] - ArenaCentre, paddleMeshAlongZ},  // x = 0 side
      {0.0f, 1.0f, 0.0f, ArenaCentre, arena.paddle[1] - ArenaCentre, paddleMeshAlongZ},   // x = 100 side
      {0.0f, 0.0f, 1.0f, arena.paddle[2] - ArenaCentre, ArenaCentre, paddleMeshAlongX},   // z = 100 side
      {1.0f, 1.0f, 0.0f, arena.paddle[3] - ArenaCentre, -ArenaCentre, paddleMeshAlongX},  // z = 0 side
  };
  D3DMATERIAL7 material;
  D3DMATRIX world;
  for (const Paddle& paddle : paddles) {
    FillMaterial(material, paddle.red, paddle.green, paddle.blue, 1.0f);
    device->SetMaterial(&material);
    SetWorld(device, BuildTranslationMatrix(world, paddle.x, 0.0f, paddle.z));
    DrawMesh(device, paddle.mesh);
  }
}

void DrawScene(IDirect3DDevice7* device) {
  Arena& arena = theArena;
  DrawFloor(device);
  SetBallMaterial(device);
  RebuildAllTextureSurfaces(device);
  device->SetTexture(0, nullptr);  // balls and paddles untextured; the floor texture is never bound again
  DrawBalls(device, arena);
  DrawPaddles(device, arena);

  const Camera camera = ChooseCamera(arena);  // ball 0 as drawn, before the recovery can move it
  RecoverStrayBalls();
  D3DMATRIX view;
  BuildIdentityMatrix(view);  // never kept: both cameras' eye and target stay far apart
  BuildViewMatrix(view, camera.eye, camera.target, camera.up);
  device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);  // for the next frame's draws
}

}  // namespace

HRESULT DrawFrame(IDirect3DDevice7* device) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);  // black; the z-buffer is left alone
  if (SUCCEEDED(device->BeginScene())) DrawScene(device);  // a scene that cannot begin is neither drawn nor counted
  device->EndScene();
  return S_OK;
}
