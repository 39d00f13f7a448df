/*
 * Drives the real game through queued input events and reads the outcome back from a fresh capture
 * of the UI tree. A journey may first store a profile, then launches the game, and from there
 * taps, presses keys, walks or hands over to the automatic player. The waiting helpers step frames
 * until a condition holds or the given game time runs out. Failures are raised with ASSERT, which
 * leaves only the helper itself, so a caller that must stop as well wraps the call in
 * ASSERT_NO_FATAL_FAILURE.
 */
#include "Journey.h"

#include <filesystem>

#include "core/Root.h"
#include "platform/Render.h"
#include "actors/GameActor.h"
#include "actors/ThirdPersonControl.h"
#include "story/Npc.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "profile/StoreManager.h"
#include "services/AutoPlayer.h"
#include "tables/DataTableManager.h"

void Journey::prepareProfile(const std::function<void(ActorInfo&)>& edit) {
  eng::Prefs& st = eng::Prefs::shared();
  ASSERT_EQ(st.open((dir.path() / "prefs.db").string()), eng::PrefsStatus::Ok);
  // Defaults come first, so `edit` needs to set only the fields a journey cares about. It runs
  // after isNew is cleared and can therefore override that too.
  StoreManager::initUserInfo();
  StoreManager::actorInfo.isNew = false;  // a returning player has seen the story
  edit(StoreManager::actorInfo);
  ASSERT_TRUE(StoreManager::saveActor());
  ASSERT_EQ(st.flush(), eng::PrefsStatus::Ok);
  // Closing the store and resetting StoreManager leaves the next launch to open and load the
  // profile itself, as for a returning player. Call this before launch, not while a game is
  // running.
  st.close();
  StoreManager::reset();
}

void Journey::launch(const std::string& lang) {
  lang_ = lang;
  eng::AppOptions o = options(kSeed);
  o.lang = lang;
  ASSERT_NO_FATAL_FAILURE(start(o));
  // Cleared and attached only after the start, so the log holds no sounds from the boot itself,
  // and a second launch counts from zero again.
  sounds.started.clear();
  eng::Audio::get().setOutput(&sounds);
}

std::string Journey::text(const std::string& path) const {
  // `e` points into this captured tree, so the tree must stay in a local until the text has been
  // copied out.
  const eng::UITree t = ui();
  const eng::UIElement* e = t.find(path);
  return e ? e->text : "";
}

float Journey::fill(const std::string& path) const {
  const eng::UITree t = ui();
  const eng::UIElement* e = t.find(path);
  return e ? e->fill : -1;
}

std::vector<std::string> Journey::textsUnder(const std::string& name) const {
  std::vector<std::string> out;
  const eng::UITree t = ui();
  for (const eng::UIElement* e : t.under(name))
    if (!e->text.empty()) out.push_back(e->text);
  return out;
}

void Journey::tap(const std::string& path) {
  const eng::UITree t = ui();
  const eng::UIElement* e = t.find(path);
  ASSERT_NE(e, nullptr) << "'" << path << "' is not on screen in scene '" << scene() << "'";
  ASSERT_TRUE(e->takesTaps) << "'" << e->path << "' is shown but does not take taps";
  tapAt(e->rect.center());
}

void Journey::tapAt(eng::Vec2 px) {
  eng::InputEvent e;
  e.type = eng::InputEvent::Type::MouseDown;
  e.position = px;
  eng::Input::push(e);
  // Press and release go into separate frames, so the game sees the button held for one frame. The
  // release reuses the event and its position, which keeps the tap from becoming a drag.
  app->frame();
  e.type = eng::InputEvent::Type::MouseUp;
  eng::Input::push(e);
  app->frame();
}

void Journey::keyDown(eng::Key key) {
  eng::InputEvent e;
  e.type = eng::InputEvent::Type::KeyDown;
  e.key = key;
  // Only queues the event and runs no frame; the caller has to step the game for the key to take
  // effect. keyUp works the same way.
  eng::Input::push(e);
}

void Journey::keyUp(eng::Key key) {
  eng::InputEvent e;
  e.type = eng::InputEvent::Type::KeyUp;
  e.key = key;
  eng::Input::push(e);
}

void Journey::press(eng::Key key, double seconds) {
  keyDown(key);
  // The condition never holds, so runUntil simply lets the time pass with the key down. The extra
  // frame after keyUp delivers the release.
  runUntil([] { return false; }, seconds);
  keyUp(key);
  app->frame();
}

void Journey::waitFor(const std::function<bool()>& done, const std::string& what, double seconds) {
  // The player reads every dialog on the way: a tap on the talk frame shows the next line.
  double lastTap = -1;
  // `done` is tested before tapping, so no dialog is tapped needlessly, and again afterwards,
  // because a tap runs two frames of its own. lastTap starts at -1, so the first dialog is tapped
  // at once: at time 0 the gap is already 1 s, above the 0.5 s reading time.
  auto step = [&] {
    if (done()) return true;
    if (eng::Time::time - lastTap > kReadSeconds && shown("storyUI/talkFrame")) {
      lastTap = eng::Time::time;
      tap("storyUI/talkFrame");
    }
    return done();
  };
  ASSERT_TRUE(runUntil(step, seconds)) << "waited " << seconds << " s of game time for " << what << " (scene '"
                                       << scene() << "')";
}

