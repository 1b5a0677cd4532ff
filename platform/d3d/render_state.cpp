// render_state.cpp: the Direct3D 7 defaults of a new device, the default
// light, and the checks SetLight makes.
#include "d3d/render_state.h"

#include <cmath>
#include <cstring>

namespace {

// Render states d3dtypes.h does not name, set here only so that
// GetRenderState answers with the published defaults.
constexpr DWORD TexturePerspectiveState = 4;  // TRUE
constexpr DWORD LastPixelState = 16;          // TRUE
constexpr DWORD SourceBlendState = D3DRENDERSTATE_SRCBLEND;
constexpr DWORD DestinationBlendState = D3DRENDERSTATE_DESTBLEND;
constexpr DWORD AlphaFunctionState = 25;          // D3DCMP_ALWAYS
constexpr DWORD FogTableEndState = 37;            // 1.0f
constexpr DWORD FogTableDensityState = 38;        // 1.0f
constexpr DWORD StencilFunctionState = 56;        // D3DCMP_ALWAYS
constexpr DWORD StencilMaskState = 58;            // all bits
constexpr DWORD StencilWriteMaskState = 59;       // all bits
constexpr DWORD TextureFactorState = 60;          // opaque white
constexpr DWORD DiffuseMaterialSourceState = 145;   // D3DMCS_COLOR1
constexpr DWORD SpecularMaterialSourceState = 146;  // D3DMCS_COLOR2
constexpr DWORD BlendOne = 2;
constexpr DWORD BlendZero = 1;
constexpr DWORD MaxAnisotropyStageState = 21;  // 1

DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

D3DMATRIX Identity() {
  D3DMATRIX m = {};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

bool Finite(float value) { return std::isfinite(value); }

}  // namespace

void SetDefaultDeviceState(DeviceState& state, bool zBufferAttached, DWORD targetWidth, DWORD targetHeight) {
  // The reset has to come first: it zeroes the whole record, so each state not assigned below, and
  // the material, reads as zero.
  state = DeviceState{};
  DWORD* rs = state.renderStates;
  rs[TexturePerspectiveState] = TRUE;
  rs[D3DRENDERSTATE_ZENABLE] = zBufferAttached ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
  // Stays TRUE even without a z-buffer; BuildRasterBlock turns depth writes off whenever the depth
  // test is off.
  rs[D3DRENDERSTATE_ZWRITEENABLE] = TRUE;
  rs[D3DRENDERSTATE_ALPHATESTENABLE] = FALSE;
  rs[LastPixelState] = TRUE;
  // One and zero make blending a plain replace: source x 1 + destination x 0.
  rs[SourceBlendState] = BlendOne;
  rs[DestinationBlendState] = BlendZero;
  // Keeps triangles whose SignedArea is positive, those clockwise on the screen.
  rs[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
  rs[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[AlphaFunctionState] = D3DCMP_ALWAYS;
  rs[D3DRENDERSTATE_DITHERENABLE] = FALSE;
  rs[D3DRENDERSTATE_ALPHABLENDENABLE] = FALSE;
  rs[D3DRENDERSTATE_FOGENABLE] = FALSE;
  rs[D3DRENDERSTATE_SPECULARENABLE] = FALSE;
  rs[FogTableEndState] = FloatBits(1.0f);
  rs[FogTableDensityState] = FloatBits(1.0f);
  rs[StencilFunctionState] = D3DCMP_ALWAYS;
  rs[StencilMaskState] = 0xFFFFFFFFu;
  rs[StencilWriteMaskState] = 0xFFFFFFFFu;
  rs[TextureFactorState] = 0xFFFFFFFFu;
  rs[D3DRENDERSTATE_CLIPPING] = TRUE;
  rs[D3DRENDERSTATE_LIGHTING] = TRUE;
  rs[D3DRENDERSTATE_AMBIENT] = 0;
  rs[D3DRENDERSTATE_COLORVERTEX] = TRUE;
  rs[D3DRENDERSTATE_LOCALVIEWER] = TRUE;
  rs[D3DRENDERSTATE_NORMALIZENORMALS] = FALSE;
  rs[DiffuseMaterialSourceState] = 1;
  rs[SpecularMaterialSourceState] = 2;

  for (DWORD stage = 0; stage < TextureStageCount; ++stage) {
    DWORD* ts = state.stageStates[stage];
    // Only stage 0 starts enabled. With a texture bound, Resolve turns these arguments into texel
    // x diffuse; without one the texture argument counts as white, leaving the diffuse colour.
    ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    // Alpha comes from the texture alone, so with no texture bound it resolves to white, a
    // constant 1.0, and the vertex alpha is not used.
    ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    ts[D3DTSS_TEXCOORDINDEX] = stage;
    ts[D3DTSS_ADDRESS] = D3DTADDRESS_WRAP;
    // Written separately from D3DTSS_ADDRESS because BuildRasterBlock reads only the U and V
    // entries.
    ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    ts[D3DTSS_MAGFILTER] = D3DTFG_POINT;
    ts[D3DTSS_MINFILTER] = D3DTFN_POINT;
    ts[D3DTSS_MIPFILTER] = D3DTFP_NONE;
    ts[MaxAnisotropyStageState] = 1;
  }

  // The reset left these all zero, which would collapse every vertex to the origin.
  state.world = state.view = state.projection = Identity();
  state.viewport = {0, 0, targetWidth, targetHeight, 0.0f, 1.0f};
}

// The attenuations stay zero, yet ValidateLight accepts this light: directional lights return
// before the range and attenuation checks.
D3DLIGHT7 DefaultLight() {
  D3DLIGHT7 light = {};
  light.dltType = D3DLIGHT_DIRECTIONAL;
  light.dcvDiffuse.r = light.dcvDiffuse.g = light.dcvDiffuse.b = 1.0f;
  light.dvDirection.z = 1.0f;
  return light;
}

// The type is checked first because it decides which fields matter. Directional lights need only a
// direction, point lights a range and attenuation, and spot lights all of these plus the cone
// angles.
HRESULT ValidateLight(const D3DLIGHT7& light) {
  if (light.dltType != D3DLIGHT_POINT && light.dltType != D3DLIGHT_SPOT && light.dltType != D3DLIGHT_DIRECTIONAL)
    return DDERR_INVALIDPARAMS;
  if (light.dltType == D3DLIGHT_DIRECTIONAL) {
    const D3DVECTOR& d = light.dvDirection;
    if (!Finite(d.x) || !Finite(d.y) || !Finite(d.z) || d.x * d.x + d.y * d.y + d.z * d.z == 0.0f)
      return DDERR_INVALIDPARAMS;  // no direction to shine along
    return D3D_OK;
  }
  // Positional lights: the range must be usable as a distance, the
  // attenuation a real, positive fall-off.
  if (!Finite(light.dvRange) || light.dvRange < 0.0f || light.dvRange > std::sqrt(3.4e38f)) return DDERR_INVALIDPARAMS;
  const float a0 = light.dvAttenuation0, a1 = light.dvAttenuation1, a2 = light.dvAttenuation2;
  // Each factor may be zero on its own, so (0, 0, 0.01) passes; the next check rejects only all
  // three being zero.
  if (!Finite(a0) || !Finite(a1) || !Finite(a2) || a0 < 0.0f || a1 < 0.0f || a2 < 0.0f) return DDERR_INVALIDPARAMS;
  if (a0 == 0.0f && a1 == 0.0f && a2 == 0.0f) return DDERR_INVALIDPARAMS;  // 1 / 0: infinitely bright
  if (light.dltType == D3DLIGHT_SPOT) {
    const D3DVECTOR& d = light.dvDirection;
    if (!Finite(d.x) || !Finite(d.y) || !Finite(d.z) || d.x * d.x + d.y * d.y + d.z * d.z == 0.0f)
      return DDERR_INVALIDPARAMS;
    // The comparisons are negated so that a NaN angle, which compares false, is rejected without a
    // Finite call. Theta 0.5 with phi 1.0 passes; theta 1.0 with phi 0.5 fails.
    if (!(light.dvTheta >= 0.0f) || !(light.dvPhi >= light.dvTheta) || !(light.dvPhi <= 3.14159266f))
      return DDERR_INVALIDPARAMS;  // cones: 0 <= theta <= phi <= pi
  }
  return D3D_OK;
}
