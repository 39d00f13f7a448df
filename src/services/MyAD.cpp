/*
 * Cycles the pictures on a fixed-step timer: each change wraps the index and hands the new
 * resource path to the sibling Image, and enabling the banner starts again from the first picture.
 */
#include "services/MyAD.h"

#include "core/DEF.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/UIWidgets.h"

FC_COMPONENT(MyAD, [](MyAD& c, const eng::Fields& f) {
  c.images = f.getStrings("images");
  c.storeLink = f.getString("storeLink");
});

void MyAD::awake() {
  if (auto* b = getComponent<eng::Button>()) b->onClick.addListener([this] { click(); });
}

void MyAD::onEnable() {
  maxDelay = DEF::random(3, 4);
  delay = 0;
  id = 0;
  showPicture();
}

void MyAD::showPicture() {
  if (images.empty()) {
    icon.clear();
    return;
  }
  if (id < 0 || id >= int(images.size())) id = 0;
  icon = "image/ad/" + images[size_t(id)];
  if (auto* im = getComponent<eng::Image>()) im->sprite = icon;
}

void MyAD::fixedUpdate() {
  delay += eng::Time::fixedDeltaTime;
  if (delay <= maxDelay) return;
  // With three pictures the index runs 0, 1, 2, 0; an empty list stays at 0, which also avoids a
  // modulo by zero.
  id = images.empty() ? 0 : (id + 1) % int(images.size());
  showPicture();
  delay = 0;
}

void MyAD::click() { eng::Services::openStorePage(storeLink); }
