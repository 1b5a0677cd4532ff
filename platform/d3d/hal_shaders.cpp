// hal_shaders.cpp: the GLSL of hal_shaders.h and its uniforms. The vertex
// shader is ProcessVertex (vertex_processing.cpp) line for line, on lights
// that BuildVertexLighting already moved into camera space and multiplied
// by the material; matrices go up as Direct3D stores them (rows), which GLSL
// reads as the transpose, so `M * v` there is Direct3D's `v * M`.
//
// Where the driver has clip control (GL 4.5, ARB_clip_control), the device
// sets Direct3D's conventions there (origin at the top left, z 0..w) and the
// vertex shader passes clip space through. Without it the shader converts:
// y turned over so that row 0 of the framebuffer is still the top row, and
// z from 0..w to -w..w. Only with clip control does the rasterizer's
// top-left fill rule fall on the same pixels as Direct3D's.
#include "d3d/hal_shaders.h"

#include <cstdio>

namespace {

const char* const VertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texCoord;

uniform mat4 worldViewProjection;
uniform mat4 worldView;
uniform mat3 normalMatrix;
uniform vec2 pixelOffset;   // half a pixel in normalised device units
uniform bool convertClip;   // no clip control: turn y over and z into -w..w

uniform bool lighting;
uniform bool specularOn;
uniform bool localViewer;
uniform bool normalizeNormals;
uniform vec3 base;
uniform float alpha;
uniform float power;
uniform int lightCount;
uniform int lightType[8];          // D3DLIGHT_POINT 1, SPOT 2, DIRECTIONAL 3
uniform vec3 lightPosition[8];
uniform vec3 lightToLight[8];
uniform vec3 lightAxis[8];
uniform vec3 lightAttenuation[8];
uniform vec4 lightCone[8];         // range squared, cos(theta / 2), cos(phi / 2), falloff
uniform vec3 lightAmbient[8];
uniform vec3 lightDiffuse[8];
uniform vec3 lightSpecular[8];

// Gouraud colours are linear on the screen. They go out multiplied by w,
// with w beside them: perspective-correct interpolation of both, divided,
// is linear on the screen, and where the clipper cuts an edge behind the
// eye it interpolates them in clip space, as the software device's clipper
// does, instead of through window coordinates that do not exist there
// (what noperspective outputs get, and black is what it gave).
out vec4 diffuseW;
out vec3 specularW;
out float clipW;
flat out vec4 flatDiffuse;
flat out vec3 flatSpecular;
out vec2 uv;                       // texture coordinates are perspective-correct

void main() {
  vec4 clip = worldViewProjection * vec4(position, 1.0);
  if (convertClip) {
    clip.y = -clip.y;
    clip.z = 2.0 * clip.z - clip.w;
  }
  clip.xy += pixelOffset * clip.w;
  gl_Position = clip;
  uv = texCoord;

  vec4 colour = vec4(1.0);
  vec3 highlight = vec3(0.0);
  if (lighting) {
    vec3 p = (worldView * vec4(position, 1.0)).xyz;
    vec3 n = normalMatrix * normal;
    if (normalizeNormals && dot(n, n) > 0.0) n = normalize(n);
    vec3 sum = base;
    vec3 toEye = vec3(0.0, 0.0, -1.0);
    if (specularOn && localViewer && dot(p, p) > 0.0) toEye = normalize(-p);
    for (int k = 0; k < lightCount; ++k) {
      vec3 l;
      float factor = 1.0;
      if (lightType[k] == 3) {
        l = lightToLight[k];
      } else {
        l = lightPosition[k] - p;
        float distanceSquared = dot(l, l);
        if (distanceSquared > lightCone[k].x) continue;
        float distance = sqrt(distanceSquared);
        if (distance > 0.0) l /= distance;
        factor = 1.0 / (lightAttenuation[k].x + lightAttenuation[k].y * distance +
                        lightAttenuation[k].z * distanceSquared);
        if (lightType[k] == 2) {
          float rho = -dot(l, lightAxis[k]);
          if (rho <= lightCone[k].z) continue;
          if (rho <= lightCone[k].y) {
            float t = (rho - lightCone[k].z) / (lightCone[k].y - lightCone[k].z);
            factor *= lightCone[k].w == 1.0 ? t : pow(t, lightCone[k].w);
          }
        }
      }
      sum += factor * lightAmbient[k];
      float nDotL = dot(n, l);
      if (nDotL <= 0.0) continue;
      sum += factor * nDotL * lightDiffuse[k];
      if (specularOn) {
        vec3 h = l + toEye;
        if (dot(h, h) > 0.0) h = normalize(h);
        float nDotH = dot(n, h);
        if (nDotH > 0.0) highlight += factor * pow(nDotH, power) * lightSpecular[k];
      }
    }
    colour = vec4(clamp(sum, 0.0, 1.0), alpha);
    highlight = clamp(highlight, 0.0, 1.0);
  }
  diffuseW = colour * clip.w;
  specularW = highlight * clip.w;
  clipW = clip.w;
  flatDiffuse = colour;
  flatSpecular = highlight;
}
)";

