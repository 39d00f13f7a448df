/*
 * Decides what the story characters say and hands the lines to the dialog player. A tap goes
 * through talkTo, which starts a waiting scripted dialog or else opens a modal panel with a talk
 * button; that button leads through clickFunc to the character's everyday list. Both choices
 * depend on the story events recorded in the profile. This code only reads those events; the
 * scripted lines carry the event ids and items along.
 */
#include "story/NpcDialogPanel.h"

#include <algorithm>

#include "actors/GameActor.h"
#include "combat/GameSession.h"
#include "core/DEF.h"
#include "core/Localization.h"
#include "core/TextIds.h"
#include "hall/HallScripts.h"
#include "platform/Registry.h"
#include "platform/UI.h"
#include "profile/StoreManager.h"
#include "services/SoundManager.h"
#include "story/StoryUIManager.h"
#include "ui/PanelKit.h"
#include "ui/UIBuild.h"
#include "ui/UIManager.h"

FC_COMPONENT(NpcDialogPanel);

namespace {

/// Name text of each speaker that gets a prefix (the player has none).
int nameText(int speaker) {
  // Returns 0 for the player and for unknown speakers, which prefixed takes as "no name".
  switch (speaker) {
    case NpcDialogPanel::NPC_ASSISTANT: return 3008;
    case NpcDialogPanel::NPC_TRADER: return 3001;
    case NpcDialogPanel::NPC_DR: return 3000;
    case NpcDialogPanel::NPC_GUARD: return 3003;
    case NpcDialogPanel::NPC_THIEF: return 3007;
    case NpcDialogPanel::NPC_ARENA: return 3002;
    case NpcDialogPanel::NPC_HUNTER: return 3005;
    case NpcDialogPanel::NPC_GENTMAN: return 3004;
    case NpcDialogPanel::NPC_GHOST: return 3009;
    default: return 0;
  }
}

// Gives the name in gold, then " : ", then the text; a speaker without a name text gets the bare
// text.
std::string prefixed(int speaker, const std::string& text) {
  const int n = nameText(speaker);
  if (n == 0) return text;
  return DEF::getGoldText(DEF::getLLStr(n)) + " : " + text;
}

}  // namespace

bool NpcDialogPanel::seen(int event) {
  const auto& l = StoreManager::actorInfo.storyList;
  return std::find(l.begin(), l.end(), event) != l.end();
}

void NpcDialogPanel::awake() {
  inst = this;
  build();
}

void NpcDialogPanel::onDestroy() {
  // Clears the pointer only if it still names this panel, so a newer panel that has taken over
  // stays reachable.
  if (inst == this) inst = nullptr;
}

Talk NpcDialogPanel::line(int speaker, int textId) { return Talk(speaker, prefixed(speaker, DEF::getLLStr(textId))); }

// Variant for a line that also carries items and a story event id; pass an empty list when there
// is only an event.
Talk NpcDialogPanel::line(int speaker, int textId, std::vector<Item> items, int eventId) {
  return Talk(speaker, prefixed(speaker, DEF::getLLStr(textId)), std::move(items), eventId);
}

void NpcDialogPanel::build() {
  eng::Node* root = uib::canvas(*world(), "NpcDialogCanvas", 300);
  // A modal panel in the middle: the dim under it keeps the HUD out of reach while it is open.
  uib::image(uib::fill(root, "dim"), "", eng::Color{0, 0, 0, 0.45f});
  eng::Node* panel = uib::rect(root, "npcDialog", {0.5f, 0.5f}, {360, 440});
  uib::image(panel, "image/ui/panel_medium");
  // Rows hang from the panel's top edge 96 apart: y is -70, -166, -262 and -358. With a height of
  // 82 that leaves a gap of 14 between buttons.
  for (int i = 0; i < 4; ++i) {
    eng::Button* b = uib::button(panel, "func" + std::to_string(i + 1), {0.5f, 1}, {300, 82}, {0, -70.0f - 96.0f * float(i)},
                                 "image/ui/btn_blue", "", [this, i] {
                                   // The func slots are read at the moment of the tap, not when
                                   // the button is built, so one button can serve whatever bind
                                   // last put in its slot.
                                   const int f[] = {func1, func2, func3, func4};
                                   clickFunc(f[i]);
                                 });
    buttons_[i] = b->node();
    labels_[i] = uib::caption(b);
    // Stays hidden until bind gives it a function above 0.
    b->node()->setActive(false);
  }
  title_ = uib::label(uib::rect(panel, "title", {0.5f, 1}, {320, 50}, {0, -24}), "", 28);
  pk::local(uib::caption(uib::button(panel, "close", {0.5f, 0}, {200, 64}, {0, 48}, "image/ui/btn_grey", "",
                                     [this] { hide(); })),
            kTextBack);
  panel_ = root;
  root->setActive(false);
}

