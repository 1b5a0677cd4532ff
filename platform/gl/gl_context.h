// gl_context.h: the process's one OpenGL context, for the hardware Direct3D
// device. It has no window of its own (EGL, surfaceless): the device draws
// into framebuffer objects and hands DirectDraw the pixels.
//
// Once loaded, OpenGL's libraries and the threads its drivers start stay for
// the life of the process, so nothing here is called before the renderer
// choice (renderer_choice.h) has decided that OpenGL is wanted.
#pragma once

struct GlContext;

// The context, made on the first call: OpenGL 3.3 core, made current on the
// calling thread. Null when none can be made (no EGL, no driver, too old a
// version); later calls give the same answer without trying again.
GlContext* ProcessGlContext();

// Makes `context` current on the calling thread; false if it cannot be.
bool MakeGlContextCurrent(GlContext* context);

// GL_RENDERER of the context, as the driver names it ("llvmpipe (LLVM 15.0.6,
// 256 bits)", "AMD Radeon RX 6600 (...)").
const char* GlContextRenderer(const GlContext* context);
