#pragma once
// Shared pieces of the progression panels: a modal frame with a title and a
// close button, small widget helpers, and the display-only 3D preview stage.
//
// Every panel builds its widgets in code (ui/UIBuild.h) on the panel canvas,
// drawn above the HUD and below the popups, so a panel's tips and banners stay
// readable. Sizes are canvas units of the 1280x720 reference.
#include <functional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Node.h"
#include "platform/UI.h"

namespace eng {
class Camera;
class Button;
}  // namespace eng

namespace pk {

constexpr int kSortOrder = 300;     ///< above the HUD (100), below the popups (500)
constexpr float kTouch = 76;        ///< smallest button side [canvas units]
const eng::Color kDim{0, 0, 0, 0.62f};
const eng::Color kPanelTint{0.93f, 0.95f, 1, 1};
const eng::Color kCellTint{1, 1, 1, 0.92f};
const eng::Color kWindowEdge{0.05f, 0.07f, 0.1f, 1};

void show(const eng::Ref<eng::Node>& n, bool on);
bool shown(const eng::Ref<eng::Node>& n);
void setText(const eng::Ref<eng::Label>& l, const std::string& t);
void setColor(const eng::Ref<eng::Label>& l, eng::Color c);
void setColor(const eng::Ref<eng::Image>& i, eng::Color c);
/// Destroys every child of `n` (deferred to the end of the frame) and detaches them from view at once.
void clearChildren(eng::Node* n);

/// Gives a fixed label text `id` now and after every language change (LocalText).
eng::Label* local(eng::Label* l, int id);
/// Redraws of the panels' code-set texts, run after a language change for the open panels.
void addRelabel(std::function<void()> redraw);
void relabelOpenPanels();
void resetRelabels();

/// A label in a new child rect.
eng::Label* text(eng::Node* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 pos,
                 float fontSize, eng::TextAnchor align = eng::TextAnchor::MiddleCenter,
                 eng::Color color = eng::Color::white());
/// An image in a new child rect (no touches).
eng::Image* icon(eng::Node* parent, const std::string& name, const std::string& sprite, eng::Vec2 anchor,
                 eng::Vec2 size, eng::Vec2 pos = {}, eng::Color tint = eng::Color::white());

/// Solid tinted rects covering `outer` except the `holes` (all in the parent's
/// local units, origin at its centre). 3D previews show through the holes: the
/// level and the previews draw before the UI, so nothing opaque may cover them.
void solidAround(eng::Node* parent, const eng::UIRect& outer, const std::vector<eng::UIRect>& holes,
                 eng::Color tint, bool raycast);
/// A rect of the body (origin at its centre) as a window: a thin frame around it, nothing inside.
eng::Node* window(eng::Node* body, const std::string& name, const eng::UIRect& r);

/// The HUD hides while any panel is open (the panels cover it, and a HUD
/// button drawn over a preview window would cover the preview).
void holdHud(bool open);
/// Panels open now (tests).
int openPanels();
void resetHud();

/// A modal panel: a dim around the body that swallows touches, a framed body
/// of `size` centred on screen (with see-through `holes`, body-centred units),
/// a title strip and a close button at the top right.
struct Frame {
  eng::Node* root = nullptr;   ///< shown/hidden as the panel
  eng::Node* body = nullptr;   ///< the framed area; content goes here
  eng::Label* title = nullptr;
  eng::Button* close = nullptr;
};
Frame panel(eng::Node* parent, const std::string& name, eng::Vec2 size, std::function<void()> onClose,
            const std::vector<eng::UIRect>& holes = {});
const eng::Color kBody{0.11f, 0.14f, 0.2f, 1};
const eng::Color kEdge{0.95f, 0.78f, 0.35f, 1};

/// The shared panel canvas (made on first use under Root's game UI, or a new root).
eng::Node* panelCanvas(eng::World& w);

}  // namespace pk

/// A display-only 3D preview shown through a window of the UI.
///
/// The stage lives far below the level (so no level camera sees it) on the UI
/// layer; its own camera draws only that layer, into the screen rect of
/// `window`, after the level and before the UI. The panel leaves the window
/// free of opaque widgets. Previews placed here lose every part that could
/// move, collide, think or light the level: they are pictures, nothing else.
class PreviewStage : public eng::Behaviour {
 public:
  static constexpr float kDepthBelow = -1000;  ///< stage height [wu]
  static constexpr float kSlotSpacing = 40;    ///< between stages [wu]
  static constexpr float kCameraDistance = 2.4f;
  static constexpr float kFov = 32;

  eng::Ref<eng::RectTransform> window;  ///< the UI rect the preview appears in
  eng::Ref<eng::Camera> cam;
  eng::Ref<eng::Node> stageRoot;        ///< holder of the previews (the turntable sits here)

  /// A stage in world slot `slot` showing through `windowNode` (a UI element).
  static PreviewStage* create(eng::World& w, eng::Node* windowNode, int slot, eng::Color background);
  /// Instantiates `templatePath` under the stage root, display-only, on the UI layer. Null (logged) when missing.
  eng::Node* place(const std::string& templatePath);
  /// The preview of stage `id` of kind `mode` (0 hero with its equipped gun,
  /// 1 pet, 2 gun), placed, scaled and turned as the panels show them.
  eng::Node* placeKind(int mode, int id);
  /// Moves the camera so the meshes of `model` fill about `share` of the window's height.
  void frameHeight(eng::Node* model, float share = 0.85f);
  /// Destroys every preview of the stage.
  void clear();
  /// Shows or hides the camera and the holder.
  void setShown(bool on);
  /// Strips `n` and its descendants down to meshes and animation (no behaviour, collider, agent, light).
  static void makeDisplayOnly(eng::Node* n);

  void lateUpdate() override;
};
