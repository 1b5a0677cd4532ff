// The figures quorvellan-match reports: mean, lit mean, largest difference,
// percentiles of the per-pixel largest channel difference, the count of
// pixels more than 16 apart, and the difference picture.
#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

#include "image_difference.h"

namespace {

RgbImage Filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < image.rgb.size(); i += 3) image.rgb[i] = r, image.rgb[i + 1] = g, image.rgb[i + 2] = b;
  return image;
}

void SetPixel(RgbImage& image, int index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  image.rgb[index * 3 + 0] = r, image.rgb[index * 3 + 1] = g, image.rgb[index * 3 + 2] = b;
}

TEST(ImageDifference, IdenticalImagesDifferNowhere) {
  const RgbImage a = Filled(7, 5, 10, 200, 30);
  const DifferenceSummary s = SummariseDifference(a, a);
  EXPECT_EQ(MeanDifference(a, a), 0.0);
  EXPECT_EQ(s.mean, 0.0);
  EXPECT_EQ(s.max, 0);
  EXPECT_EQ(s.p999, 0);
  EXPECT_EQ(s.over16, 0);
  EXPECT_EQ(s.litPixels, 35);
}

// 1000 pixels: 985 equal, 5 with one channel 20 apart, 10 with one channel
// 100 apart and another 3 apart (the pixel counts its largest).
TEST(ImageDifference, PercentilesCountPixelsByTheirLargestChannel) {
  RgbImage a = Filled(40, 25, 0, 0, 0);
  RgbImage b = a;
  for (int i = 0; i < 5; ++i) SetPixel(b, i, 0, 20, 0);
  for (int i = 5; i < 15; ++i) SetPixel(a, i * 7, 100, 0, 3);
  const DifferenceSummary s = SummariseDifference(a, b);
  EXPECT_EQ(s.max, 100);
  EXPECT_EQ(s.p50, 0);
  EXPECT_EQ(s.p90, 0);
  EXPECT_EQ(s.p99, 20);    // 990 pixels are within 20
  EXPECT_EQ(s.p999, 100);  // 999 only within 100
  EXPECT_EQ(s.over16, 15);
  EXPECT_NEAR(s.mean, (5 * 20 + 10 * 103) / 3000.0, 1e-12);
  EXPECT_NEAR(MeanDifference(a, b), s.mean, 1e-12);
  // Only the 15 pixels lit in one of the images count for the lit mean.
  EXPECT_EQ(s.litPixels, 15);
  EXPECT_NEAR(s.litMean, (5 * 20 + 10 * 103) / 45.0, 1e-12);
}

TEST(ImageDifference, MeanIsSymmetricAndCoversLargeImages) {
  // Past the 4096-channel blocks of the sum, with the largest difference in every channel.
  const RgbImage black = Filled(300, 200, 0, 0, 0);
  const RgbImage white = Filled(300, 200, 255, 255, 255);
  EXPECT_EQ(MeanDifference(black, white), 255.0);
  EXPECT_EQ(MeanDifference(white, black), 255.0);
  EXPECT_EQ(SummariseDifference(white, black).p50, 255);
}

TEST(ImageDifference, PictureIsTheDifferenceTimesTheGainCapped) {
  RgbImage a = Filled(2, 1, 100, 100, 100);
  RgbImage b = Filled(2, 1, 100, 100, 100);
  SetPixel(b, 0, 99, 110, 200);
  const RgbImage d = DifferenceImage(a, b, 4);
  ASSERT_EQ(d.rgb.size(), 6u);
  EXPECT_EQ(d.rgb[0], 4);
  EXPECT_EQ(d.rgb[1], 40);
  EXPECT_EQ(d.rgb[2], 255);  // 100 x 4 capped
  EXPECT_EQ(d.rgb[3], 0);
}

}  // namespace
