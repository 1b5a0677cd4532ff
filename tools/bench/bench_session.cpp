// bench_session.cpp: the sessions of the RunFrame tables.
#include "bench_session.h"

#include <cstdio>
#include <string>

#include <d3d.h>

#include "device/render_framework.h"

HeadlessSaverConfig BenchSessionConfig(DWORD width, DWORD height, int balls, bool hardware) {
  HeadlessSaverConfig config;
  config.width = width;
  config.height = height;
  config.ballCount = balls;
  config.staticView = true;
  config.softwareOnly = !hardware;
  return config;
}

// The order of the checks matters: theFramework's fields are read only once Start has succeeded,
// and the device kind is checked last. A true return therefore means that both the size and the
// device kind match what was asked for, and the callers go on to use theFramework->device on that
// basis.
bool StartBenchSession(HeadlessSaver& saver, bool hardware) {
  const HeadlessSaverConfig& config = saver.Config();
  std::string error;
  if (!saver.Start(error)) {
    std::fprintf(stderr, "quorvellan-bench: %ux%u, %d balls: %s\n", static_cast<unsigned>(config.width),
                 static_cast<unsigned>(config.height), config.ballCount, error.c_str());
    return false;
  }
  if (theFramework->width != config.width || theFramework->height != config.height) {
    std::fprintf(stderr, "quorvellan-bench: the saver's device draws %ux%u on a %ux%u desktop\n",
                 static_cast<unsigned>(theFramework->width), static_cast<unsigned>(theFramework->height),
                 static_cast<unsigned>(config.width), static_cast<unsigned>(config.height));
    return false;
  }
  D3DDEVICEDESC7 caps{};
  // Only the HAL GUID counts as hardware. A failed GetCaps or any other GUID reads as software, so
  // a hardware run is refused unless the device positively identifies itself.
  const bool onHardware =
      SUCCEEDED(theFramework->device->GetCaps(&caps)) && IsEqualGUID(caps.deviceGUID, IID_IDirect3DHALDevice);
  if (onHardware != hardware) {
    std::fprintf(stderr, "quorvellan-bench: the saver's ladder ended on the %s device%s\n",
                 onHardware ? "hardware" : "software",
                 hardware ? "; set QUORVELLAN_SOFTWARE_GL=1 to count a software OpenGL renderer as hardware" : "");
    return false;
  }
  return true;
}
