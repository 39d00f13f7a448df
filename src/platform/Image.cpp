/*
 * Loads and saves PixelImage through the stb libraries, as tightly packed rows of four bytes per
 * pixel.
 */
#include "platform/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

namespace eng {

bool readImage(const std::string& file, PixelImage& out, std::string* error) {
  int w = 0, h = 0, n = 0;
  // The 4 makes stb expand any source to RGBA; `n` receives the file's own channel count.
  unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
  if (!px) {
    if (error) *error = std::string("cannot read image '") + file + "': " + stbi_failure_reason();
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  return true;
}

bool writePng(const std::string& file, const PixelImage& img) {
  // A buffer may be longer than needed but not shorter: 2 x 3 pixels need 24 bytes.
  if (img.width <= 0 || img.height <= 0 || img.rgba.size() < size_t(img.width) * size_t(img.height) * 4) return false;
  return stbi_write_png(file.c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4) != 0;
}

}  // namespace eng
