// gl_context.cpp: the process's OpenGL 3.3 core context, made through EGL
// and current with no surface. Where the installed host's windows are on an
// X display, EGL's X11 platform comes first, on an Xlib connection of our
// own (EGL's requests and errors never meet SDL's or the host's connection;
// the host is told to keep its errors quiet). Otherwise displays are tried
// in the order that needs least of the machine: Mesa's surfaceless platform,
// the first EGL device, then the default display. libepoxy loads libEGL and
// libGL only on the first EGL call here, so a process that never asks has
// neither mapped.
//
// [SECTION] Context     the search, made once
// [SECTION] Reset       a new context in place of one a reset left unusable
// [SECTION] Windows     one EGL window surface at a time, for PresentGlFramebuffer
//
// Not here: more than one context at a time, other threads, windows of other programs
// (the host offers only its own, HostDisplay::NativeWindow).
#include "gl/gl_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gl/renderer_choice.h"
#include "host/host_display.h"

#include <X11/Xlib.h>  // last: its macros (None, Bool, Status) must not reach our headers

struct GlContext {
  EGLDisplay display;
  EGLContext context;
  const char* renderer;  // GL_RENDERER, owned by the driver
  Display* x11;          // our connection under an X11 display; null on the others
  EGLConfig config;      // the context's config; EGL_NO_CONFIG_KHR: any window's will do
  // The window being shown on, one at a time (a saver has one).
  unsigned long window;     // its X id, 0 for none
  EGLSurface surface;       // on it, current while set
  unsigned long refused;    // the last window EGL could not draw on: not tried again
  unsigned long presents;   // swaps made, for tests
  bool swapWanted;          // GlSwapPresentsWanted
  bool reset;               // MarkGlContextReset: unusable until RenewGlContext
  unsigned long generation; // RenewGlContext's so far
};

namespace {

// The one context, and whether it was tried: made once, kept for the
// process's life (see gl_context.h for why); only its EGL context is
// replaced after a reset.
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

// EGL on the host's X display, through a connection of our own; the
// record keeps it for the context's life.
EGLDisplay X11Display(GlContext& out) {
  const char* name = theHost.display ? theHost.display->X11DisplayName() : nullptr;
  if (!name || !HasClientExtension("EGL_EXT_platform_base")) return EGL_NO_DISPLAY;
  const bool khr = HasClientExtension("EGL_KHR_platform_x11");
  if (!khr && !HasClientExtension("EGL_EXT_platform_x11")) return EGL_NO_DISPLAY;
  Display* connection = XOpenDisplay(name);
  if (!connection) return EGL_NO_DISPLAY;
  theHost.display->KeepX11ErrorsQuiet(connection);  // before EGL's first request on it
  const EGLDisplay display = InitialisedDisplay(
      eglGetPlatformDisplayEXT(khr ? EGL_PLATFORM_X11_KHR : EGL_PLATFORM_X11_EXT, connection, nullptr));
  // On failure the connection stays open, as in MakeContext.
  if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
  out.x11 = connection;
  return display;
}

EGLDisplay DeviceDisplay() {
  if (!HasClientExtension("EGL_EXT_platform_device") || !HasClientExtension("EGL_EXT_device_enumeration"))
    return EGL_NO_DISPLAY;
  EGLDeviceEXT device = nullptr;
  EGLint count = 0;
  if (!eglQueryDevicesEXT(1, &device, &count) || count < 1) return EGL_NO_DISPLAY;
  return InitialisedDisplay(eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, device, nullptr));
}

// A 3.3 core context with `config`, current with no surface; EGL_NO_CONTEXT
// (and none current) if not.
EGLContext NewContext(EGLDisplay display, EGLConfig config) {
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

// A 3.3 core context on `display`, current with no surface; EGL_NO_CONTEXT
// if not. `config` is what it was made with (EGL_NO_CONFIG_KHR: none, any
// surface's will do); on X11 without that, a config windows can have.
EGLContext CoreContext(EGLDisplay display, bool windows, EGLConfig& config) {
  if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context")) return EGL_NO_CONTEXT;
  if (!eglBindAPI(EGL_OPENGL_API)) return EGL_NO_CONTEXT;
  config = EGL_NO_CONFIG_KHR;
  if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context")) {
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, windows ? EGL_WINDOW_BIT : 0,
                             EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLint found = 0;
    if (!eglChooseConfig(display, wanted, &config, 1, &found) || found < 1) return EGL_NO_CONTEXT;
  }
  return NewContext(display, config);
}

