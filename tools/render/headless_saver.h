// headless_saver.h: the saver's real frame path on the offscreen host, for
// tools. One session is an offscreen display of the given desktop size at 32
// bits, the offscreen window host, a full-screen WS_POPUP window of our own
// class, theOptions as the saver's defaults with the given balls, view and
// device choice, and CreateSaverDevice on that window; each Frame is one turn
// of the saver's loop (the queue emptied, then RunFrame). What RunFrame presented is read back
// from the offscreen screen.
//
// Depends on: the saver, device, scene and arena libraries (CreateSaverDevice,
// RunFrame, theFramework, ReleaseSceneSurfaces, FreeSceneMeshes), the platform
// library (window system, offscreen host).
// Not here: input, the shell's run modes, timers, the password hooks.
#pragma once

#include <string>

#include <windows.h>

#include "host/offscreen/offscreen_display.h"
#include "host/offscreen/offscreen_windows.h"

struct HeadlessSaverConfig {
  DWORD width = 640;       // desktop and window size
  DWORD height = 480;
  int ballCount = 50;      // 0..MaxBalls
  bool staticView = true;  // false: the camera follows ball 0
  // False: theOptions.useHardware 1, the saver's default, whose ladder on a
  // host without 3D hardware ends on the software device at 640 x 480 x 16
  // (the offscreen display scales that frame to the desktop). True:
  // useHardware 0, the software device alone, in the desktop's own mode.
  bool softwareOnly = false;
};

class HeadlessSaver {
 public:
  explicit HeadlessSaver(const HeadlessSaverConfig& config);
  ~HeadlessSaver();  // Stop
  HeadlessSaver(const HeadlessSaver&) = delete;
  HeadlessSaver& operator=(const HeadlessSaver&) = delete;

  // The window and the device. False with `error` set (one line, no newline)
  // when the class, the window or CreateSaverDevice failed.
  bool Start(std::string& error);
  // One turn of the saver's loop: pending messages dispatched, then RunFrame.
  HRESULT Frame();
  // The saver's shutdown order: scene surfaces, meshes, the framework, the
  // window and its class. Harmless when not started or already stopped.
  void Stop();

  const HeadlessSaverConfig& Config() const { return config_; }
  const OffscreenDisplay& Display() const { return display_; }
  HWND Window() const { return window_; }

 private:
  void DispatchPending();

  HeadlessSaverConfig config_;
  OffscreenDisplay display_;
  OffscreenWindows windows_;
  bool classRegistered_ = false;
  HWND window_ = nullptr;
  bool saverStarted_ = false;  // CreateSaverDevice was called
};
