#pragma once
// Small helpers that build UI widgets in code: the game's overlays and panels
// are laid out here rather than in scene files, so their logic and their
// widgets cannot drift apart. Sizes and positions are canvas units of the
// 1280x720 reference; anchors are 0..1 of the parent (0,0 bottom-left).
#include <functional>
#include <string>

#include "platform/Math.h"
#include "platform/Node.h"
#include "platform/UI.h"
#include "platform/UIWidgets.h"

namespace uib {

/// A root node with a canvas drawn at `sortOrder` (higher on top), kept across scene loads.
eng::Node* canvas(eng::World& w, const std::string& name, int sortOrder);
/// A child with a rect at `anchor`, of `size`, offset by `pos`.
eng::Node* rect(eng::Node* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 pos = {});
/// A child filling its parent, inset by `inset` on every side.
eng::Node* fill(eng::Node* parent, const std::string& name, float inset = 0);
/// An image on `n` (plain colour when `sprite` is empty).
eng::Image* image(eng::Node* n, const std::string& sprite, eng::Color tint = eng::Color::white(), bool raycast = true);
/// A label on `n`.
eng::Label* label(eng::Node* n, const std::string& text, float fontSize,
                  eng::TextAnchor align = eng::TextAnchor::MiddleCenter, eng::Color color = eng::Color::white());
/// A button with a sprite and a centred caption; `onClick` runs on a tap.
eng::Button* button(eng::Node* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 pos,
                     const std::string& sprite, const std::string& caption, std::function<void()> onClick);
/// The caption label of a button made by button() (null for another node).
eng::Label* caption(eng::Button* b);

}  // namespace uib