void Journey::autoplayUntil(const std::function<bool()>& done, const std::string& what, double seconds) {
  eng::Node* bot = app->world().createNode("AutoPlayer");
  // The bot has to outlive scene changes, since a journey may go from the hall into a city.
  app->world().dontDestroyOnLoad(bot);
  bot->addComponent<AutoPlayer>()->untilCity = DEF::MAX_CITY;
  // The result is kept and asserted only after the clean-up, so the bot is gone and the keys and
  // stick are released even when the goal was not reached.
  const bool reached = runUntil(done, seconds);
  app->world().destroy(bot);
  // Let go of whatever the automatic player held.
  keyUp(eng::Key::Space);
  keyUp(eng::Key::Return);
  eng::Input::pushStick(0, 0);
  app->frame();
  ASSERT_TRUE(reached) << "the automatic player did not reach " << what << " within " << seconds
                       << " s of game time (scene '" << scene() << "')";
}

namespace {
Npc* findNpc(eng::World& w, int npcId) {
  for (eng::Node* r : w.roots())
    for (Npc* n : r->getComponentsInChildren<Npc>())
      if (n->npcID == npcId && n->node()->activeInHierarchy()) return n;
  return nullptr;
}
}  // namespace

void Journey::walkTowards(int npcId, float range, double seconds) {
  Npc* who = findNpc(app->world(), npcId);
  ASSERT_NE(who, nullptr) << "no character " << npcId << " in scene '" << scene() << "'";
  eng::InputEvent pad;
  pad.type = eng::InputEvent::Type::PadConnect;
  pad.text = "journey";
  eng::Input::push(pad);
  const bool near = runUntil([&] {
    GameActor* hero = Root::actor.get();
    if (!hero) return false;
    eng::Vec3 d = who->node()->position() - hero->position();
    // Height is dropped, so `range` is a distance on the ground.
    d.y = 0;
    if (d.length() <= range) return true;
    // The stick reads relative to the level's camera heading.
    ThirdPersonControl* tpc = hero->getComponent<ThirdPersonControl>();
    eng::Vec3 fwd = tpc ? tpc->forward : eng::Vec3{0, 0, 1};
    fwd.y = 0;
    // A camera looking straight down leaves almost no flat direction to normalise, so +z stands in
    // for it.
    fwd = fwd.sqrLength() > 1e-6f ? fwd.normalized() : eng::Vec3{0, 0, 1};
    const eng::Vec3 right{fwd.z, 0, -fwd.x};
    d = d.normalized();
    // Projects the direction onto the camera's right and forward axes. With fwd (1,0,0), right is
    // (0,0,-1), and a character towards +x gives the stick (0, 1), straight ahead. The heading is
    // worked out anew every frame, so the hero stays on course when the camera turns.
    eng::Input::pushStick(d.x * right.x + d.z * right.z, d.x * fwd.x + d.z * fwd.z);
    return false;
  }, seconds);
  // Centred whether or not the walk succeeded, otherwise the hero would keep walking; the frames
  // after it let the game take that in.
  eng::Input::pushStick(0, 0);
  frames(5);
  ASSERT_TRUE(near) << "the hero did not get within " << range << " wu of character " << npcId;
}

void Journey::tapNpc(int npcId) {
  Npc* who = findNpc(app->world(), npcId);
  ASSERT_NE(who, nullptr) << "no character " << npcId << " in scene '" << scene() << "'";
  eng::Camera* cam = Root::mainCamera.get();
  ASSERT_NE(cam, nullptr);
  // The body, a little above the feet.
  const eng::Vec3 p = cam->worldToScreenPoint(who->node()->position() + eng::Vec3{0, 1, 0});
  // A point behind the camera can still project to coordinates inside the screen, so the depth p.z
  // is checked along with the edges.
  ASSERT_TRUE(p.z > 0 && p.x >= 0 && p.y >= 0 && p.x < float(eng::Screen::width) && p.y < float(eng::Screen::height))
      << "character " << npcId << " is off screen";
  tapAt({p.x, p.y});
}

void Journey::travelToFirstCity() {
  const ModelCity* first = DataTableManager::cityTable.find(1);
  ASSERT_NE(first, nullptr);
  const std::string city = first->scene;
  // The scene name alone does not show that the hero exists, so Root::actor is required as well.
  ASSERT_NO_FATAL_FAILURE(autoplayUntil([&] { return scene() == city && Root::actor; }, "city 1"));
  // The level start has run once the hero stands in it.
  frames(5);
}
