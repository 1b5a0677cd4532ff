// scene_device.cpp: the scene's hooks around a device. PrepareDeviceState sets
// what stays the same from frame to frame (default material, the floor texture
// and stage-0 blending, dithering, world and projection, four lights and the
// lighting switches); nothing here reports a failure and no device result is
// examined.
//
// Depends on: the texture manager (device/texture_manager.h), the scene maths.
// Not here: per-frame state (frame_drawing.cpp), the light records (the arena
// step), the ball mesh's memory (FreeSceneMeshes in scene_meshes.cpp).
#include "scene/scene_device.h"

#include "device/texture_manager.h"
#include "scene/scene_math.h"

namespace {

constexpr char FloorTextureName[] = "floor.bmp";  // found only if something registered it
constexpr DWORD PaddleLightCount = 4;             // lights 0..3 follow paddles 0..3
constexpr DWORD SceneAmbient = 0x00404040;        // a quarter of full red, green and blue

constexpr float FieldOfView = 1.57f;  // radians, about 90 degrees
constexpr float Aspect = 1.0f;        // whatever the window's shape
constexpr float NearPlane = 1.0f;
constexpr float FarPlane = 100.0f;

}  // namespace

HRESULT PrepareDeviceState(HWND, IDirect3DDevice7* device) {
  D3DMATERIAL7 material;
  FillMaterial(material, 1.0f, 1.0f, 1.0f, 1.0f);
  device->SetMaterial(&material);

  RebuildAllTextureSurfaces(device);
  device->SetTexture(0, LookUpTextureSurface(FloorTextureName));  // null, no texture, when not registered
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, TRUE);

  D3DMATRIX identity, projection;
  BuildIdentityMatrix(identity);
  BuildIdentityMatrix(projection);  // never kept: these fixed arguments cannot fail
  BuildProjectionMatrix(projection, FieldOfView, Aspect, NearPlane, FarPlane);
  device->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
  device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
  // The view is left to the device's initial transform until the end of the
  // first frame (DrawFrame sets it for the frame after).

  for (DWORD light = 0; light < PaddleLightCount; ++light) device->LightEnable(light, TRUE);
  device->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
  device->SetRenderState(D3DRENDERSTATE_AMBIENT, SceneAmbient);
  device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
  return S_OK;
}

HRESULT ReleaseSceneSurfaces(HWND, IDirect3DDevice7*) {
  DropAllTextureSurfaces();  // the entries stay; the next rebuild makes their surfaces again
  return S_OK;
}

HRESULT AfterSurfaceRecovery() {
  // Nothing to restore: DrawFrame re-creates every texture surface each frame
  // and redraws the whole back buffer.
  return S_OK;
}
