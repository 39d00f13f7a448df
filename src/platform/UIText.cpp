/*
 * Turns tagged UTF-8 text into lines of styled runs with positions, for drawing and measuring.
 * Tags are first resolved into spans, the spans are grouped into words, gaps and single wide
 * characters, and these units are then placed line by line and merged into runs. Shrink-to-fit
 * sits on top and repeats the whole layout at smaller scales until the result fits its box. Widths
 * and line heights come from one shared metrics object, so a layout made before that object is
 * replaced keeps its old measurements.
 */
#include "platform/UIText.h"

#include <algorithm>
#include <cstdlib>

namespace eng {

// --- colours and tags ---------------------------------------------------------

namespace {
// Returns -1 for a character that is not a hex digit, so parseHexColor can refuse it with a sign
// test.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Writes `out` only on success, so a caller's default colour survives a malformed string.
bool parseHexColor(std::string_view hex, Color& out) {
  if (hex.empty() || hex[0] != '#') return false;
  hex.remove_prefix(1);
  int d[8];
  // The length is checked before the loop because `d` has room for eight digits; five digits match
  // none of the forms.
  if (hex.size() < 3 || hex.size() > 8 || hex.size() == 5) return false;
  for (size_t i = 0; i < hex.size(); ++i)
    if ((d[i] = hexDigit(hex[i])) < 0) return false;
  // A single digit stands for itself doubled: F gives 15 * 17 = 255, or 1.0, and 8 gives 136 /
  // 255, the same as "88".
  auto nib = [&](int i) { return float(d[i] * 17) / 255.0f; };
  auto byte = [&](int i) { return float(d[i] * 16 + d[i + 1]) / 255.0f; };
  switch (hex.size()) {
    case 3: out = {nib(0), nib(1), nib(2), 1}; return true;
    case 4: out = {nib(0), nib(1), nib(2), nib(3)}; return true;
    case 6: out = {byte(0), byte(2), byte(4), 1}; return true;
    case 7: out = {byte(0), byte(2), byte(4), nib(6)}; return true;  // one alpha digit
    case 8: out = {byte(0), byte(2), byte(4), byte(6)}; return true;
  }
  return false;
}

namespace {
enum class TagKind { Color, Bold, Italic, Size };
// `color` and `size` carry a value only for an opening tag of that kind; a closing tag sets `kind`
// alone.
struct OpenTag {
  TagKind kind;
  Color color;
  float size = 0;
};

// Parses the inside of "<...>" into an opening tag or a closing kind.
bool parseTag(std::string_view in, bool& closing, OpenTag& tag) {
  closing = !in.empty() && in[0] == '/';
  if (closing) in.remove_prefix(1);
  // Matches name=value with at least one character after the '=', and drops one matching pair of
  // quotes: color="#FFF" yields #FFF, while a bare "color=" does not match.
  auto value = [&](std::string_view name, std::string_view& v) {
    if (in.size() <= name.size() + 1 || in.substr(0, name.size()) != name || in[name.size()] != '=') return false;
    v = in.substr(name.size() + 1);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return true;
  };
  // Closing names must match exactly, so "/color=#FFF" is refused and stays visible as text.
  if (closing) {
    if (in == "color") tag.kind = TagKind::Color;
    else if (in == "b") tag.kind = TagKind::Bold;
    else if (in == "i") tag.kind = TagKind::Italic;
    else if (in == "size") tag.kind = TagKind::Size;
    else return false;
    return true;
  }
  std::string_view v;
  if (in == "b") { tag.kind = TagKind::Bold; return true; }
  if (in == "i") { tag.kind = TagKind::Italic; return true; }
  if (value("color", v)) {
    tag.kind = TagKind::Color;
    // A bad colour makes the whole tag fail, and scanRich then leaves it in the text.
    return parseHexColor(v, tag.color);
  }
  if (value("size", v)) {
    // strtof needs a terminated string, which a string_view does not promise, hence the copy.
    std::string s(v);
    char* end = nullptr;
    float f = std::strtof(s.c_str(), &end);
    // Refuses an empty number, trailing characters as in "12px", and zero or negative sizes;
    // writing the test as !(f > 0) refuses NaN too.
    if (end == s.c_str() || *end != 0 || !(f > 0)) return false;
    tag.kind = TagKind::Size;
    tag.size = f;
    return true;
  }
  return false;
}

// Colours are compared only when both spans have one, since the field means nothing without
// `hasColor`.
bool sameStyle(const TextSpan& a, const TextSpan& b) {
  return a.hasColor == b.hasColor && (!a.hasColor || a.color == b.color) && a.bold == b.bold &&
         a.italic == b.italic && a.size == b.size;
}

// Hands `onText` the non-empty stretches between recognised tags, in text order, each with the
// style in force there. Neighbouring stretches can have equal styles; parseRichText does the
// merging.
template <class OnText>
void scanRich(std::string_view text, bool rich, OnText&& onText) {
  std::vector<OpenTag> stack;
  TextSpan style;
  // The style is rebuilt from the whole stack, so the innermost tag of a kind wins and closing it
  // brings back the outer value: in <size=10><size=20>a</size>b</size> the "b" has size 10.
  auto restyle = [&] {
    style = TextSpan{};
    for (auto& t : stack) switch (t.kind) {
        case TagKind::Color: style.color = t.color; style.hasColor = true; break;
        case TagKind::Bold: style.bold = true; break;
        case TagKind::Italic: style.italic = true; break;
        case TagKind::Size: style.size = t.size; break;
      }
  };
  size_t i = 0, plainStart = 0;
  auto flush = [&](size_t end) {
    if (end > plainStart) onText(text.substr(plainStart, end - plainStart), style);
  };
  // With `rich` false the loop is skipped and the final flush delivers the text in one piece.
  while (rich && i < text.size()) {
    if (text[i] != '<') { ++i; continue; }
    size_t close = text.find('>', i + 1);
    // With no '>' ahead, no later tag can be complete either, so the rest is plain text.
    if (close == std::string_view::npos) break;
    bool closing = false;
    OpenTag tag{};
    // Only the '<' is stepped over, not everything up to '>', so a real tag after a stray '<' is
    // still found: in "a < <b>x" the bold tag works.
    if (!parseTag(text.substr(i + 1, close - i - 1), closing, tag)) { ++i; continue; }
    if (closing) {
      // The nearest open tag of this kind closes; none open means the text is literal.
      auto it = stack.rbegin();
      while (it != stack.rend() && it->kind != tag.kind) ++it;
      if (it == stack.rend()) { ++i; continue; }
      // Text before the tag must go out before the stack changes, while `style` still describes
      // it.
      flush(i);
      // A reverse iterator's base() points one past its element, so next(it).base() addresses the
      // tag itself. Only that tag goes: after <b><i></b> the italic stays open.
      stack.erase(std::next(it).base());
    } else {
      flush(i);
      stack.push_back(tag);
    }
    restyle();
    i = close + 1;
    plainStart = i;
  }
  flush(text.size());
}
}  // namespace

std::vector<TextSpan> parseRichText(std::string_view text, bool rich) {
  std::vector<TextSpan> out;
  scanRich(text, rich, [&](std::string_view piece, const TextSpan& style) {
    // Tags around nothing would otherwise split a span: "a<b></b>b" comes out as the single span
    // "ab".
    if (!out.empty() && sameStyle(out.back(), style)) {
      out.back().text.append(piece);
      return;
    }
    TextSpan s = style;
    s.text.assign(piece);
    out.push_back(std::move(s));
  });
  return out;
}

std::string stripRichText(std::string_view text) {
  std::string out;
  scanRich(text, true, [&](std::string_view piece, const TextSpan&) { out.append(piece); });
  return out;
}

// --- metrics --------------------------------------------------------------------

char32_t decodeUtf8(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The top bits of the lead byte give the number of bytes that follow: 110 means one, 1110 two,
  // 11110 three. A stray continuation byte gets -1.
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  // Expects i < s.size(). A sequence cut off by the end of the string consumes one byte per
  // U+FFFD, so `i` still advances and callers' loops end.
  if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
    ++i;
    return extra == 0 ? c : 0xFFFD;
  }
  // The mask keeps the payload bits of the lead byte: five for a two-byte sequence, four for three
  // bytes, three for four.
  char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
    // Skips just the lead byte, so a valid character right after a broken sequence is still
    // decoded.
    if ((cc >> 6) != 2) { ++i; return 0xFFFD; }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += size_t(extra) + 1;
  return cp;
}

// Used both for the 1 em width in ApproxGlyphMetrics and for break points in splitUnits, so a
// change to these ranges moves both.
bool isWideCodePoint(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Adds up em shares per code point and scales at the end: "il" at 20 px is (0.3 + 0.3) * 20 = 12
// px, or 12.6 px in bold.
float ApproxGlyphMetrics::advance(std::string_view text, float sizePx, std::string_view, bool bold) {
  float em = 0;
  for (size_t i = 0; i < text.size();) {
    char32_t c = decodeUtf8(text, i);
    if (c == ' ') em += 0.3f;
    else if (c < 0x80 && std::string_view("il.,:;'|!").find(char(c)) != std::string_view::npos) em += 0.3f;
    else if (c < 0x80 && std::string_view("mwMW@").find(char(c)) != std::string_view::npos) em += 0.85f;
    else if (c < 0x80) em += 0.55f;
    else if (isWideCodePoint(c)) em += 1.0f;
    else em += 0.6f;
  }
  return em * sizePx * (bold ? 1.05f : 1.0f);
}

namespace {
// A function-local static is built on first use, so measuring works even while other files'
// statics are being initialised.
std::unique_ptr<GlyphMetrics>& metricsSlot() {
  static std::unique_ptr<GlyphMetrics> m = std::make_unique<ApproxGlyphMetrics>();
  return m;
}
}  // namespace

// The reference dies with the next setGlyphMetrics call, which destroys the old object, so do not
// keep it.
GlyphMetrics& glyphMetrics() { return *metricsSlot(); }
void setGlyphMetrics(std::unique_ptr<GlyphMetrics> m) {
  metricsSlot() = m ? std::move(m) : std::make_unique<ApproxGlyphMetrics>();
}

bool parseTextAnchor(std::string_view name, TextAnchor& out) {
  // The order must match TextAnchor, because the index is cast straight to the enum.
  static const char* names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
  for (int i = 0; i < 9; ++i)
    if (name == names[i]) {
      out = TextAnchor(i);
      return true;
    }
  return false;
}

// --- layout -------------------------------------------------------------------

namespace {
// A piece of one span on one line.
struct Piece {
  // Index into the span list, from which the size, colour and weight are looked up later.
  int span;
  std::string text;
  float width;  // [label units]
  bool space;
};
// A unit the line breaker does not split unless it is wider than a whole line.
struct Unit {
  // A word whose style changes midway has several pieces, yet it still moves between lines as one
  // unit.
  std::vector<Piece> pieces;
  float width = 0;
  bool space = false, newline = false;
};

// Holds references to the style and the spans, so both must outlive it.
struct Measurer {
  const TextStyle& st;
  const std::vector<TextSpan>& spans;
  float ppu;
  float sizeOf(int span) const { return spans[size_t(span)].size > 0 ? spans[size_t(span)].size : st.size; }
  float width(int span, std::string_view s) const {
    const TextSpan& sp = spans[size_t(span)];
    // Measures at the pixel size on screen and converts back to label units, since real font
    // metrics need not scale evenly with size.
    return glyphMetrics().advance(s, sizeOf(span) * ppu, st.font, st.bold || sp.bold) / ppu;
  }
};

// Runs of spaces and tabs form one unit, other narrow characters form words, and a newline or wide
// character stands alone. `open` carries over from span to span, so a tag inside a word does not
// create a break point.
std::vector<Unit> splitUnits(const std::vector<TextSpan>& spans, const Measurer& m) {
  std::vector<Unit> units;
  enum { None, Word, Space } open = None;  // what the last unit can still take
  for (int si = 0; si < int(spans.size()); ++si) {
    std::string_view t = spans[size_t(si)].text;
    size_t i = 0;
    while (i < t.size()) {
      size_t start = i;
      char32_t c = decodeUtf8(t, i);
      std::string_view cp = t.substr(start, i - start);
      auto append = [&](bool space) {
        Unit& u = units.back();
        if (u.pieces.empty() || u.pieces.back().span != si) u.pieces.push_back({si, "", 0, space});
        u.pieces.back().text.append(cp);
      };
      if (c == '\n') {
        units.push_back(Unit{});
        units.back().newline = true;
        open = None;
      } else if (c == ' ' || c == '\t') {
        if (open != Space) { units.push_back(Unit{}); units.back().space = true; }
        append(true);
        open = Space;
      } else if (isWideCodePoint(c)) {
        units.push_back(Unit{});
        append(false);
        // Closing the unit lets a line break on either side of a wide character.
        open = None;
      } else {
        if (open != Word) units.push_back(Unit{});
        append(false);
        open = Word;
      }
    }
  }
  // Measured once the units are complete, so the metrics see each piece as a whole string instead
  // of letter by letter.
  for (auto& u : units) {
    u.width = 0;
    for (auto& p : u.pieces) u.width += (p.width = m.width(p.span, p.text));
  }
  return units;
}

// Breaks a too-long word into single-character units.
std::vector<Unit> splitChars(const Unit& u, const Measurer& m) {
  std::vector<Unit> out;
  for (auto& p : u.pieces)
    for (size_t i = 0; i < p.text.size();) {
      size_t s = i;
      decodeUtf8(p.text, i);
      Unit c;
      c.pieces.push_back({p.span, p.text.substr(s, i - s), 0, false});
      // Each character is measured alone, so with real fonts the widths need not add up to that of
      // the whole word.
      c.width = c.pieces[0].width = m.width(p.span, c.pieces[0].text);
      out.push_back(std::move(c));
    }
  return out;
}
}  // namespace

TextLayout layoutText(std::string_view text, const TextStyle& st, float width, float ppu) {
  TextLayout out;
  // Guards the divisions by `ppu`; the negated test catches NaN as well.
  if (!(ppu > 0)) ppu = 1;
  std::vector<TextSpan> spans = parseRichText(text, st.rich);
  Measurer m{st, spans, ppu};
  std::vector<Unit> units = splitUnits(spans, m);
  bool wrap = st.wrap && width > 0;

  // Starting with one line means empty text still yields a line, with the height of the label's
  // own size.
  std::vector<std::vector<Piece>> lines(1);
  std::vector<float> widths(1, 0.0f);
  bool softStart = false;  // the current line began at a wrap: drop its leading spaces
  auto newLine = [&](bool soft) {
    auto& l = lines.back();
    // Trailing spaces leave the line together with their widths, so `widths` keeps matching the
    // pieces.
    while (!l.empty() && l.back().space) { widths.back() -= l.back().width; l.pop_back(); }
    lines.emplace_back();
    widths.push_back(0);
    softStart = soft;
  };
  auto place = [&](const Unit& u) {
    for (auto& p : u.pieces) lines.back().push_back(p);
    widths.back() += u.width;
  };
  // A line holding only spaces does not count as filled; otherwise an overlong word after an
  // indent would leave a blank line behind.
  auto hasInk = [&] {
    for (auto& p : lines.back()) if (!p.space) return true;
    return false;
  };
  for (const Unit& u : units) {
    if (u.newline) { newLine(false); continue; }
    if (u.space) {
      if (softStart && lines.back().empty()) continue;
      place(u);
      continue;
    }
    // With a width of 100, a line at 60, a space of 6 and a word of 40 reach 106, so the word
    // wraps and newLine trims the line back to 60. The small tolerance absorbs float rounding.
    if (wrap && hasInk() && widths.back() + u.width > width + 1e-4f) newLine(true);
    if (wrap && st.breakWords && u.width > width + 1e-4f) {
      for (const Unit& c : splitChars(u, m)) {
        // A fresh line has no ink, so it takes at least one character even when the box is
        // narrower than that.
        if (hasInk() && widths.back() + c.width > width + 1e-4f) newLine(true);
        place(c);
      }
      continue;
    }
    place(u);
  }
  {  // trim the last line too
    // Without this, unseen trailing spaces would shift centred and right-aligned text.
    auto& l = lines.back();
    while (!l.empty() && l.back().space) { widths.back() -= l.back().width; l.pop_back(); }
  }

  // The anchors come in rows of three, so the remainder is the column: LowerCenter is 7, and 7 % 3
  // = 1 means centred. The vertical part is not applied here.
  int h = int(st.alignment) % 3;
  float y = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    TextLine line;
    // The largest size on a line sets its height; an empty line falls back to the label's size so
    // that blank lines keep their space.
    float size = lines[li].empty() ? st.size : 0;
    for (auto& p : lines[li]) size = std::max(size, m.sizeOf(p.span));
    line.height = glyphMetrics().lineHeight(size * ppu, st.font) / ppu * st.lineSpacing;
    line.ascent = glyphMetrics().ascent(size * ppu, st.font) / ppu;
    line.top = y;
    line.width = widths[li];
    // A line wider than the box gets a negative x unless left-aligned: 120 centred in 100 starts
    // at -10.
    float x = wrap || width > 0 ? (width - line.width) * (h == 0 ? 0.0f : h == 1 ? 0.5f : 1.0f) : 0;
    for (auto& p : lines[li]) {
      const TextSpan& sp = spans[size_t(p.span)];
      TextRun* last = line.runs.empty() ? nullptr : &line.runs.back();
      // A tag replaces the label's colour but is still multiplied by its alpha, so fading the
      // label fades tagged text too.
      Color c = sp.hasColor ? Color(sp.color.r, sp.color.g, sp.color.b, sp.color.a * st.color.a) : st.color;
      if (last && last->color == c && last->size == m.sizeOf(p.span) && last->bold == (st.bold || sp.bold) &&
          last->italic == sp.italic) {
        last->text += p.text;
        last->width += p.width;
      } else {
        line.runs.push_back({p.text, c, m.sizeOf(p.span), st.bold || sp.bold, sp.italic, x, p.width});
      }
      x += p.width;
    }
    out.width = std::max(out.width, line.width);
    y += line.height;
    out.lines.push_back(std::move(line));
  }
  out.height = y;
  return out;
}

namespace {
/// The layout with every length multiplied by `k` (a layout made at 1/k of the box at k times the pixel scale).
TextLayout scaled(TextLayout lay, float k) {
  for (TextLine& line : lay.lines) {
    for (TextRun& r : line.runs) {
      r.x *= k;
      r.width *= k;
      r.size *= k;
    }
    line.width *= k;
    line.top *= k;
    line.height *= k;
    line.ascent *= k;
  }
  lay.width *= k;
  lay.height *= k;
  return lay;
}
/// Size steps between the full size and the smallest share.
constexpr int kFitSteps = 8;
}  // namespace

TextLayout fitText(std::string_view text, const TextStyle& style, float width, float height, float minShare,
                   float ppu, float* scale) {
  if (!(ppu > 0)) ppu = 1;
  // The lower bound keeps `k` above zero, because at() divides by it.
  minShare = std::clamp(minShare, 0.05f, 1.0f);
  TextStyle st = style;
  // An overlong word must make the layout too wide, so the search goes on to a smaller size
  // instead of cutting the word.
  st.breakWords = false;
  const bool canWrap = style.wrap && width > 0;
  auto fits = [&](const TextLayout& l) { return l.width <= width + 1e-3f && l.height <= height + 1e-3f; };
  auto at = [&](float k, bool wrap) {
    st.wrap = wrap;
    // Instead of changing sizes, the box grows by 1/k and the result shrinks by k, which covers
    // tag sizes as well. For k = 0.5 a box of 100 is laid out as 200, and size 24 comes back as
    // 12.
    return scaled(layoutText(text, st, width / k, ppu * k), k);
  };
  auto search = [&](bool wrap, TextLayout& out, float& used) {
    for (int i = 0; i <= kFitSteps; ++i) {
      // Steps evenly from 1 down to `minShare`: a share of 0.6 tries 1, 0.95, 0.9 and so on to
      // 0.6. The first fit is the largest of these sizes that fits.
      float k = 1 - (1 - minShare) * float(i) / kFitSteps;
      TextLayout l = at(k, wrap);
      if (fits(l)) {
        out = std::move(l);
        used = k;
        return true;
      }
    }
    return false;
  };
  const float oneLine = glyphMetrics().lineHeight(st.size * ppu, st.font) / ppu * st.lineSpacing;
  // Two lines at full size are the measure of a tall box; this decides whether wrapping or a
  // single line is tried first.
  const bool roomForLines = height + 1e-3f >= 2 * oneLine;
  TextLayout out;
  float used = minShare;
  bool done = false;
  if (canWrap && roomForLines) done = search(true, out, used);
  if (!done) done = search(false, out, used);
  if (!done && canWrap && !roomForLines) done = search(true, out, used);
  if (!done) out = at(minShare, canWrap);
  if (scale) *scale = done ? used : minShare;
  return out;
}

}  // namespace eng
