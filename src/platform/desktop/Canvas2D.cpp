/*
 * Queues rectangles, sprites, triangle lists and text as coloured vertices between begin and end,
 * then draws them with one shader in as few draw calls as clip and sprite changes allow. Drawing
 * calls put vertices in verts_, and sourceFor picks the batch they belong to and the source number
 * they carry. Text goes through glyph, which rasterises a character on first use into a shared
 * atlas texture packed in rows. If the atlas fills in mid-frame, what is queued is drawn before
 * the atlas is replaced. init must succeed before anything is drawn, and the GL calls need a
 * current context.
 */
#include "platform/desktop/Canvas2D.h"
#include "platform/desktop/FontMetrics.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/Log.h"
#include "platform/Packs.h"

namespace eng::desk {
namespace {

// Each vertex names its source: 0 plain colour, 1 the glyph atlas, 2.. one of
// the batch's sprite units. A batch then spans many sprites and the text
// between them: a software rasteriser stores the fragment stage's whole state
// (tens of KB) again for every draw whose textures change.
const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSource;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out int vSource;
void main() {
  vUv = aUv;
  vColor = aColor;
  vSource = int(aSource + 0.5);
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";
// The if chain is needed because GLSL 3.30 only lets a sampler array be indexed with a constant
// expression. Source n reads uSprite[n - 2], so the array, the chain and kSpriteUnits must change
// together.
const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in int vSource;
out vec4 fragColor;
uniform sampler2D uAtlas;
uniform sampler2D uSprite[8];
void main() {
  vec4 t = vec4(1.0);
  if (vSource == 1) t = vec4(1.0, 1.0, 1.0, texture(uAtlas, vUv).r);
  else if (vSource == 2) t = texture(uSprite[0], vUv);
  else if (vSource == 3) t = texture(uSprite[1], vUv);
  else if (vSource == 4) t = texture(uSprite[2], vUv);
  else if (vSource == 5) t = texture(uSprite[3], vUv);
  else if (vSource == 6) t = texture(uSprite[4], vUv);
  else if (vSource == 7) t = texture(uSprite[5], vUv);
  else if (vSource == 8) t = texture(uSprite[6], vUv);
  else if (vSource == 9) t = texture(uSprite[7], vUv);
  fragColor = t * vColor;
}
)";

// Values of aSource. A sprite in slot i of its batch gets kFirstSprite + i, so slot 3 is source 5
// and is read from uSprite[3].
constexpr float kPlain = 0, kGlyphs = 1, kFirstSprite = 2;

// The caller owns the returned texture. There are no mipmaps, so the min filter must be set: GL's
// default expects them, and the texture would count as incomplete. Clamping keeps linear filtering
// from mixing in texels of the opposite edge.
GLuint makeTexture(int w, int h, const void* rgba, bool smooth) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

}  // namespace

// Decodes the UTF-8 character at s[i] and moves i past it; i must be below s.size(). Bad input
// gives U+FFFD and still advances i by at least one byte, so loops over a string end.
uint32_t nextCodePoint(std::string_view s, size_t& i) {
  auto b = [&](size_t k) { return uint32_t(static_cast<unsigned char>(s[k])); };
  uint32_t c = b(i);
  // The number of continuation bytes, from the lead byte's high bits; -1 marks a byte that cannot
  // start a character.
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra == 0) {
    ++i;
    return c;
  }
  if (extra < 0 || i + size_t(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 extra bytes. E4 B8 AD
  // gives 4, then 4 << 6 | 0x38 = 0x138, then 0x138 << 6 | 0x2D = 0x4E2D.
  uint32_t cp = c & (0x3Fu >> extra);
  for (int k = 1; k <= extra; ++k) {
    uint32_t cc = b(i + size_t(k));
    if ((cc & 0xC0) != 0x80) {
      // Stops on the offending byte, not after it, so it is decoded by itself next: E2 82 41 gives
      // U+FFFD, then 'A'.
      i += size_t(k);
      return 0xFFFD;
    }
    cp = cp << 6 | (cc & 0x3F);
  }
  i += size_t(extra) + 1;
  return cp;
}

// Returns false only when the shader program cannot be built. Missing fonts or a failed SDL_ttf
// are logged, and shapes and sprites still work.
bool Canvas2D::init() {
  program_ = compileProgram("ui", kUiVs, kUiFs);
  if (!program_) return false;
  locScreen_ = glGetUniformLocation(program_, "uScreen");
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uAtlas"), 0);
  GLint units[kSpriteUnits];
  // Unit 0 belongs to the atlas, so sprite slot i sits on texture unit i + 1. drawQueued binds by
  // the same rule.
  for (int i = 0; i < kSpriteUnits; ++i) units[i] = i + 1;
  glUniform1iv(glGetUniformLocation(program_, "uSprite"), kSpriteUnits, units);
  glUseProgram(0);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  // The offsets describe a Vertex of nine packed floats: position at 0, uv at 8, colour at 16,
  // source at 32. A change to Vertex has to be repeated here and in the vertex shader's locations.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(32));
  glBindVertexArray(0);
  makeAtlas(kAtlasFirst);

  if (!TTF_WasInit() && TTF_Init() != 0) {
    logError("UI", "text disabled: SDL_ttf could not start: ", TTF_GetError());
  } else {
    // The first candidate that exists wins for each face. Files are only located here; font opens
    // them when a size is first needed.
    for (size_t face = 0; face < kCjkBold; ++face)
      for (const char* f : kFontCandidates[face])
        if (f && std::filesystem::exists(f)) {
          fontFiles_[face] = f;
          break;
        }
    fontFiles_[kCjkBold] = fontFiles_[kCjk];  // the CJK font has no bold cut: SDL_ttf emboldens it
    cjkAwaited_ = fontFiles_[kCjk].empty();
    if (!hasFonts())
      logError("UI", "text disabled: no font found (install fonts-dejavu-core and fonts-wqy-microhei)");
#ifdef __EMSCRIPTEN__
    else if (fontFiles_[kCjk].empty())
      log("UI", "the CJK font comes in its package when a text first needs it");
#else
    else if (fontFiles_[kCjk].empty())
      logWarn("UI", "no CJK font found (install fonts-wqy-microhei); Chinese, Japanese and Korean text will be blank");
#endif
    else if (fontFiles_[kRegular].empty())
      logWarn("UI", "no Latin font found (install fonts-dejavu-core); the CJK font stands in");
  }
  return true;
}

// Fonts are closed before TTF_Quit, as SDL_ttf requires. Handles are zeroed and the caches
// emptied, so a second call finds nothing left to release.
void Canvas2D::shutdown() {
  for (size_t face = 0; face < kFaces; ++face) {
    if (fonts_[face]) TTF_CloseFont(fonts_[face]);
    fonts_[face] = nullptr;
    fontPx_[face] = 0;
    fontFailed_[face] = false;
  }
  lineMetrics_.clear();
  glyphs_.clear();
  for (auto& [k, t] : textures_)
    if (t.id) glDeleteTextures(1, &t.id);
  textures_.clear();
  if (atlas_) glDeleteTextures(1, &atlas_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
  atlas_ = vbo_ = vao_ = program_ = 0;
  if (TTF_WasInit()) TTF_Quit();
}

void Canvas2D::begin(int w, int h) {
  width_ = w;
  height_ = h;
  inFrame_ = true;
  // Runs once every 64 frames, before anything is queued. The batches are cleared just below, so
  // none can still name a texture deleted here.
  if (++frameNo_ % 64 == 0) dropIdleSprites();
  verts_.clear();
  batches_.clear();
  clip_ = {};
}

// Applies to what is queued from now on; batches already made keep their own clip. A rectangle
// whose width or height is not positive means no clipping.
void Canvas2D::setClip(PixelRect r) { clip_ = r; }

// Returns the source number for the next vertices and makes sure batches_.back() is the batch they
// belong to. Call it before pushing vertices, since a new batch starts at the current
// verts_.size(), and add their number to that batch's count afterwards.
float Canvas2D::sourceFor(GLuint sprite) {
  const bool sameClip = !batches_.empty() && batches_.back().clip.x == clip_.x && batches_.back().clip.y == clip_.y &&
                        batches_.back().clip.w == clip_.w && batches_.back().clip.h == clip_.h;
  if (!sameClip) batches_.push_back({clip_, verts_.size(), 0, {}, 0});
  if (sprite == 0) return kPlain;
  if (sprite == atlas_) return kGlyphs;
  Batch* b = &batches_.back();
  for (int i = 0; i < b->spriteCount; ++i)
    if (b->sprites[i] == sprite) return kFirstSprite + float(i);
  // The batch has no free sprite slot, so a new one starts with the same clip and this sprite
  // takes slot 0. Sprites already in the batch were matched above and never cause a split.
  if (b->spriteCount == kSpriteUnits) {
    batches_.push_back({clip_, verts_.size(), 0, {}, 0});
    b = &batches_.back();
  }
  b->sprites[b->spriteCount] = sprite;
  return kFirstSprite + float(b->spriteCount++);
}

// An empty file name means plain colour. With a named file that has no texture, nothing is drawn,
// rather than a plain shape in its place.
void Canvas2D::triangles(const std::vector<Corner>& tris, const std::string& file, Color c) {
  if (tris.size() < 3 || c.a <= 0) return;
  GLuint tex = file.empty() ? 0 : spriteTexture(file);
  if (!file.empty() && !tex) return;
  float src = sourceFor(tex);
  // Drops corners that do not complete a triangle: 7 corners give 7 / 3 * 3 = 6.
  size_t n = tris.size() / 3 * 3;
  for (size_t i = 0; i < n; ++i)
    verts_.push_back({tris[i].pos.x, tris[i].pos.y, tris[i].uv.x, tris[i].uv.y, c.r, c.g, c.b, c.a, src});
  batches_.back().count += n;
}

// uv holds an origin and a size as fractions of the texture, not a second corner. Empty rectangles
// and fully transparent colours return before sourceFor, so they open no batch.
void Canvas2D::quad(PixelRect r, PixelRect uv, Color c, GLuint tex) {
  if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
  float src = sourceFor(tex);
  float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
  float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.w, v1 = uv.y + uv.h;
  Vertex a{x0, y0, u0, v0, c.r, c.g, c.b, c.a, src}, b{x1, y0, u1, v0, c.r, c.g, c.b, c.a, src};
  Vertex d{x1, y1, u1, v1, c.r, c.g, c.b, c.a, src}, e{x0, y1, u0, v1, c.r, c.g, c.b, c.a, src};
  for (const Vertex& v : {a, b, d, a, d, e}) verts_.push_back(v);
  batches_.back().count += 6;
}

void Canvas2D::rect(PixelRect r, Color c) { quad(r, {0, 0, 1, 1}, c, 0); }

void Canvas2D::sprite(PixelRect r, const std::string& file, Color tint, PixelRect uv) {
  if (GLuint t = spriteTexture(file)) quad(r, uv, tint, t);
}

// Returns 0 when there is nothing to draw. A file that cannot be read is still stored, with id 0,
// so it is neither loaded nor logged again on each frame.
GLuint Canvas2D::spriteTexture(const std::string& file) {
  auto it = textures_.find(file);
  if (it == textures_.end()) {
    // A sprite whose package is still on its way (browser): nothing is kept, it is drawn once here.
    if (!packs::forFile(file).ready) return 0;
    Texture t;
    int n = 0;
    unsigned char* px = stbi_load(file.c_str(), &t.w, &t.h, &n, 4);
    if (!px) {
      logError("UI", "sprite '", file, "' could not be read: ", stbi_failure_reason());
    } else {
      t.id = makeTexture(t.w, t.h, px, true);
      stbi_image_free(px);
    }
    it = textures_.emplace(file, t).first;
  }
  // Each use renews the stamp that dropIdleSprites compares with the current frame.
  it->second.lastFrame = frameNo_;
  return it->second.id;
}

void Canvas2D::dropIdleSprites() {
  // Panels of the hall are not drawn in a city, and the other way round: their
  // textures (a software renderer keeps them in system memory) go after a while.
  for (auto it = textures_.begin(); it != textures_.end();) {
    const Texture& t = it->second;
    if (t.id && frameNo_ - t.lastFrame > kSpriteIdleFrames) {
      glDeleteTextures(1, &t.id);
      it = textures_.erase(it);
    } else {
      ++it;  // in use, or a file that could not be read (reported once)
    }
  }
}

// Returns the face set to px, or nullptr. The handle is shared by all sizes of a face, so use it
// before asking for the same face at another size. A failed open is remembered and not retried; a
// failed resize leaves fontPx_ alone, so the next call tries again.
TTF_Font* Canvas2D::font(size_t face, int px) {
  if (face >= kFaces || fontFiles_[face].empty() || fontFailed_[face]) return nullptr;
  TTF_Font*& f = fonts_[face];
  if (!f) {
    f = TTF_OpenFont(fontFiles_[face].c_str(), px);
    if (!f) {
      logError("UI", "font '", fontFiles_[face], "' could not be opened: ", TTF_GetError());
      fontFailed_[face] = true;
      return nullptr;
    }
    if (face == kCjkBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    fontPx_[face] = px;
  }
  // One open font per face, resized on demand: every size opened apart kept
  // its own copy of the face's tables (the CJK font's are large).
  if (fontPx_[face] != px) {
    if (TTF_SetFontSize(f, px) != 0) {
      logError("UI", "font '", fontFiles_[face], "' cannot be set to ", px, " px: ", TTF_GetError());
      return nullptr;
    }
    fontPx_[face] = px;
  }
  return f;
}

// Cached by size, so that measuring or drawing a string does not resize the shared base font just
// to read its metrics.
Canvas2D::LineMetrics Canvas2D::lineMetrics(int px) {
  if (auto it = lineMetrics_.find(px); it != lineMetrics_.end()) return it->second;
  LineMetrics m;
  if (TTF_Font* f = baseFont(px)) {
    m.ascent = float(TTF_FontAscent(f));
    m.lineSkip = float(TTF_FontLineSkip(f));
    m.valid = true;
  }
  lineMetrics_[px] = m;
  return m;
}

// Bold plays no part here, so bold and regular text of one size share the same baseline and line
// spacing.
TTF_Font* Canvas2D::baseFont(int px) {
  TTF_Font* f = font(kRegular, px);
  if (!f) f = font(kCjk, px);
  return f;
}

// Replaces the atlas with an empty one. glyphs_ has to be cleared with it, because the stored
// coordinates point into the old texture. Vertices already queued have the same problem, which
// atlasFull handles before calling this.
void Canvas2D::makeAtlas(int size) {
  if (atlas_) glDeleteTextures(1, &atlas_);
  // Glyphs are white with coverage in alpha: the atlas keeps only the coverage
  // (one byte a texel, in red) and the UI shader makes it white with that alpha
  // (WebGL2 has no texture swizzle). It starts at 1024 x 1024 (1 MB,
  // room for the Latin UI at every size it uses) and grows to 2048 x 2048 for
  // scripts with many characters. Zeroed in strips, not from one 4 MB buffer.
  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  // Rows are one byte per texel and tightly packed. With the default alignment of 4, GL would
  // expect padding after rows whose width is not a multiple of 4. It is set back afterwards for
  // other uploads.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  constexpr int kStrip = 64;  // rows
  std::vector<unsigned char> zero(size_t(size) * kStrip, 0);
  for (int y = 0; y < size; y += kStrip)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, size, std::min(kStrip, size - y), GL_RED, GL_UNSIGNED_BYTE, zero.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  atlasSize_ = size;
  glyphs_.clear();
  shelfX_ = shelfY_ = shelfH_ = 0;
}

// Doubles the atlas until it reaches kAtlasMax, and from then on empties it at the same size.
// Either way, glyphs are rasterised again as text asks for them.
void Canvas2D::atlasFull() {
  // Text already queued this frame points into the atlas as it is: draw it first.
  if (inFrame_) drawQueued();
  if (atlasSize_ < kAtlasMax) {
    makeAtlas(atlasSize_ * 2);
    log("UI", "glyph atlas full; grown to ", atlasSize_, " x ", atlasSize_);
  } else {
    makeAtlas(atlasSize_);
    ++atlasRestarts_;
    log("UI", "glyph atlas full; starting it again");
  }
}

// Finds or makes the atlas entry for one character at one size and weight. nullptr means it cannot
// be drawn now, and callers skip it. Making an entry may replace atlas_, so read atlas_ only after
// this call.
const Canvas2D::Glyph* Canvas2D::glyph(uint32_t cp, int px, bool bold) {
  // px takes the low 16 bits, bold bit 16 and the code point the bits above. Sizes must stay below
  // 65536; measure and text clamp them to 4..256.
  uint64_t key = uint64_t(cp) << 17 | uint64_t(bold) << 16 | uint64_t(px);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  size_t latin = bold ? kBold : kRegular, other = bold ? kRegular : kBold;
  size_t order[] = {latin, other, bold ? kCjkBold : kCjk};
  TTF_Font* f = nullptr;
  // Prefers a face that really has the character: the wanted Latin weight, then the other weight,
  // then the CJK face.
  for (size_t face : order) {
    TTF_Font* cand = font(face, px);
    if (cand && TTF_GlyphIsProvided32(cand, cp)) {
      f = cand;
      break;
    }
  }
  // A character no face has, while the CJK font may still come: nothing is
  // kept for it, so it is drawn once the font is here.
  if (!f && cjkAwaited_) {
    if (!cjkArrived()) return nullptr;
    if (!fontFiles_[kCjk].empty()) return glyph(cp, px, bold);  // once: no longer awaited
  }
  // No face has the character, so the first one that opens is used, and its font decides what
  // appears.
  for (size_t face : order)
    if (!f) f = font(face, px);
  if (!f) return nullptr;
  Glyph g{};
  int minx, maxx, miny, maxy, adv = 0;
  if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &adv) == 0) g.advance = float(adv);
  g.ascent = float(TTF_FontAscent(f));
  // Blanks need only their advance. Their width stays 0, which tells text to queue no quad.
  if (cp == ' ' || cp == '\t') {
    glyphs_[key] = g;
    return &glyphs_[key];
  }
  SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
  if (!s) {
    glyphs_[key] = g;
    return &glyphs_[key];
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!rgba) return nullptr;
  int w = rgba->w + 1, h = rgba->h + 1;  // one texel of gap against bleeding
  // Glyphs fill a shelf from left to right, and a new shelf starts below the tallest glyph of the
  // last. In a 1024 atlas with shelfX_ at 1010, a 19-texel glyph needs 20 with its gap; 1030 does
  // not fit, so it goes to x = 0 on the next shelf.
  if (shelfX_ + w > atlasSize_) {
    shelfX_ = 0;
    shelfY_ += shelfH_;
    shelfH_ = 0;
  }
  if (shelfY_ + h > atlasSize_ || w > atlasSize_) {
    SDL_FreeSurface(rgba);
    if (w > atlasSize_ && atlasSize_ >= kAtlasMax) return nullptr;  // wider than the atlas can ever be
    atlasFull();
    // Starts over, because atlasFull has reset the shelves and perhaps changed the atlas size.
    return glyph(cp, px, bold);
  }
  std::vector<unsigned char> coverage(size_t(rgba->w) * size_t(rgba->h));
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const unsigned char*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
    // The glyph was rendered in white, so only alpha carries its shape; it is the fourth byte of
    // each pixel. Rows are stepped by pitch, which may be larger than w * 4.
    for (int x = 0; x < rgba->w; ++x) coverage[size_t(y) * size_t(rgba->w) + size_t(x)] = row[size_t(x) * 4 + 3];
  }
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX_, shelfY_, rgba->w, rgba->h, GL_RED, GL_UNSIGNED_BYTE, coverage.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Coordinates are fractions of the current atlas size and leave out the gap texel: x = 256 in a
  // 1024 atlas is 0.25.
  float inv = 1.0f / float(atlasSize_);
  g.u0 = float(shelfX_) * inv;
  g.v0 = float(shelfY_) * inv;
  g.u1 = float(shelfX_ + rgba->w) * inv;
  g.v1 = float(shelfY_ + rgba->h) * inv;
  g.w = float(rgba->w);
  g.h = float(rgba->h);
  shelfX_ += w;
  shelfH_ = std::max(shelfH_, h);
  SDL_FreeSurface(rgba);
  glyphs_[key] = g;
  return &glyphs_[key];
}

// Asks for the CJK package and returns false until it is ready. After that the wait ends for good,
// even if no candidate file exists; glyph then falls back to the other faces.
bool Canvas2D::cjkArrived() {
  const packs::Status st = packs::want("cjk");
  if (!st.ready) return false;
  cjkAwaited_ = false;
  for (const char* f : kFontCandidates[kCjk])
    if (f && std::filesystem::exists(f)) {
      fontFiles_[kCjk] = fontFiles_[kCjkBold] = f;
      log("UI", "CJK font arrived: ", f);
      break;
    }
  return true;
}

// Gives the width of the widest line and the height of a single line, not of the whole text. It
// adds the same glyph advances as text does, so it also rasterises characters not seen before.
TextMetrics Canvas2D::measure(std::string_view s, float sizePx, bool bold) {
  TextMetrics m;
  if (!hasFonts()) return m;
  int px = std::clamp(int(std::lround(sizePx)), 4, 256);
  LineMetrics lm = lineMetrics(px);
  m.ascent = lm.ascent;
  m.lineHeight = lm.lineSkip;
  float line = 0;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = nextCodePoint(s, i);
    if (cp == '\n') {
      m.width = std::max(m.width, line);
      line = 0;
      continue;
    }
    if (const Glyph* g = glyph(cp, px, bold)) line += g->advance;
  }
  m.width = std::max(m.width, line);
  return m;
}