const char* const FragmentSource = R"(#version 330 core
in vec4 diffuseW;
in vec3 specularW;
in float clipW;
flat in vec4 flatDiffuse;
flat in vec3 flatSpecular;
in vec2 uv;

uniform bool flatShade;
uniform bool addSpecular;
uniform int colourSource;   // StageSource: 0 diffuse, 1 texture, 2 modulate, 3 white
uniform int alphaSource;
uniform bool textured;
uniform sampler2D stage0;
uniform ivec3 channelBits;  // a 16-bit target's widths; 0 for 32 bits
uniform bool dither;

out vec4 fragment;

const float bayer[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                  3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);

// The stored n-bit value, widened again by repeating its bits, so that
// narrowing the 8-bit framebuffer value (keeping its top bits) gives it back.
float Quantise(float c, int bits, float term) {
  float top = float((1 << bits) - 1);
  float q = min(floor(c * top + term), top);
  int value = int(q) << (8 - bits);
  value |= value >> bits;  // 5 and 6 bits: one repeat fills the byte
  return float(value & 255) / 255.0;
}

void main() {
  vec4 d = flatShade ? flatDiffuse : diffuseW / clipW;
  vec3 s = flatShade ? flatSpecular : specularW / clipW;
  vec4 t = textured ? texture(stage0, uv) : vec4(1.0);
  vec3 rgb = colourSource == 1 ? t.rgb : (colourSource == 2 ? t.rgb * d.rgb : (colourSource == 3 ? vec3(1.0) : d.rgb));
  float a = alphaSource == 1 ? t.a : (alphaSource == 2 ? t.a * d.a : (alphaSource == 3 ? 1.0 : d.a));
  if (addSpecular) rgb = min(rgb + s, vec3(1.0));
  if (channelBits.x != 0) {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    float term = dither ? (2.0 * bayer[(pixel.y & 3) * 4 + (pixel.x & 3)] + 1.0) / 32.0 : 0.5;
    rgb = vec3(Quantise(rgb.r, channelBits.x, term), Quantise(rgb.g, channelBits.y, term),
               Quantise(rgb.b, channelBits.z, term));
  }
  fragment = vec4(rgb, a);
}
)";

GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  if (!shader) return 0;
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  char log[1024] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  std::fprintf(stderr, "d3d hal: the driver refused a shader: %s\n", log);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

bool BuildHalProgram(HalProgram& p) {
  p = HalProgram{};
  const GLuint vertex = Compile(GL_VERTEX_SHADER, VertexSource);
  const GLuint fragment = vertex ? Compile(GL_FRAGMENT_SHADER, FragmentSource) : 0;
  if (!fragment) {
    if (vertex) glDeleteShader(vertex);
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    std::fprintf(stderr, "d3d hal: the driver refused the program: %s\n", log);
    glDeleteProgram(program);
    return false;
  }
  p.program = program;
  const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
  p.worldViewProjection = at("worldViewProjection");
  p.worldView = at("worldView");
  p.normalMatrix = at("normalMatrix");
  p.pixelOffset = at("pixelOffset");
  p.convertClip = at("convertClip");
  p.lighting = at("lighting");
  p.specular = at("specularOn");
  p.localViewer = at("localViewer");
  p.normalize = at("normalizeNormals");
  p.base = at("base");
  p.alpha = at("alpha");
  p.power = at("power");
  p.lightCount = at("lightCount");
  p.lightType = at("lightType");
  p.lightPosition = at("lightPosition");
  p.lightToLight = at("lightToLight");
  p.lightAxis = at("lightAxis");
  p.lightAttenuation = at("lightAttenuation");
  p.lightCone = at("lightCone");
  p.lightAmbient = at("lightAmbient");
  p.lightDiffuse = at("lightDiffuse");
  p.lightSpecular = at("lightSpecular");
  p.flat = at("flatShade");
  p.addSpecular = at("addSpecular");
  p.colourSource = at("colourSource");
  p.alphaSource = at("alphaSource");
  p.textured = at("textured");
  p.sampler = at("stage0");
  p.channelBits = at("channelBits");
  p.dither = at("dither");
  glUseProgram(program);
  glUniform1i(p.sampler, 0);
  return true;
}