bool MakeContext(GlContext& out) {
  EGLDisplay (*const displays[])(GlContext&) = {
      X11Display, [](GlContext&) { return SurfacelessDisplay(); }, [](GlContext&) { return DeviceDisplay(); },
      [](GlContext&) { return InitialisedDisplay(eglGetDisplay(EGL_DEFAULT_DISPLAY)); }};
  for (EGLDisplay (*display)(GlContext&) : displays) {
    const EGLDisplay d = display(out);
    if (d == EGL_NO_DISPLAY) continue;
    EGLConfig config = EGL_NO_CONFIG_KHR;
    const EGLContext c = CoreContext(d, out.x11 != nullptr, config);
    if (c == EGL_NO_CONTEXT) {
      eglTerminate(d);
      // The connection stays open: its number is in the host's quiet list,
      // where a new connection at the same address would wrongly be.
      out.x11 = nullptr;
      continue;
    }
    out.display = d;
    out.context = c;
    out.config = config;
    const GLubyte* renderer = glGetString(GL_RENDERER);
    out.renderer = renderer ? reinterpret_cast<const char*>(renderer) : "";
    const char* asked = std::getenv("QUORVELLAN_GL_SWAP");
    const bool forced = asked && std::strcmp(asked, "1") == 0, refused = asked && std::strcmp(asked, "0") == 0;
    out.swapWanted = out.x11 && !refused && (forced || !IsSoftwareRendererName(out.renderer));
    return true;
  }
  std::fprintf(stderr, "gl: no OpenGL 3.3 core context (EGL)\n");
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
  const EGLSurface s = context->surface ? context->surface : EGL_NO_SURFACE;
  return eglMakeCurrent(context->display, s, s, context->context) == EGL_TRUE;
}

const char* GlContextRenderer(const GlContext* context) { return context ? context->renderer : ""; }

// [SECTION] Windows
namespace {

void DropWindow(GlContext& c);

constexpr DWORD kMaxConfigs = 64;

// The config of a window surface on `window`: the context's when it has
// one, else one whose visual is the window's (EGL refuses another depth).
EGLConfig WindowConfig(const GlContext& c, unsigned long window) {
  if (c.config != EGL_NO_CONFIG_KHR) return c.config;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(c.x11, window, &attributes) || !attributes.visual) return EGL_NO_CONFIG_KHR;
  const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_NONE};
  EGLConfig configs[kMaxConfigs];
  EGLint found = 0;
  if (!eglChooseConfig(c.display, wanted, configs, EGLint(kMaxConfigs), &found)) return EGL_NO_CONFIG_KHR;
  for (EGLint i = 0; i < found; ++i) {
    EGLint visual = 0;
    if (eglGetConfigAttrib(c.display, configs[i], EGL_NATIVE_VISUAL_ID, &visual) &&
        VisualID(visual) == XVisualIDFromVisual(attributes.visual))
      return configs[i];
  }
  return EGL_NO_CONFIG_KHR;
}

// Back to no surface; the old window's surface is gone.
void DropWindow(GlContext& c) {
  if (!c.surface) return;
  eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.context);
  eglDestroySurface(c.display, c.surface);
  c.surface = EGL_NO_SURFACE;
  c.window = 0;
}

// `window`'s surface current, made when the window is new to us.
bool UseWindow(GlContext& c, unsigned long window) {
  if (c.window == window && c.surface != EGL_NO_SURFACE)
    return eglGetCurrentSurface(EGL_DRAW) == c.surface ||
           eglMakeCurrent(c.display, c.surface, c.surface, c.context) == EGL_TRUE;
  DropWindow(c);
  if (window == c.refused) return false;
  const EGLConfig config = WindowConfig(c, window);
  Window native = window;
  const EGLSurface surface = config == EGL_NO_CONFIG_KHR
                                 ? EGL_NO_SURFACE
                                 : eglCreatePlatformWindowSurfaceEXT(c.display, config, &native, nullptr);
  if (surface == EGL_NO_SURFACE) {
    c.refused = window;
    std::fprintf(stderr, "gl: cannot draw on window 0x%lx (EGL error 0x%x); frames go through memory\n", window,
                 unsigned(eglGetError()));
    return false;
  }
  if (!eglMakeCurrent(c.display, surface, surface, c.context)) {
    eglDestroySurface(c.display, surface);
    eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.context);
    c.refused = window;
    return false;
  }
  // A swap waits for the vertical blank where the display has one; the
  // host's pacing is the rest.
  eglSwapInterval(c.display, 1);
  c.window = window;
  c.surface = surface;
  return true;
}

