// renderer_probe.h: the pieces of the renderer choice (renderer_choice.h)
// that tests reach: the device-node check and the child-process probe.
#pragma once

#include <string>

// Set to "1" in the probe child's environment (RunGlProbeIfAsked).
inline constexpr char GlProbeVariable[] = "QUORVELLAN_GL_PROBE";

// True when `devRoot` (normally "/dev") holds a GPU device node:
// dri/renderD* (any DRM driver) or nvidia0 / nvidiactl (NVIDIA's own).
bool HasGpuDeviceNode(const char* devRoot);

// Starts `program` as the probe (QUORVELLAN_GL_PROBE=1 in its environment,
// its standard output read here, its standard error discarded) and waits at
// most `timeoutMs` for it. True with `renderer` set when the child named a
// renderer and exited with status 0; false for a program that cannot be
// started, that names none, fails, or takes too long (it is killed).
bool ProbeRenderer(const char* program, int timeoutMs, std::string& renderer);

// The decision of HardwareRendererChosen, made afresh with the device nodes
// under `devRoot` and the probe program `probe` (null: none).
bool ChooseHardwareRenderer(const char* devRoot, const char* probe);
