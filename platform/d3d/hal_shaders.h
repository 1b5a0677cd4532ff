// hal_shaders.h: the hardware device's one GLSL program: Direct3D 7's
// fixed-function transform and per-vertex lighting, as vertex_processing.cpp
// computes them, Gouraud or flat colour interpolated linearly on the screen,
// texture stage 0, the specular add and, on 16-bit targets, the quantising
// (dithered or rounded) that output_merge.h does.
//
// Depends on: OpenGL 3.3 core (epoxy), vertex_processing.h, setup.h.
#pragma once

#include <epoxy/gl.h>

#include "d3d/setup.h"
#include "d3d/vertex_processing.h"

// Vertex attribute locations of D3DFVF_VERTEX's three parts.
inline constexpr GLuint HalPositionAttribute = 0;
inline constexpr GLuint HalNormalAttribute = 1;
inline constexpr GLuint HalTexCoordAttribute = 2;

struct HalProgram {
  GLuint program;
  // Uniform locations, by what they hold.
  GLint worldViewProjection, worldView, normalMatrix, pixelOffset, convertClip;
  GLint lighting, specular, localViewer, normalize, base, alpha, power, lightCount;
  GLint lightType, lightPosition, lightToLight, lightAxis, lightAttenuation, lightCone, lightAmbient, lightDiffuse,
      lightSpecular;
  GLint flat, addSpecular, colourSource, alphaSource, textured, sampler, channelBits, dither;
};

// Compiles and links the program; false (with nothing left behind) when the
// driver refuses it, its log on stderr.
bool BuildHalProgram(HalProgram& program);
void DeleteHalProgram(HalProgram& program);

// The uniforms of one draw: the matrices, with the half-pixel shift that puts
// pixel centres on integer coordinates as Direct3D has them. `clipControl`:
// the context has Direct3D's clip conventions set (hal_shaders.cpp).
void SetHalTransforms(const HalProgram& program, const VertexTransforms& transforms, const D3DVIEWPORT7& viewport,
                      bool clipControl);
void SetHalLighting(const HalProgram& program, const VertexLighting& lighting);
// `channelBits`: red, green, blue widths of a 16-bit target; null for 32 bits.
void SetHalRaster(const HalProgram& program, const RasterBlock& block, const int* channelBits);
