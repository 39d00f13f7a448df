// Every screen of the assembled game at every screen shape the game supports,
// in all eleven languages, measured with the fonts the window draws with: the
// HUD in the hall and in a city, each progression panel and popup opened by
// its real open call, every dialog line in the talk frame, the characters'
// service panels and greetings, the rewarded video's panel and advert, the
// loading screen with each hint and the opening cinematic's captions. On each,
// as the UI tree shows it: no two interactive elements overlap in part,
// nothing interactive is partly covered by another visible element, everything
// lies on screen, no text overflows its box, labels that follow the world
// (names, bubbles, hit numbers, rewards) stay off the HUD, and in the languages
// written without Latin letters no English word shows (a literal that missed
// the text table).
//
// One boot lays out all of it in process (a relayout per size, a relabel per
// language), so the whole table costs seconds, not hundreds of boots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "ui/LocalText.h"
#include "core/TextIds.h"
#include "platform/Render.h"
#include "platform/UISystem.h"
#include "platform/UIText.h"
#include "tables/DataTableManager.h"
#include "combat/Enemy.h"
#include "combat/LoseBlood.h"
#include "combat/SceneManager.h"
#include "combat/SceneMap.h"
#include "core/Root.h"
#include "ui/UIManager.h"
#include "ui/CityPanelView.h"
#include "ui/EvolutePanelView.h"
#include "ui/GamePanels.h"
#include "ui/MenuPanelView.h"
#include "ui/MissionPanelView.h"
#include "ui/PopupManager.h"
#include "ui/TalentPanelView.h"
#include "hall/LoadingCamera.h"
#include "platform/Adverts.h"
#include "services/AdOverlay.h"
#include "services/RewardVedio.h"
#include "story/Npc.h"
#include "story/NpcDialogPanel.h"
#include "story/Story.h"
#include "story/StoryUIManager.h"

