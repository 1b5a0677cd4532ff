// image_difference.h: how far one RGB image is from another of the same
// size: a mean for searching many candidates quickly, a summary of the
// differences (mean, largest, percentiles) for the best one, and a picture
// of where they are.
//
// Depends on: png_file.h (RgbImage).
#pragma once

#include <cstdint>

#include "png_file.h"

// Mean absolute channel difference, 0..255, over every channel of every
// pixel. The images must have the same size.
double MeanDifference(const RgbImage& a, const RgbImage& b);

struct DifferenceSummary {
  double mean = 0;       // as MeanDifference
  double litMean = 0;    // the same over the lit pixels alone (non-black in either image)
  long litPixels = 0;
  int max = 0;           // largest channel difference anywhere
  // Per pixel its largest channel difference; these are the values that
  // 50, 90, 99 and 99.9 per cent of all pixels do not exceed.
  int p50 = 0, p90 = 0, p99 = 0, p999 = 0;
  long over16 = 0;       // pixels with a channel more than 16 apart
};

DifferenceSummary SummariseDifference(const RgbImage& a, const RgbImage& b);

// |a - b| per channel times `gain`, capped at 255: black where they agree.
RgbImage DifferenceImage(const RgbImage& a, const RgbImage& b, int gain);
