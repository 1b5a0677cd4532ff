// material.cpp: a plain coloured material, lit by diffuse and ambient light
// only (no specular highlight, no emission).
#include <cstring>

#include "scene/scene_math.h"

void FillMaterial(D3DMATERIAL7& material, float red, float green, float blue, float alpha) {
  std::memset(&material, 0, sizeof material);  // specular, emissive and power all 0
  material.diffuse.r = red;
  material.diffuse.g = green;
  material.diffuse.b = blue;
  material.diffuse.a = alpha;
  material.ambient = material.diffuse;
}
