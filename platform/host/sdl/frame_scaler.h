// frame_scaler.h: a frame of another size than the screen, scaled onto a
// window's pixels by nearest-neighbour sampling at pixel centres and
// converted to the window's format on the way (one picture, e.g. a 640x480x16
// mode shown on a 1920x1080 desktop with its aspect kept).
//
// Each source row that a destination row samples is converted once (by the
// shared converter, CopyPixels) into the destination's format, widened to the
// destination's width through a column map made once per geometry, and that
// finished row is copied to every destination row that samples the same
// source row. Large pictures are written with streaming stores, which do not
// first read the lines they overwrite.
//
// Depends on: common/pixel_formats.h. Not here: 1:1 copies (CopyPixels does
// them), filtering, the bars around the picture (the caller's, once).
#pragma once

#include <cstdint>
#include <vector>

#include "common/pixel_formats.h"

class FrameScaler {
 public:
  // Writes the pixels inside `clip` of the picture `source` makes when
  // scaled to fill `placed`: destination pixel (x, y) takes source pixel
  // ((2(x - placed.left) + 1) * sourceWidth / (2 * placedWidth), the same for
  // y). `placed` may reach past the destination (the window shows a part of
  // the picture); `clip` must lie inside both. False, having written
  // nothing, when the formats cannot be converted (CanConvert) or a
  // palettised source has no palette.
  bool Scale(const PixelView& source, const PixelView& destination, const RECT& placed, const RECT& clip);

 private:
  void MapColumns(DWORD sourceWidth, const RECT& placed, const RECT& clip);

  // The column map's geometry, so that a frame of the same size reuses it.
  DWORD mappedSourceWidth_ = 0;
  RECT mappedPlaced_{}, mappedClip_{};
  std::vector<std::uint32_t> columns_;  // for each column of the clip: its source column, less firstColumn_
  DWORD firstColumn_ = 0, columnSpan_ = 0;  // the source columns the clip samples
  std::vector<BYTE> converted_;  // one source row in the destination's format
  std::vector<BYTE> widened_;    // one finished destination row of the clip
};
