#pragma once
// Reading and writing RGBA images as PNG files (screenshots, tests, tools).
// PixelImage, not Image: eng::Image is the UI toolkit's widget, and two types
// of one name break the one-definition rule (the linker mixes their members).
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct PixelImage {
  int width = 0;                ///< [px]
  int height = 0;               ///< [px]
  std::vector<uint8_t> rgba;    ///< rows from the top, 4 bytes per pixel
  /// The pixel at (x, y) from the top left; x < width, y < height.
  const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

/// Reads a PNG (or any format stb_image knows) as RGBA; false with `error` set when it cannot.
bool readImage(const std::string& file, PixelImage& out, std::string* error = nullptr);
/// Writes RGBA rows from the top as PNG; false when the file cannot be written.
bool writePng(const std::string& file, const PixelImage& img);

}  // namespace eng
