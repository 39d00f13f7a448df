#include "services/AdOverlay.h"

#include <cmath>

#include "platform/Adverts.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/UIWidgets.h"
#include "platform/World.h"

FC_COMPONENT(AdOverlay);

namespace {
constexpr const char* kPictures[] = {"image/ad/banner1", "image/ad/banner2", "image/ad/banner3"};

eng::RectTransform* rectOf(eng::Node* n, eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 pos) {
  auto* r = n->addComponent<eng::RectTransform>();
  r->anchorMin = r->anchorMax = anchor;
  r->size = size;
  r->anchoredPosition = pos;
  return r;
}
}  // namespace

void AdOverlay::build() {
  eng::Node* root = world()->createNode("AdOverlay");
  world()->dontDestroyOnLoad(root);
  auto* canvas = root->addComponent<eng::Canvas>();
  canvas->sortOrder = kSortOrder;
  root->addComponent<eng::RectTransform>()->stretch();

  eng::Node* shade = root->createChild("shade");
  shade->addComponent<eng::RectTransform>()->stretch();
  shade->addComponent<eng::Image>()->color = eng::Color{0.03f, 0.04f, 0.06f, 1};  // also swallows taps

  eng::Node* pic = root->createChild("picture");
  rectOf(pic, {0.5f, 0.5f}, {1040, 585}, {0, 10});
  auto* img = pic->addComponent<eng::Image>();
  img->sprite = kPictures[picture_ % 3];
  img->preserveAspect = true;
  img->raycastTarget = false;
  picture_++;

  eng::Node* count = root->createChild("countdown");
  rectOf(count, {0, 1}, {420, 60}, {230, -44});
  auto* label = count->addComponent<eng::Label>();
  label->fontSize = 30;
  label->alignment = eng::TextAnchor::MiddleLeft;
  countdown_ = label;

  eng::Node* close = root->createChild("close");
  rectOf(close, {1, 1}, {84, 84}, {-56, -56});
  close->addComponent<eng::Image>()->sprite = "image/ui/btn_close";
  auto* btn = close->addComponent<eng::Button>();
  btn->onClick.addListener([] { eng::Adverts::closeByPlayer(); });
  close_ = btn;
  root_ = root;
}

void AdOverlay::update() {
  const bool showing = eng::Adverts::showing();
  if (showing && !root_) build();
  if (!showing && root_) {
    world()->destroy(root_.get());
    root_ = nullptr;
    return;
  }
  if (!showing) return;
  if (auto* l = countdown_.get()) {
    const int left = int(std::ceil(eng::Adverts::remaining()));
    l->text = left > 0 ? "Reward in " + std::to_string(left) + " s" : "Reward earned: close the advert";
  }
}

void AdOverlay::clickClose() {
  if (auto* b = close_.get()) b->onClick.invoke();
}
