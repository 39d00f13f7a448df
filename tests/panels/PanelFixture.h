#pragma once
// The progression panels in a headless world with the shipped tables and
// templates: HUD, popups, sound and the panels as the first scene has them,
// a hero when a test needs one, and the profile stored in a temporary store.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "actors/GameActor.h"
#include "combat/SceneManager.h"
#include "core/DEF.h"
#include "core/EventManager.h"
#include "core/Root.h"
#include "platform/Audio.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/SceneIO.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "platform/UISystem.h"
#include "platform/World.h"
#include "profile/StoreHooks.h"
#include "profile/StoreManager.h"
#include "services/SoundManager.h"
#include "support/TempDir.h"
#include "tables/DataTableManager.h"
#include "core/Wiring.h"
#include "ui/GamePanels.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

namespace fs = std::filesystem;
inline const fs::path kAssets = fs::path(FC_SOURCE_DIR) / "assets";

class PanelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::Resources::setRoots(kAssets, kAssets / "built");
    DataTableManager::reset();
    DataTableManager::init();
    DEF::localSuportDic.clear();
    DEF::setLanguage();
  }
  static void TearDownTestSuite() {
    DataTableManager::reset();
    eng::Resources::useDefaultRoots();
  }

  void SetUp() override {
    eng::Time::reset();
    eng::Screen::reset();
    eng::Random::seed(4242);
    eng::SceneIO::clearCache();
    eng::Audio::reset();
    eng::UISystem::reset();
    eng::Resources::setRoots(kAssets, kAssets / "built");
    EventManager::resetForTests();
    GamePanels::resetStatics();
    Wiring::install();  // the seams the HUD and the panels meet through, as the boot installs them
    StoreManager::reset();
    ASSERT_EQ(prefs.open(dir.file("prefs.db")), eng::PrefsStatus::Ok);
    StoreManager::useStore(&prefs);
    StoreManager::loadState = StoreManager::LoadState::Empty;  // as boot leaves a fresh store
    StoreManager::actorInfo.lan = 1;
    StoreManager::actorInfo.sh = false;
    DEF::ON_FIGHT = false;
    world = std::make_unique<eng::World>();
    auto* managers = world->createNode("managers");
    sound = managers->addComponent<SoundManager>();
    hud = managers->addComponent<UIManager>();
    panels = managers->addComponent<GamePanels>();
    popups = managers->addComponent<PopupManager>();
    frames(1);
  }
  void TearDown() override {
    world.reset();
    Root::actor = nullptr;
    Root::pet = nullptr;
    SceneManager::curCity = nullptr;
    GamePanels::resetStatics();
    StoreHooks::reset();
    StoreManager::reset();
    eng::Audio::reset();
    eng::UISystem::reset();
    EventManager::resetForTests();
    DEF::ON_FIGHT = false;
    eng::Resources::useDefaultRoots();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world->step(1.0f / 55);
  }
  /// A live hero for the parts that need one (skills, rewards at its position).
  GameActor* spawnHero() {
    hero = world->createNode("hero")->addComponent<GameActor>();
    hero->maxHp = 400;
    Root::actor = hero;
    return hero;
  }
  /// Silences every channel, so the next sound can be told apart.
  void quiet() { eng::Audio::get().stopAll(); }
  /// True while the clip of sound `id` plays on some effect channel.
  bool playing(int id) const {
    const eng::AudioClip* clip = sound->sounds.at(size_t(id));
    return std::any_of(sound->source.begin(), sound->source.end(),
                       [&](eng::AudioChannel* c) { return c->isPlaying() && c->clip == clip; });
  }
  /// Writes the profile, forgets it, and reads it back from the store (a restart).
  void restart() {
    ASSERT_TRUE(StoreManager::saveByRoot());
    StoreManager::actorInfo = ActorInfo{};
    StoreManager::loadActor();
  }
  static bool active(const eng::Ref<eng::Node>& n) { return n.get() && n.get()->activeInHierarchy(); }
  static std::string text(const eng::Ref<eng::Label>& l) { return l.get() ? l.get()->text : "<none>"; }
  /// The root name of a template as it is built.
  std::string templateName(const std::string& path) {
    eng::Node* n = world->instantiate(path);
    std::string name = n->name;
    world->destroy(n);
    return name;
  }
  /// Names of the previews under a stage holder (live ones only).
  static std::vector<std::string> previews(eng::Node* holder) {
    std::vector<std::string> out;
    if (!holder) return out;
    for (size_t i = 0; i < holder->childCount(); ++i)
      if (holder->child(i)->activeSelf() && !holder->child(i)->destroying()) out.push_back(holder->child(i)->name);
    return out;
  }

  TempDir dir;
  eng::Prefs prefs;
  std::unique_ptr<eng::World> world;
  SoundManager* sound = nullptr;
  UIManager* hud = nullptr;
  GamePanels* panels = nullptr;
  PopupManager* popups = nullptr;
  GameActor* hero = nullptr;
};
