// hal_errors.cpp: hal_errors.h and hal_test_hooks.h.
#include "d3d/hal_errors.h"

#include <epoxy/gl.h>

#include "d3d/hal_test_hooks.h"

namespace {

// Failures made to happen by tests, each used once.
struct HalFaultRecord {
  bool allocationFails;  // the next HalGlResult is out of memory
  bool contextResets;    // the next HalContextWasReset is true
};
HalFaultRecord theHalFaults = {};

// Asked on every drawing call and every look at a target's memory, so
// answered once: the version string is parsed and, below 4.5, the whole
// extension list searched. Every context of the process has the same
// display, config and driver, so the answer holds for them all.
bool CanAskForResets() {
  static const bool can = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_KHR_robustness") ||
                          epoxy_has_gl_extension("GL_ARB_robustness");
  return can;
}

}  // namespace

void ClearHalGlErrors() {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {  // a lost context may answer forever
  }
}

HRESULT HalGlResult() {
  GLenum error = glGetError();
  if (theHalFaults.allocationFails) {
    theHalFaults.allocationFails = false;
    error = GL_OUT_OF_MEMORY;
  }
  if (error == GL_NO_ERROR) return D3D_OK;
  ClearHalGlErrors();
  return error == GL_OUT_OF_MEMORY ? DDERR_OUTOFVIDEOMEMORY : DDERR_GENERIC;
}

bool HalContextWasReset() {
  if (theHalFaults.contextResets) {
    theHalFaults.contextResets = false;
    return true;
  }
  return CanAskForResets() && glGetGraphicsResetStatus() != GL_NO_ERROR;
}

void FailNextHalAllocation() { theHalFaults.allocationFails = true; }

void ResetHalContextForTests() { theHalFaults.contextResets = true; }