// Doctor and trader take turns: with nothing seen the doctor has 2 and the trader nothing; after 2
// the trader has 4; after 4 the doctor has 3; then neither has any. The thief's 6 stands apart
// from that chain. A dialog stays pending until its event is in the story list.
int NpcDialogPanel::pendingStory(int speaker) {
  switch (speaker) {
    case NPC_DR:
      if (!seen(2)) return 2;
      if (seen(2) && seen(4) && !seen(3)) return 3;
      return 0;
    case NPC_TRADER: return seen(2) && !seen(4) ? 4 : 0;
    case NPC_THIEF: return seen(6) ? 0 : 6;
    default: return 0;
  }
}

int NpcDialogPanel::speakerOf(eng::Node* n) {
  HallManager* h = HallManager::inst;
  if (!h) return -1;
  const std::pair<eng::Node*, int> speakers[] = {{h->npcDr.get(), NPC_DR},
                                                 {h->npcTrder.get(), NPC_TRADER},
                                                 {h->npcThief.get(), NPC_THIEF},
                                                 {h->npcGuide.get(), NPC_GUARD},
                                                 {h->npcDeathGuide.get(), NPC_GHOST}};
  // Climbs from the given node through its parents, so a hit on a child part of a character still
  // finds its speaker. The nearest matching ancestor wins.
  for (eng::Node* p = n; p; p = p->parent())
    for (auto [node, id] : speakers)
      if (node && node == p) return id;
  return -1;
}

void NpcDialogPanel::talkTo(int speaker) {
  if (StoryUIManager::talkMode || StoryUIManager::storyMode) return;  // one conversation at a time
  // A pending script takes precedence and the panel is not opened at all.
  if (int story = pendingStory(speaker)) {
    gotoStory(story);
    return;
  }
  // Must come before the talkDict check below, because show rebuilds that map.
  show(speaker);
  // One function here: talking. Its button carries the character's name ("talk to ...").
  const int name = nameText(speaker);
  if (auto* t = title_.get()) t->text = "";
  // A speaker without an everyday list gets function 0, which hides the button and leaves only the
  // close button. The other three slots are cleared so that nothing from an earlier opening
  // remains.
  bindText1(name ? DEF::getLLStr(name) : "", talkDict.count(speaker) ? FUNC_TALK : 0);
  bindText2("", 0);
  bindText3("", 0);
  bindText4("", 0);
}

// Remembers the character for clickFunc and refreshes the lists, but binds no buttons; the caller
// does that.
void NpcDialogPanel::show(int id) {
  npcID = id;
  reset();
  shown = true;
  if (auto* p = panel_.get()) p->setActive(true);
}

void NpcDialogPanel::hide() {
  shown = false;
  if (auto* p = panel_.get()) p->setActive(false);
}

// n must be 0..3, as it indexes the slots, captions and buttons unchecked. Function 0 empties the
// slot and hides its button.
void NpcDialogPanel::bind(int n, const std::string& str, int func) {
  int* slots[] = {&func1, &func2, &func3, &func4};
  *slots[n] = func;
  if (auto* l = labels_[n].get()) l->text = str;
  if (auto* b = buttons_[n].get()) b->setActive(func > 0);
}

std::string NpcDialogPanel::buttonText(int n) const {
  auto* l = labels_[n].get();
  return l ? l->text : "";
}

bool NpcDialogPanel::buttonShown(int n) const {
  auto* b = buttons_[n].get();
  return b && b->activeSelf();
}

// The first lists depend on progress: the trader changes after event 4, the doctor after 2 and
// again after 3. Call it again after new events, or the lists stay at the earlier state.
void NpcDialogPanel::reset() {
  for (auto* l : {&trader_normal, &dr_normal, &thief_normal, &guard_normal, &arena_normal, &ghost_normal}) l->clear();
  talkDict.clear();
  if (!seen(4)) {
    trader_normal = {line(NPC_TRADER, 3050), line(NPC_TRADER, 3051), line(NPC_TRADER, 3052), line(NPC_ME, 3053),
                     line(NPC_TRADER, 3054)};
  } else {
    trader_normal = {line(NPC_TRADER, 3055), line(NPC_TRADER, 3056)};
  }
  ghost_normal = {Talk(NPC_GHOST, prefixed(NPC_GHOST, DEF::getLLStr(3140, DEF::getGoldText(DEF::getLLStr(5917)))))};
  if (!seen(2)) {
    dr_normal = {line(NPC_DR, 3060), line(NPC_DR, 3061), line(NPC_ME, 3062), line(NPC_DR, 3063), line(NPC_ME, 3064)};
  } else if (!seen(3)) {
    dr_normal = {line(NPC_DR, 3065), line(NPC_DR, 3066), line(NPC_ME, 3067), line(NPC_DR, 3068), line(NPC_ME, 3069)};
  } else {
    dr_normal = {line(NPC_DR, 3070)};
  }
  thief_normal = {line(NPC_THIEF, 3071)};
  guard_normal = {line(NPC_GUARD, 3072)};
  arena_normal = {line(NPC_ARENA, 3073)};
  // The map points at this object's own vectors, so refilling them later keeps the pointers valid.
  talkDict = {{NPC_TRADER, &trader_normal}, {NPC_DR, &dr_normal},       {NPC_THIEF, &thief_normal},
              {NPC_GUARD, &guard_normal},   {NPC_ARENA, &arena_normal}, {NPC_GHOST, &ghost_normal}};
}

