// The defects the composition root and the shipped content mend, checked on
// the assembled game: real boot, shipped scenes, taps through the input queue,
// and what the player sees (widgets, tips) and hears (sounds started).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "actors/GameActor.h"
#include "actors/ScreenEffects.h"
#include "core/Localization.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "services/AdOverlay.h"
#include "services/MyAD.h"
#include "services/RewardVedio.h"
#include "services/SoundIds.h"
#include "services/SoundManager.h"
#include "tables/DataTableManager.h"
#include "ui/MaskManager.h"
#include "ui/PopupManager.h"

namespace {

class AssembledGame : public GameTest {
 protected:
  /// A new player's game, on the story scene.
  void startNew() {
    ASSERT_NO_FATAL_FAILURE(start(options(5)));
    ASSERT_TRUE(runUntilScene("story", 5));
  }
  /// A returning player in the hall.
  void startInHall() {
    eng::AppOptions o = options(5);
    o.startCity = 1;
    ASSERT_NO_FATAL_FAILURE(start(o));
    ASSERT_TRUE(runUntilScene("base", 20));
    frames(30);
  }
  /// Enters city `id` the way the loading screen ends (without its seconds of fade).
  void enterCity(int id) {
    const ModelCity& c = DataTableManager::cityTable.at(id);
    SceneManager::curCity = &c;
    Root::inst->nextScene = c.scene;
    Root::inst->showLoadingFinished();
    ASSERT_TRUE(runUntilScene(c.scene, 2));
    frames(20);
  }
  /// A tap (mouse down, then up a frame later) on the centre of `n` on screen.
  void tap(eng::Node* n) {
    ASSERT_NE(n, nullptr);
    auto* r = n->getComponent<eng::RectTransform>();
    ASSERT_NE(r, nullptr) << n->name;
    const eng::Vec2 p = r->screenRect().center();
    eng::InputEvent e;
    e.type = eng::InputEvent::Type::MouseDown;
    e.position = p;
    eng::Input::push(e);
    frames(1);
    e.type = eng::InputEvent::Type::MouseUp;
    eng::Input::push(e);
    frames(2);
  }
  static bool shown(const eng::Ref<eng::Node>& n) { return n.get() && n.get()->activeInHierarchy(); }
  static std::string text(const eng::Ref<eng::Label>& l) { return l.get() ? l.get()->text : "<none>"; }
  static float fill(const eng::Ref<eng::Image>& i) { return i.get() ? i.get()->fillAmount : -1; }
  static bool playing(int soundId) {
    SoundManager* s = SoundManager::inst;
    if (!s) return false;
    const eng::AudioClip* clip = s->sounds.at(size_t(soundId));
    return std::any_of(s->source.begin(), s->source.end(),
                       [&](eng::AudioChannel* c) { return c->isPlaying() && c->clip == clip; });
  }
};

TEST_F(AssembledGame, TheHudFollowsEnergyStaminaAndPotionsInACity) {
  ASSERT_NO_FATAL_FAILURE(startNew());
  ASSERT_NO_FATAL_FAILURE(enterCity(1));
  UIManager* ui = UIManager::inst;
  ASSERT_NE(ui, nullptr);
  GameActor* hero = Root::actor.get();
  ASSERT_NE(hero, nullptr);
  auto& a = StoreManager::actorInfo;
  // The store's changes, as firing, a skill and a pick-up make them.
  StoreManager::reduceEngry(24);
  EXPECT_EQ(text(ui->txtEng), std::to_string(int(a.m_eng))) << "the energy number follows";
  EXPECT_NEAR(fill(ui->engBar), a.m_eng / hero->m_max_engry, 1e-3) << "the energy bar follows";
  EXPECT_LT(fill(ui->engBar), 1.0f);
  StoreManager::costStrmina(30);
  EXPECT_NEAR(fill(ui->strBar), a.m_str / 100.0, 1e-3) << "the stamina bar follows";
  EXPECT_LT(fill(ui->strBar), 1.0f);
  StoreManager::addStn(2);
  EXPECT_EQ(text(ui->txtStnNum), std::to_string(a.stn)) << "the potion count follows";
}

TEST_F(AssembledGame, ARefusedQuickHealShowsTheStoresTipAndPlaysTheErrorSound) {
  ASSERT_NO_FATAL_FAILURE(startInHall());
  UIManager* ui = UIManager::inst;
  ASSERT_NE(ui, nullptr);
  StoreManager::actorInfo.coin = 0;
  StoreManager::actorInfo.m_hp = 10;
  frames(30);  // the HUD's 0.3 s refresh offers the heal
  ASSERT_TRUE(shown(ui->btnCure));
  tap(ui->btnCure.get());
  PopupManager* pm = PopupManager::inst;
  ASSERT_NE(pm, nullptr);
  EXPECT_TRUE(pm->tipsTop.shown);
  EXPECT_NE(pm->tipsTop.msgTxt.find(DEF::getLLStr(14)), std::string::npos) << pm->tipsTop.msgTxt;
  EXPECT_TRUE(playing(SoundIds::SOUND_ERROR));
  EXPECT_EQ(StoreManager::actorInfo.m_hp, 10);
}

TEST_F(AssembledGame, TheHallHoldsTheAdvertPanelAndTheBannerAndASkippedVideoPays) {
  ASSERT_NO_FATAL_FAILURE(startInHall());
  eng::World& w = app->world();
  // The promotion banner shows its first picture.
  eng::Node* banner = w.find("PromoUI/banner");
  ASSERT_NE(banner, nullptr);
  ASSERT_NE(banner->getComponent<MyAD>(), nullptr);
  EXPECT_EQ(banner->getComponent<eng::Image>()->sprite, "image/ad/banner1");
  EXPECT_TRUE(banner->activeInHierarchy());
  // The free-advert button opens the loading panel; the advert comes; closing it early pays.
  RewardVedio* rv = RewardVedio::inst;
  ASSERT_NE(rv, nullptr) << "no advert panel in the game UI";
  UIManager* ui = UIManager::inst;
  ASSERT_TRUE(shown(ui->btnADS)) << "a first video is offered";
  const int coins = StoreManager::actorInfo.coin, potions = StoreManager::actorInfo.stn;
  tap(ui->btnADS.get());
  ASSERT_TRUE(shown(rv->panel));
  EXPECT_NE(text(rv->txtLoading).find("Loading"), std::string::npos);
  ASSERT_TRUE(runUntil([] { return eng::Adverts::showing(); }, 10));
  EXPECT_FALSE(shown(rv->panel)) << "the panel gives way to the advert";
  eng::Node* host = w.find("AdvertOverlay");
  ASSERT_NE(host, nullptr);
  frames(3);
  eng::Node* overlay = host->getComponent<AdOverlay>()->overlay();
  ASSERT_NE(overlay, nullptr) << "the advert covers the game";
  eng::Node* close = overlay->find("close");
  ASSERT_NE(close, nullptr);
  tap(close);
  ASSERT_TRUE(runUntil([&] { return StoreManager::actorInfo.adtime == 1; }, 5));
  frames(10);
  EXPECT_EQ(StoreManager::actorInfo.coin, coins + 60) << "a skipped video pays like a finished one";
  EXPECT_EQ(StoreManager::actorInfo.stn, potions + 1);

  // A player who has watched one is offered the unrewarded placement on the next hall visit.
  ASSERT_TRUE(runUntil([] { return RewardVedio::shortRewardLoaded; }, 5));
  Root::inst->changeLevel();
  ASSERT_TRUE(runUntilScene("loading", 2));
  ASSERT_TRUE(runUntil([] { return eng::Adverts::showing(); }, 30)) << "no video on entering the hall";
  EXPECT_EQ(app->world().sceneName(), "base");
}

TEST_F(AssembledGame, TheGuidedTourSpotlightsEachStepUntilItEnds) {
  ASSERT_NO_FATAL_FAILURE(startNew());
  ASSERT_NO_FATAL_FAILURE(enterCity(1));
  MaskManager* m = MaskManager::inst;
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(MaskManager::onHint) << "a new player with 300 coins gets the tour";
  ASSERT_EQ(m->guide0.size(), m->guidePaths.size()) << "every step names a widget";
  std::vector<std::string> seen;
  for (int step = 0; step < 8 && MaskManager::onHint; ++step) {
    eng::Node* item = m->item.get();
    ASSERT_NE(item, nullptr);
    seen.push_back(item->name);
    EXPECT_TRUE(shown(m->mask));
    EXPECT_TRUE(shown(m->imgFrame));
    EXPECT_NE(m->shownHand(), nullptr);
    ASSERT_TRUE(item->activeInHierarchy()) << item->name << " is spotlit but hidden";
    tap(item);
  }
  EXPECT_FALSE(MaskManager::onHint) << "the tour ends after its last step";
  EXPECT_FALSE(shown(m->mask));
  EXPECT_EQ(seen, (std::vector<std::string>{"talentHero", "talent1", "btnUpgrade", "btnClose", "btnClose"}));
  EXPECT_EQ(StoreManager::actorInfo.hero.s1, 1) << "the tour bought the first talent";
}

// Cities where roofs, tanks and containers used to hide the hero.
class SeeThrough : public AssembledGame, public ::testing::WithParamInterface<int> {};

TEST_P(SeeThrough, EveryTallObstacleIsOnTheFadingLayerAndFadesBeforeTheHero) {
  ASSERT_NO_FATAL_FAILURE(startNew());
  ASSERT_NO_FATAL_FAILURE(enterCity(GetParam()));
  eng::World& w = app->world();
  GameActor* hero = Root::actor.get();
  ASSERT_NE(hero, nullptr);
  // Everything solid and visible that rises above the hero's head, other than the
  // creatures, is on the layer.
  std::vector<std::string> opaque;
  eng::Node* narrow = nullptr;  // the slimmest tall one, for the fade below
  float narrowW = 1e9f;
  std::vector<eng::Node*> todo = w.roots();
  while (!todo.empty()) {
    eng::Node* n = todo.back();
    todo.pop_back();
    for (size_t i = 0; i < n->childCount(); ++i) todo.push_back(n->child(i));
    auto* b = n->getComponent<eng::BoxCollider>();
    if (!b || b->isTrigger || !n->activeInHierarchy()) continue;
    if (n->layer() == 8 || n->layer() >= 10) continue;  // ground, creatures, hero, pet
    if (n->getComponentsInChildren<eng::MeshRenderer>(false).empty()) continue;  // an invisible bound
    const eng::Vec3 size = static_cast<const eng::Vec3&>(b->size) * n->lossyScale().y;
    if (size.y < 2.0f) continue;
    if (n->layer() != DEF::LAYER_SEE_THROUGH) {
      opaque.push_back((n->parent() ? n->parent()->name + "/" : std::string()) + n->name);
    } else if (size.y >= 4 && std::max(size.x, size.z) < narrowW) {
      narrowW = std::max(size.x, size.z);
      narrow = n;
    }
  }
  EXPECT_TRUE(opaque.empty()) << ::testing::PrintToString(opaque);
  ASSERT_NE(narrow, nullptr);

  // The hero just beyond it, seen from the camera: it fades to the see-through alpha.
  eng::Camera* cam = Root::mainCamera.get();
  ASSERT_NE(cam, nullptr);
  eng::Vec3 away = hero->node()->position() - cam->node()->position();
  away.y = 0;
  away = away * (1.0f / away.length());
  const eng::Vec3 base = narrow->position();
  const eng::Vec3 at{base.x + away.x * (narrowW * 0.5f + 1.0f), hero->node()->position().y,
                     base.z + away.z * (narrowW * 0.5f + 1.0f)};
  hero->node()->setPosition(at);
  Root::inst->resetCarema(at, true);
  frames(60);
  auto* x = cam->node()->getComponent<XrayEffect>();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->targetObject.get(), hero->node()) << "the pass looks at the hero";
  auto renderers = narrow->getComponentsInChildren<eng::MeshRenderer>(false);
  ASSERT_FALSE(renderers.empty());
  EXPECT_LT(x->alphaOf(renderers.front()->node()->id()), 0.5f) << narrow->name << " still hides the hero";
}

INSTANTIATE_TEST_SUITE_P(Cities, SeeThrough, ::testing::Values(1, 6, 7, 21, 28));

}  // namespace
