// The comparison the reference images are judged by: which pixels count as differing, where the
// tolerance's edges lie, and what never matches.

#include "tests/reference_images/image_diff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace cr::testing {
namespace {

// Fills all three channels of every pixel with one value. The default of 100 leaves room on both
// sides, so adding or taking 17 does not wrap a byte.
RgbImage grey(int w, int h, uint8_t v = 100) {
  return {w, h, std::vector<uint8_t>(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, v)};
}

TEST(ImageDiff, APixelDiffersWhenAnyOneChannelIsOffByMoreThanTheThreshold) {
  struct Case {
    const char* what;
    int channel;
    int delta;
    bool differs;
  };
  // The threshold itself still passes: 16 is allowed and 17 is not. The negative deltas show that
  // the size of the difference counts, not its direction.
  const Case cases[] = {
      {"red at the threshold", 0, 16, false},     {"red one past it", 0, 17, true},
      {"green one past it", 1, 17, true},         {"blue one past it", 2, 17, true},
      {"blue darker, one past it", 2, -17, true}, {"blue darker, at it", 2, -16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RgbImage ref = grey(4, 3);
    RgbImage act = ref;
    // Changes one channel of pixel 5, an inner pixel, so an error in the index arithmetic shows
    // up.
    act.rgb[5 * 3 + static_cast<size_t>(c.channel)] = static_cast<uint8_t>(100 + c.delta);
    const ImageDiff d = compareImages(ref, act, 16);
    EXPECT_EQ(d.changed, 1u);
    EXPECT_EQ(d.differing, c.differs ? 1u : 0u);
    EXPECT_EQ(d.maxChannel, std::abs(c.delta));
    // 4 * 3 pixels have 36 channels and only one is off, so the mean is the delta divided by 36.
    EXPECT_DOUBLE_EQ(d.meanChannel, std::abs(c.delta) / 36.0);
  }
}

TEST(ImageDiff, AnImageMatchesUpToTheDifferingFractionAndNotOnePixelMore) {
  const RgbImage ref = grey(10, 10);  // 100 pixels: 2% is two of them
  const Tolerance tolerance{16, 0.02};
  RgbImage act = ref;
  // Pixel 0 is off by 155 in red and pixel 50 by 100 in green. That makes 2 of 100, exactly the
  // permitted fraction, which still matches.
  act.rgb[0] = 255;
  act.rgb[3 * 50 + 1] = 0;
  EXPECT_TRUE(compareImages(ref, act, 16).within(tolerance));
  // The last pixel becomes the third, and 0.03 exceeds 0.02.
  act.rgb[3 * 99 + 2] = 255;
  const ImageDiff d = compareImages(ref, act, 16);
  EXPECT_EQ(d.differing, 3u);
  EXPECT_FALSE(d.within(tolerance));
}

TEST(ImageDiff, ImagesOfAnotherShapeOrNoImageNeverMatch) {
  // Accepts every pixel being different, so only the size check can refuse these pairs.
  const Tolerance anything{255, 1.0};
  EXPECT_FALSE(compareImages(grey(4, 2), grey(2, 4), 0).within(anything)) << "same pixel count, other shape";
  EXPECT_FALSE(compareImages(RgbImage{}, grey(2, 2), 0).within(anything)) << "no reference";
  RgbImage cut = grey(2, 2);
  // Leaves 11 bytes where 2 * 2 * 3 = 12 are due. The width and height still agree, so the byte
  // count has to be checked before the pixels are read.
  cut.rgb.pop_back();
  EXPECT_FALSE(compareImages(cut, grey(2, 2), 0).within(anything)) << "a reference short of its size";
}

TEST(ImageDiff, AlphaIsNoPartOfTheImage) {
  const std::vector<uint8_t> opaque{10, 20, 30, 255, 40, 50, 60, 255};
  std::vector<uint8_t> clear = opaque;
  // Bytes 3 and 7 are the alpha values of the two pixels.
  clear[3] = clear[7] = 0;
  EXPECT_TRUE(
      compareImages(RgbImage::fromRgba(2, 1, opaque), RgbImage::fromRgba(2, 1, clear), 0).identical());
  EXPECT_EQ(RgbImage::fromRgba(2, 1, opaque).rgb, (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
}

TEST(ImageDiff, TheDifferencePictureShowsDifferingPixelsInRedAndSmallChangesInBlue) {
  const RgbImage ref = grey(3, 1, 120);
  RgbImage act = ref;
  act.rgb[0] = 200;  // pixel 0: beyond the threshold
  act.rgb[4] = 125;  // pixel 1: within it
  const RgbImage pic = diffImage(ref, act, 16);
  ASSERT_EQ(pic.rgb.size(), 9u);
  // Red is 200 - 120 = 80 on top of 128.
  EXPECT_EQ(pic.rgb[0], 208);  // 128 + the difference
  EXPECT_EQ(pic.rgb[1], 0);
  // Byte 5 is the blue of pixel 1, whose green is off by 5.
  EXPECT_EQ(pic.rgb[5], 200);
  EXPECT_EQ(pic.rgb[3], 0);
  // 120 averaged over the channels and divided by 4 is 30.
  EXPECT_EQ(pic.rgb[6], 30);  // unchanged: the reference, dimmed
}

}  // namespace
}  // namespace cr::testing