// The largest rectangle of the frame's aspect inside the window, centred, as
// the host's scaled present places it (sdl_present.cpp); y counts down.
void Fit(EGLint windowWidth, EGLint windowHeight, unsigned width, unsigned height, GLint rect[4]) {
  const long long ww = windowWidth, wh = windowHeight;
  long long w = ww, h = wh;
  if (ww * height > wh * width) w = wh * width / height;
  else h = ww * height / width;
  rect[0] = GLint((ww - w) / 2), rect[1] = GLint((wh - h) / 2);
  rect[2] = rect[0] + GLint(w), rect[3] = rect[1] + GLint(h);
}

}  // namespace

bool PresentGlFramebuffer(GlContext* context, unsigned framebuffer, unsigned width, unsigned height,
                          unsigned long window) {
  if (!context || !context->x11 || !window || width == 0 || height == 0) return false;
  GlContext& c = *context;
  if (!UseWindow(c, window)) return false;
  EGLint windowWidth = 0, windowHeight = 0;
  if (!eglQuerySurface(c.display, c.surface, EGL_WIDTH, &windowWidth) ||
      !eglQuerySurface(c.display, c.surface, EGL_HEIGHT, &windowHeight) || windowWidth <= 0 || windowHeight <= 0) {
    DropWindow(c);
    return false;
  }
  GLint placed[4] = {0, 0, windowWidth, windowHeight};
  const bool scaled = EGLint(width) != windowWidth || EGLint(height) != windowHeight;
  if (scaled) Fit(windowWidth, windowHeight, width, height, placed);
  while (glGetError() != GL_NO_ERROR) {  // so that the check below is about the blit
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // A context first made current with no surface starts with no draw
  // buffer for the window's framebuffer (GL_NONE); its back buffer is wanted.
  glDrawBuffer(GL_BACK);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (scaled) {  // the bars
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The framebuffer's row 0 is the picture's top, the window's is its bottom.
  glBlitFramebuffer(0, 0, GLint(width), GLint(height), placed[0], windowHeight - placed[1], placed[2],
                    windowHeight - placed[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
  const bool blitted = glGetError() == GL_NO_ERROR;
  if (!blitted || !eglSwapBuffers(c.display, c.surface)) {
    // A window that went (or a driver that gave up) is not drawn on again.
    c.refused = window;
    DropWindow(c);
    return false;
  }
  ++c.presents;
  return true;
}

unsigned long GlFramebufferPresents(const GlContext* context) { return context ? context->presents : 0; }

bool GlSwapPresentsWanted(const GlContext* context) { return context && context->swapWanted; }

// [SECTION] Reset
void MarkGlContextReset(GlContext* context) {
  if (context) context->reset = true;
}

bool GlContextIsReset(const GlContext* context) { return context && context->reset; }

unsigned long GlContextGeneration(const GlContext* context) { return context ? context->generation : 0; }

bool RenewGlContext(GlContext* context) {
  if (!context) return false;
  GlContext& c = *context;
  if (!c.reset) return true;
  DropWindow(c);  // a surface made current with the old context is not trusted with the new
  c.refused = 0;  // a swap that failed may have failed for the reset: the window is tried again
  // The new one is made before the old goes, so the two are never the same handle.
  const EGLContext made = eglBindAPI(EGL_OPENGL_API) ? NewContext(c.display, c.config) : EGL_NO_CONTEXT;
  if (made == EGL_NO_CONTEXT) {
    std::fprintf(stderr, "gl: no new context after a reset (EGL error 0x%x)\n", unsigned(eglGetError()));
    eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.context);
    return false;
  }
  eglDestroyContext(c.display, c.context);
  c.context = made;
  const GLubyte* renderer = glGetString(GL_RENDERER);
  c.renderer = renderer ? reinterpret_cast<const char*>(renderer) : "";
  c.reset = false;
  ++c.generation;
  return true;
}
