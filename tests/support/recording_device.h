// recording_device.h: a device that remembers the light records it is given,
// in call order, for tests of what the arena tells the device.
#pragma once

#include <vector>

#include "null_device.h"

struct LightCall {
  DWORD index;
  D3DLIGHT7 light;
};

class RecordingDevice : public NullDevice {
 public:
  HRESULT STDMETHODCALLTYPE SetLight(DWORD index, LPD3DLIGHT7 light) override {
    lightCalls.push_back({index, *light});
    return S_OK;
  }

  std::vector<LightCall> lightCalls;
};
