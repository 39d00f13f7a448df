// Every screen of the assembled game at every screen shape the game supports,
// in all eleven languages, measured with the fonts the window draws with: the
// HUD in the hall and in a city, each progression panel and popup opened by
// its real open call. On each, as the UI tree shows it: no two interactive
// elements overlap in part, nothing interactive is partly covered by another
// visible element, everything lies on screen, and no text overflows its box.
//
// One boot lays out all of it in process (a relayout per size, a relabel per
// language), so the whole table costs seconds, not hundreds of boots.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "combat/SceneManager.h"
#include "core/Root.h"
#include "ui/UIManager.h"
#include "ui/CityPanelView.h"
#include "ui/EvolutePanelView.h"
#include "ui/GamePanels.h"
#include "ui/MenuPanelView.h"
#include "ui/MissionPanelView.h"
#include "ui/PopupManager.h"
#include "ui/TalentPanelView.h"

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

/// What is wrong with one screen as the player sees it. A widget the player can
/// reach (the topmost hit at its centre) must not be partly covered by anything
/// drawn over it, must not partly overlap another interactive element, and must
/// not hide text drawn under it; whole containment is layering (a button on its
/// panel, a cell in its list), and what lies wholly under a dim drawn later
/// (a modal's backdrop) is out of play. Everything but plain-colour dims lies wholly on
/// screen, and no text overflows its box.
std::vector<std::string> faultsOf(const eng::UITree& t) {
  std::vector<std::string> out;
  const auto& els = t.elements;
  for (const eng::UIElement& e : els) {
    const bool backdrop = e.kind == "image" && !e.interactive && (e.sprite.empty() || e.sprite == "image/ui/white");
    if (e.offScreen && !backdrop) out.push_back("off screen: " + shortPath(e.path));
    if (e.overflows) out.push_back("text overflows: " + shortPath(e.path) + " \"" + e.text + "\"");
  }
  // Something opaque enough drawn between j and i over the whole of j (a modal's dim) puts j out of play.
  auto hiddenBetween = [&](size_t j, size_t i) {
    for (size_t k = j + 1; k < i; ++k)
      if (els[k].kind != "label" && els[k].alpha >= 0.3f && inside(els[j].rect, els[k].rect) && !related(els[j].path, els[k].path))
        return true;
    return false;
  };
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
      for (const std::string& f : faultsOf(eng::UISystem::captureTree()))
        if (!s.heldCard || f.rfind("text overflows", 0) == 0 || f.rfind("off screen", 0) == 0)
          found[s.name + std::string(": ") + f].insert(std::to_string(z.w) + "x" + std::to_string(z.h) + "/" +
                                                     std::to_string(lan));
    }
    if (s.close) s.close();
    frames(1);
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
  };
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
  for (int lan = 1; lan <= kLanguages; ++lan) {
    LanGridView::selectLan(lan);
    for (const Screen& s : hall) check(s, lan);
  }

  // A city: the fight HUD (fire area, skills, mini map), the popups a fight
  // brings, the stage-clear panel and the death screen.
  const ModelCity& c = DataTableManager::cityTable.at(1);
  SceneManager::curCity = &c;
  Root::inst->nextScene = c.scene;
  Root::inst->showLoadingFinished();  // as the loading screen ends, without its seconds of fade
  ASSERT_TRUE(runUntilScene(c.scene, 2));
  frames(20);
  UIManager* ui = UIManager::inst;
  ASSERT_NE(ui, nullptr);
  const std::string longText = DEF::getLLStr(TextIds::NOTICE_SAVE_UNAVAILABLE);
  std::vector<Screen> city = {
      {"city HUD", [] {}, nullptr},
      {"exit question", [pop] { pop->showExit(); }, [pop] { pop->hideExit(); }},
      {"back-to-base question", [pop] { pop->showConfirmGotoHall(); }, [pop] { pop->clickCancel(); }},
      {"skill info", [pop, longText] { pop->showSkillInfo(longText); }, [pop] { pop->hideSkillInfo(); }},
      {"tip", [pop, longText] { pop->showTips(longText); pop->showTipsTop(longText); }, nullptr},
      {"stage clear (first)", [ui] { ui->showStageClearPanel(0); },
       [ui] { ui->stageClearPanel.get()->setActive(false); }},
      {"stage clear (again)", [ui] { ui->showStageClearPanel(1); },
       [ui] { ui->stageClearPanel.get()->setActive(false); }},
  };
  for (int lan = 1; lan <= kLanguages; ++lan) {
    LanGridView::selectLan(lan);
    for (const Screen& s : city) check(s, lan);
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

}  // namespace