void NpcDialogPanel::clickFunc(int f) {
  // Closing leaves npcID and talkDict untouched, so the lookup below still works. A function other
  // than talking only closes the panel.
  hide();
  if (f != FUNC_TALK) return;
  auto it = talkDict.find(npcID);
  if (it == talkDict.end()) return;  // a character without everyday talk says nothing
  if (UIManager::inst) UIManager::inst->gotoStoryMode();
  if (StoryUIManager::inst) StoryUIManager::inst->setStoryList(*it->second);
}

void NpcDialogPanel::gotoStory(int id) {
  std::vector<Talk> l;
  // Turns number pairs into Item objects; {{201, 5}, {202, 5}} becomes Item(201, 5) and Item(202,
  // 5).
  auto items = [](std::initializer_list<std::pair<int, int>> v) {
    std::vector<Item> out;
    for (auto [i, n] : v) out.emplace_back(i, n);
    return out;
  };
  switch (id) {
    case 2:
      // The items and event 2 sit on the fifth line, not at the end of the dialog. The closing
      // control entry has its own numbering: dialog 6 ends with control 3 and dialog 1001 with
      // control 1.
      l = {Talk(NPC_DR, prefixed(NPC_DR, "Wowwww.........")),
           line(NPC_ME, 3075),
           line(NPC_DR, 3076),
           line(NPC_TRADER, 3077),
           line(NPC_DR, 3078, items({{201, 5}, {202, 5}, {203, 5}}), 2),
           line(NPC_DR, 3079),
           line(NPC_ME, 3080),
           line(NPC_DR, 3081),
           line(NPC_DR, 3082),
           line(NPC_DR, 3083),
           line(NPC_ME, 3084),
           line(NPC_DR, 3085),
           line(NPC_ME, 3086),
           line(NPC_TRADER, 3087),
           line(NPC_ME, 3088),
           Talk::control(2)};
      break;
    case 3:
      l = {line(NPC_ME, 3091), line(NPC_DR, 3092), line(NPC_TRADER, 3093), line(NPC_DR, 3094, items({{310, 1}}), 3),
           line(NPC_DR, 3095), line(NPC_ME, 3096)};
      break;
    case 4:
      l = {line(NPC_TRADER, 3099), line(NPC_TRADER, 3100), line(NPC_DR, TextIds::STORY4_DOCTOR),
           line(NPC_TRADER, TextIds::STORY4_TRADER, items({{306, 1}}), 4), line(NPC_ME, TextIds::STORY4_PLAYER)};
      break;
    case 5: {
      // The closing words of a clear: "first" while only one city is behind the player.
      constexpr int kFrontierAfterFirst = 2;
      // City 2 still gives the first-clear words; city 3 gives the later ones.
      const int said = StoreManager::actorInfo.city <= kFrontierAfterFirst ? TextIds::CLEAR_FIRST : TextIds::CLEAR_LATER;
      l = {line(NPC_ME, said), line(NPC_ME, 3128, {}, 5)};
      break;
    }
    case 6:
      // Without a hero nullptr is passed, which plays at full volume.
      if (SoundManager::inst) SoundManager::inst->play(GameSession::actor ? GameSession::actor->node() : nullptr, SoundManager::SOUND_HELLO_F_2);
      // Reuses text 3071, the thief's everyday line, this time carrying event 6.
      l = {line(NPC_THIEF, 3071, {}, 6), line(NPC_ME, TextIds::STORY4_PLAYER), Talk::control(3)};
      break;
    case 102: l = {line(NPC_ME, TextIds::STORY102_FIRST, items({{204, 1}}), 102), line(NPC_ME, TextIds::STORY102_SECOND)}; break;
    case 106: l = {line(NPC_ME, TextIds::STORY106_FIRST, items({{401, 1}}), 106), line(NPC_ME, TextIds::STORY106_SECOND)}; break;
    case 110: l = {line(NPC_ME, TextIds::STORY110_FIRST, items({{205, 1}}), 110), line(NPC_ME, TextIds::STORY110_SECOND)}; break;
    case 1001:
      l = {line(NPC_GENTMAN, 3114), line(NPC_HUNTER, 3115), line(NPC_GENTMAN, 3116), line(NPC_HUNTER, 3117),
           line(NPC_ARENA, 3118),   line(NPC_GENTMAN, 3119), line(NPC_HUNTER, 3120), Talk::control(1)};
      break;
    // The event carried here is 1001, not the dialog's own id 1002.
    case 1002: l = {line(NPC_HUNTER, 3124), line(NPC_GENTMAN, 3125, {}, 1001)}; break;
    case 9001: l = {line(NPC_TRADER, 3130)}; break;
    // Leaves before the HUD is switched, so an unknown id does not put it into story mode with
    // nothing to play.
    default: return;
  }
  if (UIManager::inst) UIManager::inst->gotoStoryMode();
  if (StoryUIManager::inst) StoryUIManager::inst->setStoryList(l);
}
