#include "story/StoryUIManager.h"

#include "core/Root.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "profile/StoreManager.h"
#include "services/SoundManager.h"
#include "story/NpcDialogPanel.h"
#include "ui/PopupManager.h"
#include "ui/UIBuild.h"
#include "ui/UIManager.h"

FC_COMPONENT(StoryUIManager);

void StoryUIManager::awake() {
  inst = this;
  build();
}

void StoryUIManager::onDestroy() {
  if (inst == this) inst = nullptr;
}

void StoryUIManager::build() {
  // The frame lives under the HUD's story UI when there is one, else on this node.
  eng::Node* parent = node();
  if (UIManager::inst && UIManager::inst->storyUI) parent = UIManager::inst->storyUI.get();
  eng::Node* frame = uib::rect(parent, "talkFrame", {0.5f, 0}, {1120, 210}, {0, 125});
  if (!parent->getComponentInParent<eng::Canvas>()) frame->addComponent<eng::Canvas>()->sortOrder = 200;
  uib::image(frame, "image/ui/talk_frame");
  auto* trig = frame->addComponent<eng::EventTrigger>();
  trig->click.addListener([this](const eng::PointerEvent&) { clickDialog(); });
  eng::Node* headFrame = uib::rect(frame, "headFrame", {0, 0.5f}, {170, 170}, {110, 10});
  head_ = uib::image(headFrame, "", eng::Color::white(), false);
  dialog_ = uib::label(uib::rect(frame, "dialog", {0.58f, 0.5f}, {860, 170}), "", 28, eng::TextAnchor::MiddleLeft);
  uib::image(uib::rect(frame, "next", {1, 0}, {48, 48}, {-40, 36}), "image/ui/npc_arrow", eng::Color::white(), false);
  talkFrame_ = frame;
  frame->setActive(false);
}

void StoryUIManager::showFrame(bool on) {
  talkShown = on;
  if (auto* f = talkFrame_.get()) f->setActive(on);
}

void StoryUIManager::setStoryList(const std::vector<Talk>& l) {
  if (l.empty()) return;  // nothing to say: the screen stays as it is
  idx = -1;
  t = l;
  talkMode = true;
  // The frame and the story UI are up before the first line lands in them.
  showFrame(true);
  if (UIManager::inst) UIManager::inst->gotoStoryMode();
  showNext();
}

void StoryUIManager::showNext() {
  ++idx;
  SoundManager::playButton();
  if (idx < int(t.size())) {
    const Talk& line = t[size_t(idx)];
    if (line.funcId == 2 || line.funcId == 3) {
      closeTalk();
      return;
    }
    if (line.funcId == 1) {
      showFrame(false);
      if (UIManager::inst) UIManager::inst->gotoFightMode();
      talkMode = false;
      return;
    }
    shownHead = "image/icon/head/" + std::to_string(line.id);
    shownText = line.msg;
    if (auto* h = head_.get()) h->sprite = shownHead;
    if (auto* d = dialog_.get()) d->text = shownText;
    showFrame(true);
    if (line.eventId >= 0) {
      StoreManager::actorInfo.storyList.push_back(line.eventId);
      StoreManager::save();
    }
    return;
  }
  const bool ghost = !t.empty() && t.front().id == NpcDialogPanel::NPC_GHOST;
  closeTalk();
  if (ghost && PopupManager::inst) PopupManager::inst->showConfirmIncDailyCave();
}

void StoryUIManager::clickDialog() {
  if (!talkMode || !talkShown) return;  // taps after the close do nothing
  showNext();
}

void StoryUIManager::closeTalk() {
  showFrame(false);
  if (!storyMode && UIManager::inst) UIManager::inst->gotoFightMode();
  talkMode = false;
  idx = int(t.size());
  if (closedHook) closedHook();
}
