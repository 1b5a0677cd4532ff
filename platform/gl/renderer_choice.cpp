// renderer_choice.cpp: the decision of renderer_choice.h, made once.
#include "gl/renderer_choice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gl/gl_context.h"
#include "gl/renderer_probe.h"

namespace {

// A driver that takes longer than this to make a context is not worth
// waiting for at every start of the saver.
constexpr int ProbeTimeoutMs = 3000;

const char* probeProgram = nullptr;

bool SoftwareAllowed() {
  const char* value = std::getenv("QUORVELLAN_SOFTWARE_GL");
  return value && std::strcmp(value, "1") == 0;
}

}  // namespace

bool ChooseHardwareRenderer(const char* devRoot, const char* probe) {
  if (SoftwareAllowed()) return ProcessGlContext() != nullptr;
  if (!HasGpuDeviceNode(devRoot)) return false;
  if (probe) {
    std::string renderer;
    if (!ProbeRenderer(probe, ProbeTimeoutMs, renderer) || IsSoftwareRendererName(renderer)) return false;
  }
  // The probe's answer is checked again on the context this process gets,
  // which without a probe is the only answer.
  GlContext* context = ProcessGlContext();
  return context && !IsSoftwareRendererName(GlContextRenderer(context));
}

bool HardwareRendererChosen() {
  static const bool chosen = ChooseHardwareRenderer("/dev", probeProgram);
  return chosen;
}

void SetGlProbeProgram(const char* path) { probeProgram = path; }

int RunGlProbeIfAsked() {
  const char* asked = std::getenv(GlProbeVariable);
  if (!asked || std::strcmp(asked, "1") != 0) return -1;
  GlContext* context = ProcessGlContext();
  if (!context) return 1;
  std::printf("%s\n", GlContextRenderer(context));
  return std::fflush(stdout) == 0 ? 0 : 1;
}