// Queues the text and returns the width of its widest line. '\n' goes back to the left edge, one
// line skip lower.
float Canvas2D::text(Vec2 topLeft, std::string_view s, float sizePx, Color c, bool bold) {
  if (!hasFonts()) return 0;
  int px = std::clamp(int(std::lround(sizePx)), 4, 256);
  LineMetrics lm = lineMetrics(px);
  if (!lm.valid) return 0;
  float lineSkip = lm.lineSkip;
  float baseAscent = lm.ascent;
  // Starts on whole pixels, so that glyph texels line up with screen pixels and linear filtering
  // does not blur them.
  float x = std::round(topLeft.x), y = std::round(topLeft.y), widest = 0;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = nextCodePoint(s, i);
    if (cp == '\n') {
      widest = std::max(widest, x - topLeft.x);
      x = std::round(topLeft.x);
      y += lineSkip;
      continue;
    }
    const Glyph* g = glyph(cp, px, bold);
    if (!g) continue;
    // Shifts each glyph by the difference in ascent, so characters from different fonts share one
    // baseline: with a base ascent of 15 and a glyph font ascent of 17, the quad starts 2 pixels
    // higher.
    if (g->w > 0) quad({x, y + baseAscent - g->ascent, g->w, g->h}, {g->u0, g->v0, g->u1 - g->u0, g->v1 - g->v0}, c, atlas_);
    x += g->advance;
  }
  return std::max(widest, x - topLeft.x);
}

