// image_difference.cpp: the figures of image_difference.h, exact integer
// counts over all pixels.
#include "image_difference.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Compares two RGB images byte by byte and reduces the absolute channel differences to averages,
// percentiles or a viewable image. Each function works on the shorter of the two buffers and does
// not compare widths or heights, so the images must share a layout for the figures to mean
// anything.
int Distance(std::uint8_t a, std::uint8_t b) { return a > b ? a - b : b - a; }

// The smallest value that at least `share` of the histogram's pixels do not exceed.
int Percentile(const std::array<long, 256>& histogram, long total, double share) {
  // Adding 0.5 rounds to the nearest pixel count: a share of 0.999 of 10 pixels asks for all 10.
  const long wanted = static_cast<long>(share * static_cast<double>(total) + 0.5);
  long seen = 0;
  for (int value = 0; value < 256; ++value) {
    seen += histogram[value];
    if (seen >= wanted) return value;
  }
  return 255;
}

}  // namespace

double MeanDifference(const RgbImage& a, const RgbImage& b) {
  const std::size_t size = std::min(a.rgb.size(), b.rgb.size());
  if (size == 0) return 0;
  std::uint64_t sum = 0;
  // Rows of a few thousand channels summed in 32 bits: the compiler vectorizes the inner loop.
  constexpr std::size_t block = 4096;
  for (std::size_t start = 0; start < size; start += block) {
    const std::size_t end = std::min(size, start + block);
    // Cannot overflow: a full block adds at most 4096 * 255 = 1044480.
    std::uint32_t part = 0;
    for (std::size_t i = start; i < end; ++i) part += static_cast<std::uint32_t>(Distance(a.rgb[i], b.rgb[i]));
    sum += part;
  }
  return static_cast<double>(sum) / static_cast<double>(size);
}

DifferenceSummary SummariseDifference(const RgbImage& a, const RgbImage& b) {
  DifferenceSummary s;
  std::array<long, 256> histogram{};
  const std::size_t pixels = std::min(a.rgb.size(), b.rgb.size()) / 3;
  std::uint64_t sum = 0, litSum = 0;
  for (std::size_t p = 0; p < pixels; ++p) {
    const std::uint8_t* x = &a.rgb[p * 3];
    const std::uint8_t* y = &b.rgb[p * 3];
    const int d0 = Distance(x[0], y[0]), d1 = Distance(x[1], y[1]), d2 = Distance(x[2], y[2]);
    const int largest = std::max({d0, d1, d2});
    sum += static_cast<std::uint64_t>(d0 + d1 + d2);
    // Percentiles, max and over16 rate a pixel by its worst channel, while the means use all
    // three.
    ++histogram[largest];
    s.max = std::max(s.max, largest);
    if (largest > 16) ++s.over16;
    // Lit means not pure black in both images. Skipped pixels differ by zero, so litMean only
    // changes the divisor: 10 lit pixels of 100, each off by 30 per channel, give mean 3 and
    // litMean 30.
    if ((x[0] | x[1] | x[2] | y[0] | y[1] | y[2]) != 0) {
      ++s.litPixels;
      litSum += static_cast<std::uint64_t>(d0 + d1 + d2);
    }
  }
  // Leaves before the divisions by the pixel count.
  if (pixels == 0) return s;
  const long total = static_cast<long>(pixels);
  s.mean = static_cast<double>(sum) / (3.0 * static_cast<double>(pixels));
  s.litMean = s.litPixels ? static_cast<double>(litSum) / (3.0 * static_cast<double>(s.litPixels)) : 0.0;
  s.p50 = Percentile(histogram, total, 0.50);
  s.p90 = Percentile(histogram, total, 0.90);
  s.p99 = Percentile(histogram, total, 0.99);
  s.p999 = Percentile(histogram, total, 0.999);
  return s;
}

RgbImage DifferenceImage(const RgbImage& a, const RgbImage& b, int gain) {
  RgbImage out;
  out.width = a.width;
  out.height = a.height;
  out.rgb.resize(std::min(a.rgb.size(), b.rgb.size()));
  // The cap comes before the narrowing cast: a distance of 40 at gain 8 is 320, which would
  // otherwise wrap to 64.
  for (std::size_t i = 0; i < out.rgb.size(); ++i)
    out.rgb[i] = static_cast<std::uint8_t>(std::min(255, Distance(a.rgb[i], b.rgb[i]) * gain));
  return out;
}
