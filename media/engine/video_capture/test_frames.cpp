/*
 * Draws, reads back and compares test pictures whose content follows from their number alone.
 * drawTestFrame() lays the number as black and white blocks over a moving wave, and
 * readTestFrameNumber() recovers it from the averaged block brightness. A receiver can therefore
 * redraw the source of a picture it got and measure the loss with yPsnr(), without keeping the
 * original.
 */
#include "media/engine/video_capture/test_frames.h"

#include <cmath>
#include <vector>

namespace mediaengine {
namespace {

constexpr int kNumberBlock = 16;
constexpr int kNumberBits = 16;
constexpr uint8_t kBlockWhite = 235;
constexpr uint8_t kBlockBlack = 16;

}  // namespace

void drawTestFrame(uint32_t number, int width, int height, I420Frame& frame) {
  frame.allocate(width, height);
  uint8_t* y = frame.y();
  // Each number moves the pattern by 3 columns and 1.5 rows, so neighbouring pictures differ.
  const double shift = number * 3.0;
  // The pattern is a product of a row and a column wave: two short tables, one multiply a pixel.
  std::vector<double> columns(static_cast<size_t>(width)), rows(static_cast<size_t>(height));
  for (int column = 0; column < width; ++column) columns[column] = 50.0 * std::sin((column + shift) / 23.0);
  for (int row = 0; row < height; ++row) rows[row] = std::cos((row + shift * 0.5) / 17.0);
  // The product stays within 50 of 128, so luma lies between 78 and 178 and fits a byte.
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      y[row * width + column] = static_cast<uint8_t>(128.0 + columns[column] * rows[row]);
  if (width >= kNumberBlock * kNumberBits && height >= kNumberBlock)
    for (int bit = 0; bit < kNumberBits; ++bit) {
      // The lowest bit is leftmost: number 5 makes blocks 0 and 2 white. Just the low 16 bits are
      // drawn, so 65536 reads back as 0.
      const uint8_t shade = ((number >> bit) & 1) ? kBlockWhite : kBlockBlack;
      for (int row = 0; row < kNumberBlock; ++row)
        for (int column = 0; column < kNumberBlock; ++column)
          y[row * width + bit * kNumberBlock + column] = shade;
    }
  const int chroma = width / 2 * (height / 2);
  for (int i = 0; i < chroma; ++i) {
    frame.u()[i] = static_cast<uint8_t>(110 + (i / (width / 2) + number) % 40);
    frame.v()[i] = static_cast<uint8_t>(140 - (i % (width / 2)) % 30);
  }
}

int64_t readTestFrameNumber(const I420Frame& frame) {
  if (frame.width < kNumberBlock * kNumberBits || frame.height < kNumberBlock) return -1;
  int64_t number = 0;
  for (int bit = 0; bit < kNumberBits; ++bit) {
    int sum = 0;
    // Takes the inner 8x8 samples of the block, 64 in all, because compression blurs the edges
    // towards the neighbours.
    for (int row = 4; row < 12; ++row)
      for (int column = 4; column < 12; ++column)
        sum += frame.y()[row * frame.width + bit * kNumberBlock + column];
    if (sum / 64 > 128) number |= int64_t{1} << bit;
  }
  return number;
}

double yPsnr(const I420Frame& a, const I420Frame& b) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return 0.0;
  const size_t pixels = static_cast<size_t>(a.width) * a.height;
  double squared = 0.0;
  for (size_t i = 0; i < pixels; ++i) {
    const double d = static_cast<double>(a.y()[i]) - b.y()[i];
    squared += d * d;
  }
  // Identical planes would divide by zero below. An error of 5 in every sample gives 10 *
  // log10(65025 / 25), about 34.15 dB.
  if (squared == 0.0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(pixels) / squared);
}

}  // namespace mediaengine
