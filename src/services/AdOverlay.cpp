/*
 * Polls the advert service on every update and keeps a canvas of widgets in step with it, built
 * when an advert starts showing and destroyed once it stops. The close button only tells the
 * service; the widgets go at the next update that finds no advert showing.
 */
#include "services/AdOverlay.h"

#include <cmath>

#include "core/Localization.h"
#include "core/TextIds.h"
#include "platform/Adverts.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "platform/UIWidgets.h"
#include "platform/World.h"
#include "ui/UIBuild.h"

FC_COMPONENT(AdOverlay);

namespace {
constexpr const char* kPictures[] = {"image/ad/banner1", "image/ad/banner2", "image/ad/banner3"};
}  // namespace

void AdOverlay::build() {
  eng::Node* root = uib::canvas(*world(), "AdOverlay", kSortOrder);
  uib::image(uib::fill(root, "shade"), "", eng::Color{0.03f, 0.04f, 0.06f, 1});  // also swallows taps
  // The pictures rotate: on the fourth build picture_ is 3, and 3 % 3 picks banner1 again.
  auto* img = uib::image(uib::rect(root, "picture", {0.5f, 0.5f}, {1040, 585}, {0, 10}), kPictures[picture_ % 3],
                         eng::Color::white(), false);
  img->preserveAspect = true;
  picture_++;
  countdown_ = uib::label(uib::rect(root, "countdown", {0, 1}, {420, 60}, {230, -44}), "", 30,
                          eng::TextAnchor::MiddleLeft);
  close_ = uib::button(root, "close", {1, 1}, {84, 84}, {-56, -56}, "image/ui/btn_close", "",
                       [] { eng::Adverts::closeByPlayer(); });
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
    // Rounded up, so 0.2 s left still reads 1 and the earned text waits for zero.
    const int left = int(std::ceil(eng::Adverts::remaining()));
    l->text = left > 0 ? DEF::getLLStr(TextIds::ADVERT_REWARD_IN, left) : DEF::getLLStr(TextIds::ADVERT_REWARD_EARNED);
  }
}

void AdOverlay::clickClose() {
  if (auto* b = close_.get()) b->onClick.invoke();
}
