// saver_frame.h: the saver's scene load as the device sees it: the device
// state PrepareDeviceState sets once, and one frame of DrawFrame's calls in
// the static view (floor, every ball near the square, the four paddles under
// the four paddle lights). Shared by the benchmark and the device's tests.
//
// It follows the call lists of PrepareDeviceState and DrawFrame (src/scene)
// with three differences that keep every frame of a benchmark row the same
// scene: the static camera is set once, up front, instead of at the end of
// each frame; no arena step (the balls stay at their start positions, the
// frame counter does not move); and the texture manager's calls are left out
// (it has no entries). The saver's real frame is measured by
// `quorvellan-bench --whole-frame`.
#pragma once

#include <d3d.h>

#include "arena/arena.h"
#include "scene/scene_math.h"
#include "scene/scene_meshes.h"

namespace saver_frame {

inline void Translation(D3DMATRIX& m, float x, float y, float z) {
  BuildIdentityMatrix(m);
  m._41 = x, m._42 = y, m._43 = z;
}

inline void DrawMesh(IDirect3DDevice7* device, const Mesh& mesh) {
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, mesh.vertices, mesh.vertexCount, mesh.indices,
                               mesh.indexCount, 0);
}

// Once per device.
inline void PrepareDevice(IDirect3DDevice7* d) {
  D3DMATERIAL7 material;
  FillMaterial(material, 1, 1, 1, 1);
  d->SetMaterial(&material);
  d->SetTexture(0, nullptr);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  d->SetRenderState(D3DRENDERSTATE_DITHERENABLE, TRUE);
  D3DMATRIX identity, projection;
  BuildIdentityMatrix(identity);
  BuildProjectionMatrix(projection, 1.57f, 1.0f, 1.0f, 100.0f);
  d->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
  d->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
  for (DWORD k = 0; k < 4; ++k) d->LightEnable(k, TRUE);
  d->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
  d->SetRenderState(D3DRENDERSTATE_AMBIENT, 0x00404040);
  d->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
  // The static camera (DrawFrame sets it at the end of each frame).
  D3DVECTOR eye, target, up;
  MakeVector(eye, 0, 60, -40), MakeVector(target, 0, 1, 0), MakeVector(up, 0, 1, 0);
  D3DMATRIX view;
  BuildViewMatrix(view, eye, target, up);
  d->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
}

// One frame: the paddle lights of the arena step, then DrawFrame's draws.
inline void DrawFrame(IDirect3DDevice7* d, const Arena& arena) {
  SetPaddleLights(d, arena);
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  if (FAILED(d->BeginScene())) {
    d->EndScene();
    return;
  }
  D3DMATERIAL7 material;
  D3DMATRIX world;
  FillMaterial(material, 1, 1, 1, 1);
  material.ambient = {};
  d->SetMaterial(&material);
  Translation(world, -50, -2, -50);
  d->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
  DrawMesh(d, floorMesh);

  FillMaterial(material, 1, 1, 1, 1);
  material.ambient = {{0.2f}, {0.2f}, {0.2f}, {0.2f}};
  material.specular = {{1.0f}, {1.0f}, {1.0f}, {1.0f}};
  material.power = 1.0f;
  d->SetMaterial(&material);
  d->SetTexture(0, nullptr);
  for (int i = 0; i < arena.ballCount; ++i) {
    if (!(arena.ballX[i] > -10 && arena.ballX[i] < 110 && arena.ballZ[i] > -10 && arena.ballZ[i] < 110)) continue;
    Translation(world, arena.ballX[i] - 50, 0, arena.ballZ[i] - 50);
    d->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    DrawMesh(d, ballMesh);
  }

  const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
  const float places[4][3] = {{-50, 0, arena.paddle[0] - 50},
                              {50, 0, arena.paddle[1] - 50},
                              {arena.paddle[2] - 50, 0, 50},
                              {arena.paddle[3] - 50, 0, -50}};
  for (int k = 0; k < 4; ++k) {
    FillMaterial(material, colours[k][0], colours[k][1], colours[k][2], 1);
    d->SetMaterial(&material);
    Translation(world, places[k][0], places[k][1], places[k][2]);
    d->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    DrawMesh(d, k < 2 ? paddleMeshAlongZ : paddleMeshAlongX);
  }
  d->EndScene();
}

}  // namespace saver_frame
