/*
 * Assembles small widget trees out of nodes and components. The calls nest: rect or fill makes the
 * box, image or label draws on it, and button combines them and adds a caption child. caption
 * finds that child again by its name, so both functions must use the same word.
 */
#include "ui/UIBuild.h"

#include "platform/World.h"

namespace uib {

eng::Node* canvas(eng::World& w, const std::string& name, int sortOrder) {
  eng::Node* root = w.createNode(name);
  w.dontDestroyOnLoad(root);
  auto* c = root->addComponent<eng::Canvas>();
  c->sortOrder = sortOrder;
  c->scaleMode = eng::CanvasScaleMode::Expand;  // the whole 1280x720 design on every screen shape
  root->addComponent<eng::RectTransform>()->stretch();
  return root;
}

// Both anchors sit at one point, so the box keeps `size` whatever size its parent has.
eng::Node* rect(eng::Node* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 pos) {
  eng::Node* n = parent->createChild(name);
  auto* r = n->addComponent<eng::RectTransform>();
  r->anchorMin = r->anchorMax = anchor;
  r->size = size;
  r->anchoredPosition = pos;
  return n;
}

eng::Node* fill(eng::Node* parent, const std::string& name, float inset) {
  eng::Node* n = parent->createChild(name);
  n->addComponent<eng::RectTransform>()->stretch(inset);
  return n;
}

eng::Image* image(eng::Node* n, const std::string& sprite, eng::Color tint, bool raycast) {
  auto* img = n->addComponent<eng::Image>();
  img->sprite = sprite;
  img->color = tint;
  img->raycastTarget = raycast;
  return img;
}

eng::Label* label(eng::Node* n, const std::string& text, float fontSize, eng::TextAnchor align, eng::Color color) {
  auto* l = n->addComponent<eng::Label>();
  l->text = text;
  l->fontSize = fontSize;
  l->alignment = align;
  l->color = color;
  l->raycastTarget = false;
  l->fit = true;  // shrinks, then wraps at words, to fit its box in every language
  return l;
}

eng::Button* button(eng::Node* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 pos,
                    const std::string& sprite, const std::string& text, std::function<void()> onClick) {
  eng::Node* n = rect(parent, name, anchor, size, pos);
  image(n, sprite);
  auto* b = n->addComponent<eng::Button>();
  // Calling an empty std::function throws, so only a filled one is registered.
  if (onClick) b->onClick.addListener(std::move(onClick));
  eng::Node* cap = fill(n, "caption", 6);
  // Made even for an empty text, so caption() finds a label to fill later. The font follows the
  // height: a button 100 high gets size 42.
  label(cap, text, size.y * 0.42f);
  return b;
}

eng::Label* caption(eng::Button* b) {
  if (!b) return nullptr;
  eng::Node* c = b->node()->find("caption");
  return c ? c->getComponent<eng::Label>() : nullptr;
}

}  // namespace uib
