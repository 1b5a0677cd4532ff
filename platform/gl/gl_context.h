// gl_context.h: the process's one OpenGL context, for the hardware Direct3D
// device. It has no window of its own: the device draws into framebuffer
// objects and hands DirectDraw the pixels, or, where the host's windows are
// on an X display, shows a framebuffer on one of them itself (a Flip).
//
// Once loaded, OpenGL's libraries and the threads its drivers start stay for
// the life of the process, so nothing here is called before the renderer
// choice (renderer_choice.h) has decided that OpenGL is wanted.
#pragma once

struct GlContext;

// The context, made on the first call (its EGL context replaced after a
// reset, below): OpenGL 3.3 core, made current on the calling thread with no
// surface. On EGL's X11 platform, over a connection of its own to the
// installed host's X display, when the host has one (then
// PresentGlFramebuffer works); surfaceless otherwise (the offscreen host of
// tests and tools, the renderer probe, which run before any host). Null when
// none can be made (no EGL, no driver, too old a version); later calls give
// the same answer without trying again.
GlContext* ProcessGlContext();

// Makes `context` current on the calling thread; false if it cannot be.
bool MakeGlContextCurrent(GlContext* context);

// After a reset (a hung or removed card, GL robustness) the context is of no
// more use. MarkGlContextReset notes that one was seen, and every device
// drawing with the context stops until RenewGlContext has replaced it: a new
// EGL context on the same display with the same config, made current; the
// old one destroyed after, and the window surface dropped (PresentGlFramebuffer
// makes it again). Every GL object of the old context is gone with it.
// RenewGlContext is true when nothing is marked, and false (the mark kept,
// the old context current) when no new context can be made.
void MarkGlContextReset(GlContext* context);
bool GlContextIsReset(const GlContext* context);
bool RenewGlContext(GlContext* context);
// Counts the renewals: GL object names made with another generation are not
// the current context's.
unsigned long GlContextGeneration(const GlContext* context);

// GL_RENDERER of the context, as the driver names it ("llvmpipe (LLVM 15.0.6,
// 256 bits)", "AMD Radeon RX 6600 (...)").
const char* GlContextRenderer(const GlContext* context);

// Whether a Flip is to be shown by PresentGlFramebuffer rather than read
// back and presented by the host: only on an X11 display, and by default
// only on a hardware renderer. On a software renderer (llvmpipe) every
// present is a copy by the processor anyway, and the swap's is dearer: its
// blit onto the window is a full-screen draw, and Mesa puts the window's
// pixels through the X connection, where the host uses shared memory
// (measured: about 10 ms of processor time more per 1920x1080 frame).
// QUORVELLAN_GL_SWAP=1 asks for the swap on any renderer (tests, benchmarks),
// =0 for the read-back on any. Decided when the context is made.
bool GlSwapPresentsWanted(const GlContext* context);

// Shows the colour of `framebuffer` (width x height, its row 0 the picture's
// top, as the device draws) on X window `window` of the host's display: 1:1
// when the sizes agree, else scaled (nearest) with its aspect kept and black
// bars; then swaps with a swap interval of 1. The context stays current.
// False when nothing was shown: no X11 display, a window EGL cannot draw on
// (it is not tried again), or a failed swap (the window is gone, say).
bool PresentGlFramebuffer(GlContext* context, unsigned framebuffer, unsigned width, unsigned height,
                          unsigned long window);

// Swaps PresentGlFramebuffer has made so far, for tests.
unsigned long GlFramebufferPresents(const GlContext* context);