namespace {

struct ScreenSize {
  int w, h;
};
/// 4:3 (800x600 the smallest usable, 1024x768 and 2048x1536 tablets), 16:9, 19.5:9 and 21:9.
const ScreenSize kSizes[] = {{800, 600},   {1024, 768},  {1280, 720}, {1920, 1080},
                             {2340, 1080}, {2560, 1080}, {2048, 1536}};
constexpr int kLanguages = 11;
/// Overlap below this in either direction is a shared edge, not a fault [px].
constexpr float kTouch = 2;

bool related(const std::string& a, const std::string& b) {
  auto below = [](const std::string& p, const std::string& q) {
    return p.size() > q.size() && p.compare(0, q.size(), q) == 0 && p[q.size()] == '/';
  };
  return a == b || below(a, b) || below(b, a);
}
bool overlap(const eng::UIRect& a, const eng::UIRect& b) {
  return std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > kTouch &&
         std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > kTouch;
}
bool inside(const eng::UIRect& in, const eng::UIRect& out) {
  return in.xMin >= out.xMin - kTouch && in.yMin >= out.yMin - kTouch && in.xMax <= out.xMax + kTouch &&
         in.yMax <= out.yMax + kTouch;
}
std::string shortPath(const std::string& p) {
  // The last three names say which widget it is.
  size_t cut = p.size();
  for (int i = 0; i < 3 && cut != std::string::npos && cut > 0; ++i) cut = p.rfind('/', cut - 1);
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

/// Languages written without Latin letters (zh, zh_ft, ja, ru): a Latin word
/// on their screens is a literal that did not come from the text tables.
bool latinFree(int lan) { return lan >= 2 && lan <= 5; }
/// Latin words the design keeps in every language: the miss number, the
/// doctor's first cry, "No." before a mission's number, "HP" where the language
/// itself writes it (Japanese), and each language's own name in the language chooser.
std::set<std::string> keptWords() {
  std::set<std::string> kept = {"Miss", "Wowwww", "No", "HP"};
  auto words = [&kept](std::string_view text) {
    std::string w;
    for (char c : std::string(text) + " ")
      if (std::isalpha(static_cast<unsigned char>(c))) w += c;
      else if (!w.empty()) kept.insert(std::exchange(w, ""));
  };
  // The names the data tables give guns and bounty targets are the same in every language.
  for (const ModelGun& gun : DataTableManager::gunTable) words(gun.name);
  for (const ModelKill& kill : DataTableManager::killTable) words(kill.name);
  if (const ModelLocal* names = DataTableManager::localTable.find(TextIds::LANGUAGE_NAME))
    for (int lan = 1; lan <= kLanguages; ++lan) words(names->text(lan));
  return kept;
}
/// The first Latin word of two letters or more in `text` that is not kept ("" when none).
std::string latinWord(const std::string& text, const std::set<std::string>& kept) {
  std::string w;
  for (char c : text + " ") {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      w += c;
      continue;
    }
    if (w.size() >= 2 && !kept.count(w)) return w;
    w.clear();
  }
  return "";
}

/// A label that follows a point of the world: names and bubbles over NPCs,
/// floating damage numbers, flying rewards.
bool worldLabel(const eng::UIElement& e) {
  return e.path.find("/tempUIRoot/") != std::string::npos || e.path.find("PopupCanvas/LoseBlood") == 0 ||
         e.path.find("PopupCanvas/gold") == 0;
}
/// Drawn HUD widgets of the fight UI and of a dialog: what a world label must keep clear of.
bool hudBlock(const eng::UIElement& e) {
  return (e.path.find("/fightUI/") != std::string::npos || e.path.find("/storyUI/") != std::string::npos) &&
         e.alpha >= 0.05f && !(e.kind == "label" && e.text.empty());
}

/// What is wrong with one screen as the player sees it. A widget the player can
/// reach (the topmost hit at its centre) must not be partly covered by anything
/// drawn over it, must not partly overlap another interactive element, and must
/// not hide text drawn under it; whole containment is layering (a button on its
/// panel, a cell in its list), and what lies wholly under a dim drawn later
/// (a modal's backdrop) is out of play. Everything but plain-colour dims lies wholly on
/// screen, and no text overflows its box.
std::vector<std::string> faultsOf(const eng::UITree& t, int lan) {
  std::vector<std::string> out;
  const auto& els = t.elements;
  static const std::set<std::string> kept = keptWords();
  for (const eng::UIElement& e : els) {
    const bool backdrop = e.kind == "image" && !e.interactive && (e.sprite.empty() || e.sprite == "image/ui/white");
    if (e.offScreen && !backdrop) out.push_back("off screen: " + shortPath(e.path));
    if (e.overflows) out.push_back("text overflows: " + shortPath(e.path) + " \"" + e.text + "\"");
    if (latinFree(lan) && e.kind == "label" && e.alpha >= 0.05f)
      if (std::string w = latinWord(e.text, kept); !w.empty())
        out.push_back("English word \"" + w + "\": " + shortPath(e.path) + " \"" + e.text + "\"");
  }
  // Something opaque enough drawn between j and i over the whole of j (a modal's dim) puts j out of play.
  auto hiddenBetween = [&](size_t j, size_t i) {
    for (size_t k = j + 1; k < i; ++k)
      if (els[k].kind != "label" && els[k].alpha >= 0.3f && inside(els[j].rect, els[k].rect) && !related(els[j].path, els[k].path))
        return true;
    return false;
  };
  for (size_t i = 0; i < els.size(); ++i) {
    if (!worldLabel(els[i]) || hiddenBetween(i, els.size())) continue;
    for (const eng::UIElement& b : els)
      if (hudBlock(b) && overlap(els[i].rect, b.rect))
        out.push_back("world label on the HUD: " + shortPath(els[i].path) + " on " + shortPath(b.path));
  }
  for (size_t i = 0; i < els.size(); ++i) {
    const eng::UIElement& a = els[i];
    if (!a.takesTaps) continue;
    for (size_t j = 0; j < els.size(); ++j) {
      const eng::UIElement& b = els[j];
      if (i == j || b.alpha < 0.05f || related(a.path, b.path) || !overlap(a.rect, b.rect)) continue;
      if (inside(a.rect, b.rect) || inside(b.rect, a.rect)) continue;
      if (j > i) {
        out.push_back(std::string(b.takesTaps ? "interactive overlap: " : "covered in part: ") + shortPath(a.path) +
                      " under " + shortPath(b.path));
        continue;
      }
      if (hiddenBetween(j, i)) continue;
      if (b.takesTaps) continue;  // the pair was reported from b's side
      if (b.kind == "label" && a.alpha >= 0.05f) out.push_back("text under a widget: " + shortPath(b.path) + " under " + shortPath(a.path));
    }
  }
  return out;
}

/// One screen the player can bring up, and how it goes away again.
struct Screen {
  const char* name;
  std::function<void()> open, close;
  /// A card shown while a finger holds an item: it lies over the list by design,
  /// so only its text and its place on screen are checked.
  bool heldCard = false;
};

class ScreenLayout : public GameTest {
 protected:
  void TearDown() override {
    eng::setGlyphMetrics(nullptr);
    GameTest::TearDown();
  }
  /// Lays `s` out at every size in the current language; faults go to `found`.
  void check(const Screen& s, int lan) {
    s.open();
    frames(2);
    for (const ScreenSize& z : kSizes) {
      eng::Screen::width = z.w;
      eng::Screen::height = z.h;
      frames(1);  // world-space labels follow the camera of this size
      for (const std::string& f : faultsOf(eng::UISystem::captureTree(), lan))
        if (!s.heldCard || f.rfind("text overflows", 0) == 0 || f.rfind("off screen", 0) == 0)
          found[s.name + std::string(": ") + f].insert(std::to_string(z.w) + "x" + std::to_string(z.h) + "/" +
                                                     std::to_string(lan));
    }
    if (s.close) s.close();
    frames(1);
  }
  /// Every line of every dialog the game plays, in the talk frame: the scripted
  /// dialogs, each character's everyday talk and the hall cutscene's three.
  void checkDialogs(int lan) {
    StoryUIManager* story = StoryUIManager::inst;
    NpcDialogPanel* npc = NpcDialogPanel::inst;
    auto playThrough = [&](const char* name, const std::function<void()>& start) {
      start();
      for (int line = 0; StoryUIManager::talkMode && line < 40; ++line) {
        check({name, [] {}, nullptr}, lan);
        story->clickDialog();
      }
      if (StoryUIManager::talkMode) story->closeTalk();
      if (PopupManager::inst->confirmShown) PopupManager::inst->clickCancel();  // after the ghost
      frames(1);
    };
    for (int id : {2, 3, 4, 5, 6, 102, 106, 110, 1001, 1002, 9001})
      playThrough("scripted dialog", [npc, id] { npc->gotoStory(id); });
    npc->reset();
    for (const auto& [speaker, talk] : npc->talkDict) {
      const std::vector<Talk> lines = *talk;
      playThrough("everyday talk", [story, lines] { story->setStoryList(lines); });
    }
    story->initEventStory();
    for (const std::vector<Talk>* l : {&story->story_1_1, &story->story_1_2, &story->story_1_3}) {
      const std::vector<Talk> lines = *l;
      playThrough("hall cutscene dialog", [story, lines] { story->setStoryList(lines); });
    }
    if (UIManager::inst) UIManager::inst->gotoFightMode();
  }
  std::string report() const {
    std::ostringstream os;
    for (const auto& [f, where] : found) {
      os << f << "  at";
      int n = 0;
      for (const std::string& w : where)
        if (n++ < 6) os << ' ' << w;
      if (where.size() > 6) os << " (+" << where.size() - 6 << ")";
      os << '\n';
    }
    return os.str();
  }
  std::map<std::string, std::set<std::string>> found;  ///< fault -> "WxH/language" where seen
};

TEST_F(ScreenLayout, EveryScreenFitsEverySizeInEveryLanguage) {
  ASSERT_TRUE(eng::useFontMetrics()) << "the desktop's fonts (fonts-dejavu-core, fonts-wqy-microhei) are needed";
  eng::AppOptions o = options(7);
  o.startCity = 1;
  ASSERT_NO_FATAL_FAILURE(start(o));
  ASSERT_TRUE(runUntilScene("base", 20));
  frames(30);
  GamePanels* p = GamePanels::inst;
  PopupManager* pop = PopupManager::inst;
  ASSERT_TRUE(p && pop && p->city && p->menu && p->evolute && p->talent && p->mission && p->wanted);
  ASSERT_NE(LanGridView::selectLan, nullptr);

  std::vector<Screen> hall = {
      {"hall HUD", [] {}, nullptr},
      {"menu", [p] { p->menu->show(); }, [p] { p->menu->hide(); }},
      {"languages", [p] { p->menu->show(); p->menu->clickBtnLan(); }, [p] { p->menu->hideLan(); p->menu->hide(); }},
      {"city map", [p] { p->city->show(); }, [p] { p->city->hide(); }},
      {"city map chapter 5", [p] { p->city->show(); p->city->showSubCityList(5); }, [p] { p->city->hide(); }},
      {"mission", [p] { p->mission->show(); }, [p] { p->mission->hide(); }},
      {"wanted", [p] { p->wanted->show(); }, [p] { p->wanted->hide(); }},
      {"city detail", [p] { p->city->show(); p->city->showCityDetail(&DataTableManager::cityTable.at(2)); },
       [p] { p->city->hide(); }},
      {"item info over the missions",
       [p, pop] {
         p->mission->show();
         pop->showSaleItemInfo("image/ui/icon_coin", DEF::getLLStr(TextIds::LABEL_STAMINA_POTION),
                               DEF::getLLStr(TextIds::NOTICE_SAVE_UNAVAILABLE));
       },
       [p, pop] {
         pop->hideSaleItemInfo();
         p->mission->hide();
       },
       true},
      {"quit question", [pop] { pop->showConfirmQuitGame(); }, [pop] { pop->clickCancel(); }},
      {"message", [pop] { pop->showMsg(DEF::getLLStr(TextIds::NOTICE_SAVE_UNAVAILABLE)); }, [pop] { pop->hideMsg(); }},
      {"rating question", [pop] { pop->showConfirmRating(); }, [pop] { pop->clickCancel(); }},
      {"daily cave question", [pop] { pop->showConfirmIncDailyCave(); }, [pop] { pop->clickCancel(); }},
      // The rewarded video: its loading panel, then the advert itself with its countdown.
      {"advert loading", [] { RewardVedio::inst->show(); }, [] { RewardVedio::inst->hide(); }},
      {"advert playing",
       [this] {
         RewardVedio::inst->show();
         runUntil([] { return eng::Adverts::showing(); }, 10);
       },
       [this, pop] {
         if (auto* o = app->world().findObjectOfType<AdOverlay>()) o->clickClose();
         runUntil([] { return !eng::Adverts::showing(); }, 2);
         // The reward flies from the hero to the coins and is gone before the next screen.
         runUntil([pop] {
           for (const auto& g : pop->goldFlyList)
             if (!g.enabled) return false;
           return true;
         }, PopupManager::kGoldFlySeconds + 1);
       }},
  };
  // The service panel of each hall character who talks, and each one's greeting bubble.
  for (int speaker : {NpcDialogPanel::NPC_DR, NpcDialogPanel::NPC_TRADER, NpcDialogPanel::NPC_THIEF,
                      NpcDialogPanel::NPC_GUARD, NpcDialogPanel::NPC_GHOST})
    hall.push_back({"NPC panel",
                    [speaker] {
                      NpcDialogPanel::inst->talkTo(speaker);  // the dialogs before have told every pending story
                      EXPECT_TRUE(NpcDialogPanel::inst->shown) << "no panel for speaker " << speaker;
                    },
                    [] { NpcDialogPanel::inst->hide(); }});
  hall.push_back({"NPC greetings",
                  [this] {
                    for (Npc* n : app->world().findObjectsOfType<Npc>()) n->showTalk(true);
                  },
                  [this] {
                    for (Npc* n : app->world().findObjectsOfType<Npc>()) n->showTalk(false);
                  }});
  for (int m = 0; m < 3; ++m) {
    hall.push_back({"evolution", [p, m] { p->evolute->showItem(m); }, [p] { p->evolute->hide(); }});
    hall.push_back({"talents", [p, m] { p->talent->showItem(m); }, [p] { p->talent->hide(); }});
    hall.push_back({"talent upgrade", [p, m] { p->talent->showItem(m); p->talent->showUpgrade(m, 2); },
                    [p] { p->talent->hideUpgrade(); p->talent->hide(); }});
  }
  // The rank-up banner comes over whatever panel is open, and hides by itself.
  eng::Node* rankUp = pop->canvasRoot()->find("rankUp");
  ASSERT_NE(rankUp, nullptr);
  for (int m = 0; m < 3; ++m)
    hall.push_back({"talents with rank-up", [p, pop, m] { p->talent->showItem(m); pop->showRankUp(m); },
                    [this, p, rankUp] {
                      p->talent->hide();
                      runUntil([rankUp] { return !rankUp->activeSelf(); }, PopupManager::kRankUpSeconds + 1);
                    }});
  ASSERT_NE(RewardVedio::inst, nullptr);
  ASSERT_NE(NpcDialogPanel::inst, nullptr);
  ASSERT_NE(StoryUIManager::inst, nullptr);
  for (int lan = 1; lan <= kLanguages; ++lan) {
    LanGridView::selectLan(lan);
    checkDialogs(lan);
    for (const Screen& s : hall) check(s, lan);
  }

  // The loading screen on the way to the city, with each of its hints.
  const ModelCity& c = DataTableManager::cityTable.at(1);
  SceneManager::curCity = &c;
  Root::inst->changeLevel();
  ASSERT_TRUE(runUntilScene("loading", 2));
  frames(2);
  LoadingCamera* loading = app->world().findObjectOfType<LoadingCamera>();
  ASSERT_TRUE(loading && loading->txtHint && loading->paidHint);
  for (int lan = 1; lan <= kLanguages; ++lan) {
    LanGridView::selectLan(lan);
    for (int hint = LoadingCamera::kFirstHint; hint <= LoadingCamera::kLastHint; ++hint)
      check({"loading screen",
             [loading, hint] {
               loading->loadingStartTime = eng::Time::time;  // holds while it is measured
               loading->txtHint->text = DEF::getLLStr(hint);
               loading->paidHint->setActive(true);  // shown to a player past the first ranks
             },
             nullptr},
            lan);
  }

  // A city: the fight HUD (fire area, skills, mini map), the popups a fight
  // brings, the stage-clear panel and the death screen.
  Root::inst->showLoadingFinished();  // as the loading screen ends, without its seconds of fade
  ASSERT_TRUE(runUntilScene(c.scene, 2));
  frames(20);
  UIManager* ui = UIManager::inst;
  ASSERT_NE(ui, nullptr);
  auto longText = [] { return DEF::getLLStr(TextIds::NOTICE_SAVE_UNAVAILABLE); };  // in the language of the moment
  std::vector<Screen> city = {
      {"city HUD", [] {}, nullptr},
      {"exit question", [pop] { pop->showExit(); }, [pop] { pop->hideExit(); }},
      {"back-to-base question", [pop] { pop->showConfirmGotoHall(); }, [pop] { pop->clickCancel(); }},
      {"skill info", [pop, longText] { pop->showSkillInfo(longText()); }, [pop] { pop->hideSkillInfo(); }},
      {"tip", [pop, longText] { pop->showTips(longText()); pop->showTipsTop(longText()); },
       [pop] { pop->tips.startTime = pop->tipsTop.startTime = PopupManager::kTipSeconds; }},  // they time out
      {"stage clear (first)", [ui] { ui->showStageClearPanel(0); },
       [ui] { ui->stageClearPanel.get()->setActive(false); }},
      {"stage clear (again)", [ui] { ui->showStageClearPanel(1); },
       [ui] { ui->stageClearPanel.get()->setActive(false); }},
  };
  for (int lan = 1; lan <= kLanguages; ++lan) {
    LanGridView::selectLan(lan);
    for (const Screen& s : city) check(s, lan);
  }
  // Hits on enemies at the edges and corners of the screen, with the coins a
  // kill flies from there: every number and reward label lies wholly on
  // screen and off the HUD, at every size.
  {
    eng::Camera* cam = Root::mainCamera.get();
    ASSERT_NE(cam, nullptr);
    Enemy* e = nullptr;
    for (auto& [id, ref] : SceneMap::inst->enemyMap)
      if (ref && !ref->isDead) e = ref.get();
    ASSERT_NE(e, nullptr) << "the city has no enemy";
    e->hp = 1e9f;  // takes every hit of the table and lives
    for (int lan : {1, 5}) {
      LanGridView::selectLan(lan);
      for (const ScreenSize& z : kSizes) {
        eng::Screen::width = z.w;
        eng::Screen::height = z.h;
        frames(1);
        const float W = float(z.w), H = float(z.h);
        const eng::Vec2 edges[] = {{1, H / 2}, {W - 1, H / 2}, {W / 2, H - 1}, {W / 2, 1},
                                   {1, 1},     {W - 1, 1},     {1, H - 1},     {W - 1, H - 1}};
        for (const eng::Vec2 at : edges) {
          eng::Vec3 o, d;
          cam->screenPointToRay(at, o, d);
          e->node()->setPosition(o + d * 12.0f);
          SceneManager::inst->shotTarget(e, 1);
          pop->addMoney(o + d * 12.0f, 5, PopupManager::MONEY_COIN, 0);
        }
        frames(3);
        for (const std::string& f : faultsOf(eng::UISystem::captureTree(), lan))
          found["hits at the screen edge: " + f].insert(std::to_string(z.w) + "x" + std::to_string(z.h) + "/" +
                                                         std::to_string(lan));
        runUntil([pop] {
          for (auto& r : pop->loseBloodEfts)
            if (r && r->onShow) return false;
          return true;
        }, 3);
      }
    }
  }
  ui->onDead();  // last: the death screen stays
  for (int lan = 1; lan <= kLanguages; ++lan) {
    LanGridView::selectLan(lan);
    check({"death screen", [] {}, nullptr}, lan);
  }
  eng::Screen::width = 1280;
  eng::Screen::height = 720;
  EXPECT_TRUE(found.empty()) << report();
}

// The opening cinematic a new player sees: each caption over its shot, with
// the skip button shown.
TEST_F(ScreenLayout, TheOpeningCinematicFitsEverySizeInEveryLanguage) {
  ASSERT_TRUE(eng::useFontMetrics()) << "the desktop's fonts (fonts-dejavu-core, fonts-wqy-microhei) are needed";
  ASSERT_NO_FATAL_FAILURE(start(options(7)));
  ASSERT_TRUE(runUntilScene("story", 20));
  eng::Node* host = app->world().find("Story");
  Story* story = host ? host->getComponent<Story>() : nullptr;
  ASSERT_TRUE(story && story->txtStory);
  ASSERT_TRUE(runUntil([story] { return story->skipShown(); }, 40));
  eng::Time::timeScale = 0;  // the shot holds while its captions are measured
  for (int lan = 1; lan <= kLanguages; ++lan) {
    // What the menu's language choice does; the menu is not there before the hall.
    StoreManager::actorInfo.lan = lan;
    DEF::resetLocal();
    for (int caption = Story::kFirstCaption; caption < Story::kFirstCaption + 10; ++caption)
      check({"cinematic caption", [story, caption] { story->txtStory->text = DEF::getLLStr(caption); }, nullptr}, lan);
  }
  eng::Time::timeScale = 1;
  eng::Screen::width = 1280;
  eng::Screen::height = 720;
  EXPECT_TRUE(found.empty()) << report();
}

}  // namespace
