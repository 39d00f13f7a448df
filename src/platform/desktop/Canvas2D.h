#pragma once
// The UI pass of the desktop renderer: batched textured quads in screen pixels
// (origin top left, y down), sprites from PNG files, and text from a glyph atlas
// that SDL2_ttf fills on demand. Latin, Greek and Cyrillic come from DejaVu Sans
// (regular and bold), CJK from WenQuanYi Micro Hei: each character uses the
// first font that has it. The choice is made per character, never per run, so
// text measured word by word and drawn line by line comes out the same width.
// Every glyph sits on the line's baseline whichever font it came from.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/desktop/Gl.h"

typedef struct _TTF_Font TTF_Font;

namespace eng::desk {

struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;  ///< [px] top-left corner and size
};

/// Glyph metrics of one font size, in pixels.
struct TextMetrics {
  float width = 0;      ///< advance of the whole run
  float ascent = 0;     ///< baseline below the top of the line
  float lineHeight = 0; ///< distance between two baselines
};

class Canvas2D {
 public:
  bool init();
  void shutdown();
  /// Starts a UI frame on the bound framebuffer of w x h [px].
  void begin(int w, int h);
  /// Draws what was queued since begin.
  void end();

  /// One corner of a free-form triangle: position [px] and texture coordinate (0..1, top left origin).
  struct Corner {
    Vec2 pos;
    Vec2 uv;
  };
  /// Triangles (three corners each) filled with a sprite file ("" = plain colour) times `tint`.
  void triangles(const std::vector<Corner>& tris, const std::string& file, Color tint);

  void rect(PixelRect r, Color c);
  /// A PNG sprite file; `uv` selects part of it (0..1, top left origin).
  /// A file that cannot be read draws nothing and is reported once.
  void sprite(PixelRect r, const std::string& file, Color tint, PixelRect uv = {0, 0, 1, 1});
  /// UTF-8 text whose line top is at `topLeft`; size is the font's em height [px, 4..256].
  /// Line breaks ("\n") start a new line. Returns the width of the widest line.
  float text(Vec2 topLeft, std::string_view utf8, float sizePx, Color c, bool bold = false);
  /// Width of the widest line and the line metrics, without drawing.
  TextMetrics measure(std::string_view utf8, float sizePx, bool bold = false);
  /// Clips later draws to r (screen pixels); an empty rect switches clipping off.
  void setClip(PixelRect r);

  /// Side of the glyph atlas [texels] and how often it was started again at its largest.
  int glyphAtlasSize() const { return atlasSize_; }
  int glyphAtlasRestarts() const { return atlasRestarts_; }

  /// Fonts could be opened (otherwise text draws nothing).
  bool hasFonts() const { return !fontFiles_[kRegular].empty() || !fontFiles_[kCjk].empty(); }

 private:
  struct Vertex {
    float x, y, u, v;
    float r, g, b, a;
    float source;  // 0 plain colour, 1 glyph atlas, 2 + i the batch's sprite i
  };
  static constexpr int kSpriteUnits = 8;  ///< sprite textures one draw can mix
  struct Batch {
    PixelRect clip;
    size_t first, count;
    GLuint sprites[kSpriteUnits];  // bound to texture units 1.. (the atlas is unit 0)
    int spriteCount;
  };
  struct Glyph {
    float u0, v0, u1, v1;  // atlas rectangle
    float w, h;            // [px] of the rendered cell
    float advance;         // [px]
    float ascent;          // [px] of the font it came from (lines align on the base font's baseline)
  };
  struct Texture {
    GLuint id = 0;
    int w = 0, h = 0;
    int64_t lastFrame = 0;  // the UI frame that last drew it
  };
  /// A sprite not drawn for this many UI frames (about 5 s at 55 fps) gives its
  /// texture back; drawn again, it is read from its file again.
  static constexpr int64_t kSpriteIdleFrames = 300;
  void dropIdleSprites();
  /// tex: a sprite texture, atlas_ for glyphs, 0 for plain colour.
  void quad(PixelRect r, PixelRect uv, Color c, GLuint tex);
  /// The vertex source of `tex` in the current batch (starting a new batch
  /// when the clip changes or the batch's sprite units are all taken).
  float sourceFor(GLuint tex);
  GLuint spriteTexture(const std::string& file);
  TTF_Font* font(size_t face, int px);
  /// The font whose metrics set a line's height and baseline.
  TTF_Font* baseFont(int px);
  struct LineMetrics;
  LineMetrics lineMetrics(int px);
  const Glyph* glyph(uint32_t cp, int px, bool bold);
  /// A new, empty atlas of size x size texels (the glyph cache starts again).
  void makeAtlas(int size);
  /// No room for the next glyph: grow the atlas, or start it again at its largest.
  void atlasFull();
  /// Draws what was queued so far and empties the queue.
  void drawQueued();

  GLuint program_ = 0, vao_ = 0, vbo_ = 0, atlas_ = 0;
  GLint locScreen_ = -1;
  int width_ = 0, height_ = 0;
  std::vector<Vertex> verts_;
  std::vector<Batch> batches_;
  PixelRect clip_;
  std::unordered_map<std::string, Texture> textures_;
  enum Face : size_t { kRegular, kBold, kCjk, kCjkBold, kFaces };  // kCjkBold: kCjk emboldened
  std::string fontFiles_[kFaces];
  /// No CJK font at start: the first character no face has asks for the CJK
  /// package (the browser fetches it then) until it is here or known absent.
  bool cjkAwaited_ = false;
  /// True once the CJK font file is in place (or will never be): stops asking.
  bool cjkArrived();
  TTF_Font* fonts_[kFaces] = {};
  int fontPx_[kFaces] = {};       // the size each open font is set to
  bool fontFailed_[kFaces] = {};  // could not be opened (reported once)
  struct LineMetrics {
    float ascent = 0, lineSkip = 0;  // [px] of the base font
    bool valid = false;
  };
  std::unordered_map<int, LineMetrics> lineMetrics_;  // by font size [px]
  std::unordered_map<uint64_t, Glyph> glyphs_;
  static constexpr int kAtlasFirst = 1024, kAtlasMax = 2048;  ///< [texels] glyph atlas side
  int atlasSize_ = 0;
  int atlasRestarts_ = 0;
  bool inFrame_ = false;  // between begin() and end()
  int64_t frameNo_ = 0;   // UI frames begun
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

/// Decodes one UTF-8 code point at `i` and advances it; malformed bytes read as U+FFFD.
uint32_t nextCodePoint(std::string_view s, size_t& i);

}  // namespace eng::desk
