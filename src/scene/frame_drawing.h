// frame_drawing.h: one frame of the arena on the device: clear, floor, balls
// near the square, the four paddles, and the camera for the next frame.
#pragma once

#include <windows.h>
#include <d3d.h>

HRESULT DrawFrame(IDirect3DDevice7* device);  // always S_OK