void Canvas2D::end() {
  drawQueued();
  inFrame_ = false;
}

// Uploads all queued vertices once, draws the batches in the order they were queued and empties
// the queue. It can run more than once a frame, from atlasFull and then from end. Depth test and
// culling stay off afterwards, so later 3D drawing has to enable what it needs.
void Canvas2D::drawQueued() {
  if (verts_.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colours are not premultiplied. The separate alpha factors keep an opaque target opaque: alpha
  // 0.5 over 1 gives 0.5 + 1 * 0.5 = 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, width_, height_);
  glUseProgram(program_);
  glUniform2f(locScreen_, float(width_), float(height_));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts_.size() * sizeof(Vertex)), verts_.data(), GL_STREAM_DRAW);
  for (auto& b : batches_) {
    if (b.clip.w > 0 && b.clip.h > 0) {
      glEnable(GL_SCISSOR_TEST);
      // Scissor counts from the bottom left.
      glScissor(int(b.clip.x), int(float(height_) - b.clip.y - b.clip.h), int(b.clip.w), int(b.clip.h));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    for (int i = 0; i < b.spriteCount; ++i) {
      glActiveTexture(GLenum(GL_TEXTURE1 + i));
      glBindTexture(GL_TEXTURE_2D, b.sprites[i]);
    }
    if (b.count) glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
  }
  // Later code that binds a texture without choosing a unit then works on unit 0. A scissor left
  // on would also cut off later clears and draws.
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  verts_.clear();
  batches_.clear();
}

}  // namespace eng::desk
