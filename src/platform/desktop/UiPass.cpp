/*
 * Connects the UI toolkit to the desktop canvas in two ways. Layout asks TtfMetrics for text
 * sizes, and the backend calls drawList, which rebuilds the list and draws its items in order. The
 * toolkit's y grows upwards and the canvas's downwards, so positions are flipped on the way.
 */
#include "platform/desktop/UiPass.h"

#include "platform/desktop/DesktopBackend.h"

#include <algorithm>
#include <vector>

#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/UISystem.h"
#include "platform/UIText.h"

namespace eng::desk {

namespace {

/// Text metrics from the fonts the canvas draws with, so layout and drawing agree.
class TtfMetrics final : public GlyphMetrics {
 public:
  explicit TtfMetrics(Canvas2D& c) : canvas_(c) {}
  float advance(std::string_view text, float sizePx, std::string_view, bool bold) override {
    return canvas_.measure(text, sizePx, bold).width;
  }
  float lineHeight(float sizePx, std::string_view) override { return canvas_.measure("", sizePx).lineHeight; }
  float ascent(float sizePx, std::string_view) override { return canvas_.measure("", sizePx).ascent; }

 private:
  // Not owned: the canvas must outlive this object, so removeUiPass() has to run before the canvas
  // is destroyed.
  Canvas2D& canvas_;
};

void drawList(Canvas2D& canvas) {
  static UIDrawList list;
  static std::vector<UIVertex> verts;
  static std::vector<Canvas2D::Corner> tris;
  list.clear();
  UISystem::buildDrawList(list);
  const float H = float(Screen::height);
  for (const UIDrawItem& it : list.items) {
    if (it.color.a <= 0.002f) continue;
    if (it.clipped)
      canvas.setClip({it.clip.xMin, H - it.clip.yMax, std::max(0.f, it.clip.width()), std::max(0.f, it.clip.height())});
    else
      canvas.setClip({});
    if (it.clipped && (it.clip.width() <= 0 || it.clip.height() <= 0)) continue;
    if (it.kind == UIDrawItem::Kind::Quad) {
      verts.clear();
      fillGeometry(it, verts);
      tris.clear();
      // Position and texture v flip together, keeping images upright: with H = 1080, y = 1000
      // becomes 80.
      for (const UIVertex& v : verts) tris.push_back({{v.pos.x, H - v.pos.y}, {v.uv.x, 1 - v.uv.y}});
      canvas.triangles(tris, it.sprite.empty() ? std::string() : Resources::spriteFile(it.sprite).string(), it.color);
    } else if (!it.text.empty()) {
      // The box is the line's; the toolkit's baseline is kept against the font's own ascent.
      float left = std::min({it.corners[0].x, it.corners[1].x, it.corners[2].x, it.corners[3].x});
      float top = std::max({it.corners[0].y, it.corners[1].y, it.corners[2].y, it.corners[3].y});
      float ascent = canvas.measure("", it.fontPx, it.bold).ascent;
      // With H = 1080, top = 1000, baselinePx = 20 and ascent = 16, the text starts at 84, so its
      // baseline lands at 100, which is 20 below the box's top.
      canvas.text({left, H - top + it.baselinePx - ascent}, it.text, it.fontPx, it.color, it.bold);
    }
  }
  // Keeps the last item's clip from affecting later drawing.
  canvas.setClip({});
}

}  // namespace

void installUiPass(DesktopBackend& backend) {
  setGlyphMetrics(std::make_unique<TtfMetrics>(backend.canvas()));
  backend.addUiDrawer(drawList);
}
void removeUiPass() { setGlyphMetrics(nullptr); }

}  // namespace eng::desk
