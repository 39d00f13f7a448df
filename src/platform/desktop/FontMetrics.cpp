#include "platform/desktop/FontMetrics.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/UIText.h"

namespace eng {
namespace desk {
uint32_t nextCodePoint(std::string_view s, size_t& i);  // Canvas2D.cpp
}

namespace {

/// The canvas's measurements without its atlas: the same font files, the same
/// per-character choice of face (the requested weight, the other weight, CJK)
/// and the same pixel rounding, so headless layout breaks lines where the
/// window does.
class TtfFileMetrics final : public GlyphMetrics {
 public:
  ~TtfFileMetrics() override {
    for (TTF_Font* f : fonts_)
      if (f) TTF_CloseFont(f);
  }
  bool open() {
    if (!TTF_WasInit() && TTF_Init() != 0) return false;
    for (size_t face = 0; face < 3; ++face)
      for (const char* f : desk::kFontCandidates[face])
        if (f && std::filesystem::exists(f)) {
          files_[face] = f;
          break;
        }
    return !files_[0].empty() || !files_[2].empty();
  }
  float advance(std::string_view text, float sizePx, std::string_view, bool bold) override {
    const int px = pixels(sizePx);
    float w = 0, line = 0;
    for (size_t i = 0; i < text.size();) {
      uint32_t cp = desk::nextCodePoint(text, i);
      if (cp == '\n') {
        w = std::max(w, line);
        line = 0;
        continue;
      }
      line += glyphAdvance(cp, px, bold);
    }
    return std::max(w, line);
  }
  float lineHeight(float sizePx, std::string_view) override {
    TTF_Font* f = base(pixels(sizePx));
    return f ? float(TTF_FontLineSkip(f)) : sizePx * 1.2f;
  }
  float ascent(float sizePx, std::string_view) override {
    TTF_Font* f = base(pixels(sizePx));
    return f ? float(TTF_FontAscent(f)) : sizePx * 0.9f;
  }

 private:
  static int pixels(float sizePx) { return std::clamp(int(std::lround(sizePx)), 4, 256); }
  // One open font per face, resized on demand (as the canvas does: every size
  // opened apart keeps its own copy of the face's tables).
  TTF_Font* font(size_t face, int px) {
    const std::string& file = files_[face == 3 ? 2 : face];
    if (face > 3 || file.empty()) return nullptr;
    TTF_Font*& f = fonts_[face];
    if (!f) {
      f = TTF_OpenFont(file.c_str(), px);
      if (!f) return nullptr;
      if (face == 3) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
      px_[face] = px;
    }
    if (px_[face] != px) {
      if (TTF_SetFontSize(f, px) != 0) return nullptr;
      px_[face] = px;
    }
    return f;
  }
  TTF_Font* base(int px) {
    TTF_Font* f = font(0, px);
    return f ? f : font(2, px);
  }
  float glyphAdvance(uint32_t cp, int px, bool bold) {
    const uint64_t key = uint64_t(cp) << 17 | uint64_t(bold) << 16 | uint64_t(px);
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    const size_t order[] = {bold ? 1u : 0u, bold ? 0u : 1u, bold ? 3u : 2u};
    TTF_Font* f = nullptr;
    for (size_t face : order)
      if (TTF_Font* cand = font(face, px); cand && TTF_GlyphIsProvided32(cand, cp)) {
        f = cand;
        break;
      }
    for (size_t face : order)
      if (!f) f = font(face, px);
    int minx, maxx, miny, maxy, adv = 0;
    float a = f && TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) == 0 ? float(adv) : 0;
    advances_[key] = a;
    return a;
  }
  std::string files_[3];
  TTF_Font* fonts_[4] = {};  // regular, bold, CJK, CJK emboldened
  int px_[4] = {};
  std::unordered_map<uint64_t, float> advances_;
};

}  // namespace

bool useFontMetrics() {
  auto m = std::make_unique<TtfFileMetrics>();
  if (!m->open()) {
    logWarn("UI", "font metrics unavailable (SDL_ttf or fonts-dejavu-core / fonts-wqy-microhei missing); approximate metrics stay");
    return false;
  }
  setGlyphMetrics(std::move(m));
  return true;
}

}  // namespace eng