void DeleteHalProgram(HalProgram& p) {
  if (p.program) glDeleteProgram(p.program);
  p = HalProgram{};
}

void SetHalTransforms(const HalProgram& p, const VertexTransforms& t, const D3DVIEWPORT7& viewport, bool clipControl) {
  glUniformMatrix4fv(p.worldViewProjection, 1, GL_FALSE, &t.worldViewProjection._11);
  glUniformMatrix4fv(p.worldView, 1, GL_FALSE, &t.worldView._11);
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &t.normalMatrix[0][0]);
  glUniform1i(p.convertClip, !clipControl);
  // Direct3D samples pixel (x, y) at (x, y), OpenGL at (x + 0.5, y + 0.5): the
  // picture moves half a pixel right and down (down is -y in clip space
  // with the origin at the top, +y once the shader turned y over). A little
  // less than half: OpenGL then samples just right of and below Direct3D's
  // centres, so a centre exactly on an edge falls inside for top and left
  // edges only, which is Direct3D's fill rule whatever rule the rasterizer
  // keeps for such centres. The y part is one step of the usual 8-bit
  // subpixel grid; the x part, twice that, keeps the rule for edges up to
  // twice as wide as they are steep, and moves texture samples too little
  // for an 8-bit filter weight to see.
  constexpr float right = 0.5f - 2.0f / 256.0f, down = 0.5f - 1.0f / 256.0f;
  const float sign = clipControl ? -1.0f : 1.0f;
  glUniform2f(p.pixelOffset, 2.0f * right / static_cast<float>(viewport.dwWidth),
              sign * 2.0f * down / static_cast<float>(viewport.dwHeight));
}

void SetHalLighting(const HalProgram& p, const VertexLighting& l) {
  glUniform1i(p.lighting, l.enabled);
  glUniform1i(p.specular, l.specular);
  glUniform1i(p.localViewer, l.localViewer);
  glUniform1i(p.normalize, l.normalize);
  glUniform3fv(p.base, 1, l.base);
  glUniform1f(p.alpha, l.alpha);
  glUniform1f(p.power, l.power);
  const GLsizei n = static_cast<GLsizei>(l.lightCount);
  glUniform1i(p.lightCount, n);
  if (n == 0) return;
  GLint type[MaxActiveLights];
  float position[MaxActiveLights][3], toLight[MaxActiveLights][3], axis[MaxActiveLights][3];
  float attenuation[MaxActiveLights][3], cone[MaxActiveLights][4];
  float ambient[MaxActiveLights][3], diffuse[MaxActiveLights][3], specular[MaxActiveLights][3];
  for (GLsizei k = 0; k < n; ++k) {
    const CameraLight& c = l.lights[k];
    type[k] = static_cast<GLint>(c.type);
    for (int i = 0; i < 3; ++i) {
      position[k][i] = c.position[i], toLight[k][i] = c.toLight[i], axis[k][i] = c.spotAxis[i];
      attenuation[k][i] = c.attenuation[i];
      ambient[k][i] = c.ambient[i], diffuse[k][i] = c.diffuse[i], specular[k][i] = c.specular[i];
    }
    cone[k][0] = c.rangeSquared, cone[k][1] = c.cosHalfTheta, cone[k][2] = c.cosHalfPhi, cone[k][3] = c.falloff;
  }
  glUniform1iv(p.lightType, n, type);
  glUniform3fv(p.lightPosition, n, &position[0][0]);
  glUniform3fv(p.lightToLight, n, &toLight[0][0]);
  glUniform3fv(p.lightAxis, n, &axis[0][0]);
  glUniform3fv(p.lightAttenuation, n, &attenuation[0][0]);
  glUniform4fv(p.lightCone, n, &cone[0][0]);
  glUniform3fv(p.lightAmbient, n, &ambient[0][0]);
  glUniform3fv(p.lightDiffuse, n, &diffuse[0][0]);
  glUniform3fv(p.lightSpecular, n, &specular[0][0]);
}

void SetHalRaster(const HalProgram& p, const RasterBlock& b, const int* channelBits) {
  glUniform1i(p.flat, b.flat);
  glUniform1i(p.addSpecular, b.specular);
  glUniform1i(p.colourSource, static_cast<GLint>(b.colourSource));
  glUniform1i(p.alphaSource, static_cast<GLint>(b.alphaSource));
  glUniform1i(p.textured, b.textured);
  if (channelBits)
    glUniform3i(p.channelBits, channelBits[0], channelBits[1], channelBits[2]);
  else
    glUniform3i(p.channelBits, 0, 0, 0);
  glUniform1i(p.dither, b.dither);
}
