#pragma once
// Text for the UI toolkit: rich-text parsing, glyph metrics and line layout.
//
// Rich text. Inline tags, nested by a stack, each closed by its own closing tag:
//   <color=#RGB> <color=#RGBA> <color=#RRGGBB> <color=#RRGGBBA> <color=#RRGGBBAA> ... </color>
//   <b> ... </b>   <i> ... </i>   <size=N> ... </size>   (N in the label's units, > 0)
// The seven-digit form is RRGGBB followed by one alpha digit (A x 17), so
// "#DBD1BBF" is (0xDB, 0xD1, 0xBB) fully opaque. A tag that does not parse, or a
// closing tag with no matching open tag, is shown as plain text; tags left open at
// the end simply end with the text.
//
// Metrics. Text is measured through GlyphMetrics. The desktop backend installs
// real font metrics; headless (and tests) use ApproxGlyphMetrics, a deterministic
// table so that layout is the same on every machine.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace eng {

/// One stretch of text with one style. `text` is UTF-8.
struct TextSpan {
  std::string text;
  Color color = Color::white();
  bool hasColor = false;  ///< false: the label's own colour applies
  bool bold = false;
  bool italic = false;
  float size = 0;         ///< 0: the label's size [label units]
};

/// Splits rich text into styled spans (plain text when `rich` is false).
/// Adjacent spans of equal style are merged; empty spans are dropped.
std::vector<TextSpan> parseRichText(std::string_view text, bool rich = true);
/// The text with every recognised tag removed.
std::string stripRichText(std::string_view text);
/// Parses "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBA" or "#RRGGBBAA"; false when malformed.
bool parseHexColor(std::string_view hex, Color& out);

/// Font measurements at a pixel size. Implementations must be deterministic.
class GlyphMetrics {
 public:
  virtual ~GlyphMetrics() = default;
  /// Advance width of UTF-8 `text` [px] at `sizePx` [px, > 0] in font `font` ("" = default).
  virtual float advance(std::string_view text, float sizePx, std::string_view font, bool bold) = 0;
  /// Distance between baselines of two lines [px].
  virtual float lineHeight(float sizePx, std::string_view font) = 0;
  /// Baseline below the top of a line [px].
  virtual float ascent(float sizePx, std::string_view font) = 0;
};

/// Fixed proportions: ASCII 0.55 em (space 0.3 em, narrow "il.,:;'|!" 0.3 em,
/// "mwMW@" 0.85 em), wide scripts (U+1100.. Hangul/CJK/kana, U+FF00 full-width) 1 em,
/// everything else 0.6 em; bold adds 5 %; line height 1.2 em, ascent 0.9 em.
class ApproxGlyphMetrics final : public GlyphMetrics {
 public:
  float advance(std::string_view text, float sizePx, std::string_view font, bool bold) override;
  float lineHeight(float sizePx, std::string_view /*font*/) override { return sizePx * 1.2f; }
  float ascent(float sizePx, std::string_view /*font*/) override { return sizePx * 0.9f; }
};

/// The metrics in use (ApproxGlyphMetrics until a backend installs its own).
GlyphMetrics& glyphMetrics();
/// Installs metrics (nullptr restores the approximate ones).
void setGlyphMetrics(std::unique_ptr<GlyphMetrics> m);
/// Installs the metrics of the fonts the desktop draws with, without a window
/// (headless layout checks); false (logged, metrics unchanged) when the fonts or
/// SDL_ttf are missing.
bool useFontMetrics();

/// Decodes one UTF-8 code point at `i` and advances `i` (invalid bytes read as U+FFFD).
char32_t decodeUtf8(std::string_view s, size_t& i);
/// True for code points after which a line may break without a space (CJK, kana, Hangul).
bool isWideCodePoint(char32_t c);

// --- layout -------------------------------------------------------------------

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};
/// "UpperLeft" ... "LowerRight"; false for another name.
bool parseTextAnchor(std::string_view name, TextAnchor& out);

/// One run of a laid-out line: text of one style at a position.
struct TextRun {
  std::string text;
  Color color;        ///< final colour (tag colour or label colour; alpha multiplied)
  float size = 0;     ///< [label units]
  bool bold = false, italic = false;
  float x = 0;        ///< left edge from the box's left [label units]
  float width = 0;    ///< [label units]
};
struct TextLine {
  std::vector<TextRun> runs;
  float width = 0;    ///< [label units]
  float top = 0;      ///< top of the line below the box's top, >= 0 [label units]
  float height = 0;   ///< line box height [label units]
  float ascent = 0;   ///< baseline below `top` [label units]
};
struct TextLayout {
  std::vector<TextLine> lines;
  float width = 0;    ///< widest line [label units]
  float height = 0;   ///< all lines [label units]
};

struct TextStyle {
  float size = 24;          ///< [label units, > 0]
  Color color = Color::white();
  std::string font;         ///< font hint ("" = default)
  bool bold = false;
  bool rich = true;
  bool wrap = true;         ///< break lines to fit `width`
  float lineSpacing = 1;    ///< multiple of the line height [> 0]
  TextAnchor alignment = TextAnchor::UpperLeft;
  /// A word wider than the whole box is broken between characters (false: it stays whole and overflows).
  bool breakWords = true;
};

/// Lays out `text` in a box `width` wide [label units] (ignored when !wrap);
/// `pixelsPerUnit` [> 0] is the screen scale, so metrics are taken at the size the
/// text is drawn. Lines break at "\n", at spaces, and between wide characters; a
/// word longer than the width is broken between characters. Run x positions
/// include the horizontal alignment within `width`.
TextLayout layoutText(std::string_view text, const TextStyle& style, float width, float pixelsPerUnit = 1);

/// Shrink to fit: lays `text` out so it fits a box of `width` x `height` [label
/// units], trying sizes from the style's down to `minShare` of it [0 < minShare <= 1]
/// (tag sizes shrink alike). A box with room for one line only shrinks before it
/// wraps; a taller box wraps first. Lines break at spaces and between wide
/// characters, never inside a word. When nothing fits, the layout at the smallest
/// size, which overflows. `scale` [0..1] receives the size share used.
TextLayout fitText(std::string_view text, const TextStyle& style, float width, float height, float minShare,
                   float pixelsPerUnit = 1, float* scale = nullptr);

}  // namespace eng
