// frame_camera.h: where the camera stands for the next frame. The arena's
// staticView flag chooses between a fixed view from high above the near side
// and a view from above the centre that turns to follow ball 0.
#pragma once

#include <windows.h>
#include <d3d.h>

#include "arena/arena.h"

struct Camera {
  D3DVECTOR eye;     // world coordinates
  D3DVECTOR target;  // the point looked at
  D3DVECTOR up;      // (0, 1, 0) for both views
};

// Reads staticView and, for the panning view, ball 0's position as it stands
// now (also when ballCount is 0: the stored position is used all the same).
Camera ChooseCamera(const Arena& arena);
