// gl_context.cpp: the process's OpenGL 3.3 core context, made through EGL
// with no surface. Displays are tried in the order that needs least of the
// machine: Mesa's surfaceless platform, the first EGL device, then the
// default display. libepoxy loads libEGL and libGL only on the first EGL
// call here, so a process that never asks has neither mapped.
//
// Not here: contexts on windows (the device hands DirectDraw its pixels),
// more than one context, other threads.
#include "gl/gl_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>

struct GlContext {
  EGLDisplay display;
  EGLContext context;
  const char* renderer;  // GL_RENDERER, owned by the driver
};

namespace {

// The one context, and whether it was tried: made once, kept for the
// process's life (see gl_context.h for why).
struct GlContextRecord {
  bool tried;         // ProcessGlContext has run its search
  bool made;          // and `context` holds the result
  GlContext context;
};
GlContextRecord theGlContext = {};

bool HasClientExtension(const char* name) { return epoxy_has_egl_extension(EGL_NO_DISPLAY, name); }

EGLDisplay InitialisedDisplay(EGLDisplay display) {
  if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return EGL_NO_DISPLAY;
  return display;
}

EGLDisplay SurfacelessDisplay() {
  if (!HasClientExtension("EGL_MESA_platform_surfaceless") || !HasClientExtension("EGL_EXT_platform_base"))
    return EGL_NO_DISPLAY;
  return InitialisedDisplay(eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr));
}

EGLDisplay DeviceDisplay() {
  if (!HasClientExtension("EGL_EXT_platform_device") || !HasClientExtension("EGL_EXT_device_enumeration"))
    return EGL_NO_DISPLAY;
  EGLDeviceEXT device = nullptr;
  EGLint count = 0;
  if (!eglQueryDevicesEXT(1, &device, &count) || count < 1) return EGL_NO_DISPLAY;
  return InitialisedDisplay(eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, device, nullptr));
}

// A 3.3 core context on `display`, current with no surface; EGL_NO_CONTEXT if not.
EGLContext CoreContext(EGLDisplay display) {
  if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context")) return EGL_NO_CONTEXT;
  if (!eglBindAPI(EGL_OPENGL_API)) return EGL_NO_CONTEXT;
  EGLConfig config = EGL_NO_CONFIG_KHR;
  if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context")) {
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLint found = 0;
    if (!eglChooseConfig(display, wanted, &config, 1, &found) || found < 1) return EGL_NO_CONTEXT;
  }
  // Asked to hear of resets (a hung or removed card) where EGL can say so;
  // a driver that refuses is asked again without.
  const EGLint robust[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                           EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                           EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY, EGL_LOSE_CONTEXT_ON_RESET, EGL_NONE};
  const EGLint plain[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                          EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = EGL_NO_CONTEXT;
  if (epoxy_egl_version(display) >= 15) context = eglCreateContext(display, config, EGL_NO_CONTEXT, robust);
  if (context == EGL_NO_CONTEXT) context = eglCreateContext(display, config, EGL_NO_CONTEXT, plain);
  if (context == EGL_NO_CONTEXT) return EGL_NO_CONTEXT;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) || epoxy_gl_version() < 33) {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    return EGL_NO_CONTEXT;
  }
  return context;
}

bool MakeContext(GlContext& out) {
  EGLDisplay (*const displays[])() = {SurfacelessDisplay, DeviceDisplay,
                                       [] { return InitialisedDisplay(eglGetDisplay(EGL_DEFAULT_DISPLAY)); }};
  for (EGLDisplay (*display)() : displays) {
    const EGLDisplay d = display();
    if (d == EGL_NO_DISPLAY) continue;
    const EGLContext c = CoreContext(d);
    if (c == EGL_NO_CONTEXT) {
      eglTerminate(d);
      continue;
    }
    out.display = d;
    out.context = c;
    const GLubyte* renderer = glGetString(GL_RENDERER);
    out.renderer = renderer ? reinterpret_cast<const char*>(renderer) : "";
    return true;
  }
  std::fprintf(stderr, "gl: no OpenGL 3.3 core context (EGL, surfaceless)\n");
  return false;
}

}  // namespace

GlContext* ProcessGlContext() {
  if (!theGlContext.tried) {
    theGlContext.tried = true;
    theGlContext.made = MakeContext(theGlContext.context);
  }
  return theGlContext.made ? &theGlContext.context : nullptr;
}

bool MakeGlContextCurrent(GlContext* context) {
  if (!context) return false;
  if (eglGetCurrentContext() == context->context) return true;
  return eglMakeCurrent(context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, context->context) == EGL_TRUE;
}

const char* GlContextRenderer(const GlContext* context) { return context ? context->renderer : ""; }
