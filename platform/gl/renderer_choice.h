// renderer_choice.h: whether this machine's OpenGL counts as 3D hardware,
// and so whether Direct3D offers its hardware device.
//
// A software OpenGL renderer (Mesa's llvmpipe, softpipe, swrast) is not 3D
// hardware: our own software device is faster on such a machine. The choice
// is made once per process and loads OpenGL only where it may be kept:
//  - QUORVELLAN_SOFTWARE_GL=1: any renderer counts; the context is made here.
//  - no GPU device node (/dev/dri/renderD*, /dev/nvidia*): no hardware, and
//    OpenGL is never loaded.
//  - otherwise, in a program that registered a probe (SetGlProbeProgram),
//    the renderer is named by a child process, so that a software renderer's
//    libraries and threads never enter this one; without a probe the
//    context is made here and its renderer named.
#pragma once

#include <string_view>

#include "host_backends.h"  // SetGlProbeProgram, RunGlProbeIfAsked

// True when the renderer's name is one of a software rasterizer's.
bool IsSoftwareRendererName(std::string_view renderer);

// True when the hardware device may be offered: the decision above, made on
// the first call. When true, ProcessGlContext() gives a context.
bool HardwareRendererChosen();
