// The rewarded-video cycle, its reward and cooldown, the loading panel and the
// promotion banner, on the local advert provider in a headless world.
#include <fstream>

#include "support/EngineFixture.h"
#include "support/ShippedTexts.h"
#include "support/TempDir.h"

#include "core/DEF.h"
#include "platform/Adverts.h"
#include "platform/Services.h"
#include "profile/StoreManager.h"
#include "platform/UI.h"
#include "services/AdOverlay.h"
#include "services/MyAD.h"
#include "services/RewardVedio.h"
#include "ui/PopupManager.h"

namespace {

// Runs the rewarded advert from loading panel to payout on simulated time, then checks the banner,
// the settings reader and the overlay. The fixture's input hook pumps the advert provider once per
// frame, so an advert only moves on while a test advances frames. Tests that play a video open the
// panel, wait until the advert shows and compare the player's balance before and after. Store,
// panel flags, advert settings and reachability are static state shared between tests, so set-up
// puts in known values and tear-down clears most of them. The settings here keep loading under a
// second and the video at 3 s.
eng::AdSettings quickAds() {
  eng::AdSettings s;
  s.rewardCoin = 60;
  s.rewardPotion = 2;
  s.initSeconds = 0.2;
  s.readySeconds = 0.4;
  s.durationSeconds = 3;
  return s;
}

}  // namespace

class AdvertsTest : public EngineTest {
 protected:
  // The base set-up comes first because it provides the world that the hook and the nodes are
  // added to. Reachability is forced to 1 (online) here; the offline tests switch it to 0, and
  // tear-down puts back -1.
  void SetUp() override {
    EngineTest::SetUp();
    StoreManager::reset();
    loadShippedTexts();  // what the panel and the overlay say
    RewardVedio::resetStatics();
    eng::Services::reachableOverride = 1;
    eng::Adverts::configure(quickAds());
    // The provider is given unscaled time, so a changed game time scale neither stretches nor
    // stops an advert.
    world->addHook(eng::Phase::Input, [](float) { eng::Adverts::pump(eng::Time::unscaledTime); });
    auto* ui = world->createNode("ui");
    popups = ui->addComponent<PopupManager>();
    panel = ui->addComponent<RewardVedio>();
    frames(1);
  }
  // Statics outlive the fixture object, so they are cleared here for whatever test runs next,
  // before the base class takes down the world.
  void TearDown() override {
    eng::Services::reachableOverride = -1;
    RewardVedio::resetStatics();
    StoreManager::reset();
    DataTableManager::reset();
    EngineTest::TearDown();
  }
  /// Opens the loading panel and plays until the advert is on screen (or `limit` s pass).
  bool openPanelUntilShowing(double limit = 5) {
    panel->show();
    // The deadline is simulated time, which only the frames in the loop advance, so an advert that
    // never loads ends the wait after `limit` instead of hanging the test.
    const double end = eng::Time::time + limit;
    while (!eng::Adverts::showing() && eng::Time::time < end) frames(1);
    // False means the wait timed out. Callers wrap this in ASSERT_TRUE, since their later checks
    // mean nothing without an advert on screen.
    return eng::Adverts::showing();
  }
  PopupManager* popups = nullptr;
  RewardVedio* panel = nullptr;
};

TEST_F(AdvertsTest, RewardGrowsByOnePerVideoAndIsCappedAt300) {
  // Each video watched before adds one coin to the base, and the total is clipped at 300: 60 + 7
  // gives 67, 295 + 4 gives 299, 295 + 5 lands exactly on 300, and 295 + 90 would be 385 but pays
  // 300.
  struct Case {
    int base, watchedBefore, coins;
  } cases[] = {{60, 0, 60}, {60, 1, 61}, {60, 7, 67}, {295, 4, 299}, {295, 5, 300}, {295, 90, 300}};
  for (const auto& c : cases) {
    // Resetting has to come before adtime is set below, and it keeps one case's balance out of the
    // next.
    StoreManager::reset();
    auto s = quickAds();
    s.rewardCoin = c.base;
    eng::Adverts::configure(s);
    StoreManager::actorInfo.adtime = c.watchedBefore;
    const int coin0 = StoreManager::actorInfo.coin, stn0 = StoreManager::actorInfo.stn;
    // The reward is granted directly, with no advert played, so only the arithmetic is under test.
    RewardVedio::grantReward({});
    EXPECT_EQ(StoreManager::actorInfo.coin - coin0, c.coins) << "base " << c.base << ", watched " << c.watchedBefore;
    // The potion part stays at the configured 2 however many videos came before; only the coins
    // grow.
    EXPECT_EQ(StoreManager::actorInfo.stn - stn0, 2);
    EXPECT_EQ(StoreManager::actorInfo.adtime, c.watchedBefore + 1);
    EXPECT_TRUE(StoreManager::saveFlag);
  }
}

TEST_F(AdvertsTest, CooldownFollowsEveryThirdVideo) {
  // The count carries over from one grant to the next, so the cooldown is due after videos 3 and
  // 6.
  for (int video = 1; video <= 7; ++video) {
    RewardVedio::grantReward({});
    const bool cooled = video % 3 == 0;
    // No frames run between the grants, so nothing can count the delay down. The 0 expected after
    // video 4 therefore has to be written by the grant itself.
    EXPECT_EQ(StoreManager::actorInfo.addelay, cooled ? RewardVedio::kCooldownSeconds : 0) << "after video " << video;
  }
}

TEST_F(AdvertsTest, WatchedVideoPaysOnceAndStartsANewCycle) {
  ASSERT_TRUE(openPanelUntilShowing());
  EXPECT_FALSE(panel->visible) << "the panel hides when the advert starts";
  EXPECT_FLOAT_EQ(panel->baseV, 1);
  // Taken while the advert is on screen, so a reward paid at the start of the video instead of its
  // end would show up as a missing 60 below.
  const int coin0 = StoreManager::actorInfo.coin;
  // The extra 0.1 s gives the provider a few pumps past the 3 s mark to close the advert and
  // deliver the result.
  run(quickAds().durationSeconds + 0.1);
  EXPECT_FALSE(eng::Adverts::showing());
  EXPECT_EQ(StoreManager::actorInfo.coin - coin0, 60);
  EXPECT_EQ(StoreManager::actorInfo.adtime, 1);
  // Both flags must drop after a payout, so the next video has to go through initialisation and
  // loading again.
  EXPECT_FALSE(RewardVedio::rewardLoaded);
  EXPECT_FALSE(RewardVedio::adServiceInited);
  // Two seconds outlast the 0.2 s and 0.4 s loading delays, so a repeated payout from a restarted
  // cycle would be caught.
  run(2);
  EXPECT_EQ(StoreManager::actorInfo.coin - coin0, 60) << "paid exactly once";
}

TEST_F(AdvertsTest, SkippedVideoPaysLikeAFinishedOneAndAFailedOneNothing) {
  // Closed early by the player: the same reward as a finished video.
  ASSERT_TRUE(openPanelUntilShowing());
  // One second into a 3 s video, so the close below really is an early one.
  run(1);
  eng::Adverts::closeByPlayer();
  frames(2);
  // Set-up reset the store, so a default ActorInfo gives the starting balance and no snapshot is
  // needed.
  EXPECT_EQ(StoreManager::actorInfo.coin, ActorInfo{}.coin + 60);
  EXPECT_EQ(StoreManager::actorInfo.stn, ActorInfo{}.stn + 2);
  EXPECT_EQ(StoreManager::actorInfo.adtime, 1);
  EXPECT_FALSE(RewardVedio::rewardLoaded);
  const int coinsAfterSkip = StoreManager::actorInfo.coin;

  // A provider that fails every advert.
  auto s = quickAds();
  s.fail = true;
  eng::Adverts::configure(s);
  // Clears what the skipped video left behind, so the failing provider is met from a fresh start.
  RewardVedio::resetStatics();
  panel = world->find("ui")->getComponent<RewardVedio>();
  panel->show();
  run(3);
  EXPECT_EQ(StoreManager::actorInfo.coin, coinsAfterSkip);
  EXPECT_TRUE(popups->msgShown);
  EXPECT_EQ(popups->msgText, "Video loading failed!");
}

TEST_F(AdvertsTest, OfflineWithNothingLoadedRepeatsTheTipAndNeverShows) {
  eng::Services::reachableOverride = 0;
  panel->show();
  int tipsSeen = 0;
  // Larger than any real age, so the first tip to appear counts as fresh.
  double lastAge = 1e9;
  // 55 frames make one simulated second, so this plays five seconds.
  for (int i = 0; i < 55 * 5; ++i) {
    frames(1);
    popups->update();  // as Root does every frame
    // While a tip stays up its age only grows; a drop, say from 0.9 to 0, means a new tip replaced
    // it, even if the old one never disappeared in between.
    if (popups->tips.shown && popups->tips.startTime < lastAge) ++tipsSeen;  // a fresh tip restarts its age
    lastAge = popups->tips.shown ? popups->tips.startTime : 1e9;
    EXPECT_FALSE(eng::Adverts::showing());
  }
  EXPECT_GE(tipsSeen, 4);
  EXPECT_LE(tipsSeen, 6) << "about one tip a second";
}

TEST_F(AdvertsTest, LoadingPanelTimesOutWithoutFill) {
  auto s = quickAds();
  s.fill = false;
  eng::Adverts::configure(s);
  panel->show();
  // The two runs bracket the limit: one second before it the panel must still be open, one second
  // after it the panel must be gone.
  run(RewardVedio::kLoadingTimeout - 1);
  EXPECT_TRUE(panel->visible);
  run(2);
  EXPECT_FALSE(panel->visible) << "the panel closes after its timeout";
  EXPECT_TRUE(popups->tips.shown);
}

TEST_F(AdvertsTest, LoadingLabelCyclesItsDots) {
  // Offline, no advert can start and hide the panel, so the label keeps running for the whole two
  // seconds.
  eng::Services::reachableOverride = 0;
  panel->show();
  std::vector<std::string> seen;
  for (int i = 0; i < 55 * 2; ++i) {
    frames(1);
    // Only changes are stored, so each entry is one step of the label: no dots, one, two, three,
    // then none again at index 4.
    if (seen.empty() || seen.back() != panel->loadingText()) seen.push_back(panel->loadingText());
  }
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(seen[0], "Loading");
  EXPECT_EQ(seen[1], "Loading.");
  EXPECT_EQ(seen[3], "Loading...");
  EXPECT_EQ(seen[4], "Loading");
}

TEST_F(AdvertsTest, BannerCyclesPicturesAndKeepsASingleOne) {
  auto* n = world->createNode("banner");
  // The node stays inactive until its pictures are set, so the component does not start on an
  // empty list.
  n->setActive(false);
  auto* ad = n->addComponent<MyAD>();
  ad->images = {"a", "b", "c"};
  n->setActive(true);
  frames(1);
  EXPECT_EQ(ad->icon, "image/ad/a");
  EXPECT_GE(ad->maxDelay, 3);
  EXPECT_LE(ad->maxDelay, 4);
  std::vector<std::string> shown{ad->icon};
  // Three changes at no more than 4 s each take at most 12 s, so 13 s is enough to see the wrap
  // back to the first picture.
  for (int i = 0; i < 55 * 13; ++i) {
    frames(1);
    if (shown.back() != ad->icon) shown.push_back(ad->icon);
  }
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown[1], "image/ad/b");
  EXPECT_EQ(shown[2], "image/ad/c");
  EXPECT_EQ(shown[3], "image/ad/a") << "wraps after the last picture";

  ad->images = {"only"};
  ad->id = 0;
  // Longer than two of the longest delays, so the banner has had its chance to change and must
  // still show the single picture.
  run(10);
  EXPECT_EQ(ad->icon, "image/ad/only");
}

TEST(AdvertSettings, MalformedFilesNameTheProblem) {
  TempDir dir;
  // `expect` is a piece of the error message. ":3:" is the line number, as the stray word stands
  // on the third line of its text.
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {"{\n  \"rewardCoin\": 5,\n  oops\n}", ":3:"},
      {"{\"rewardCoin\": -1}", "rewardCoin"},
      {"{\"gameId\": \"12a\"}", "gameId"},
      {"{\"provider\": \"other\"}", "provider"},
      {"{\"fill\": 3}", "fill"},
  };
  for (const auto& c : cases) {
    const std::string f = dir.file("adverts.json");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // it is loaded. Opening it also truncates the previous case's file.
    std::ofstream(f) << c.text;
    try {
      eng::Adverts::loadSettings(f);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const eng::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
    }
  }
  // A missing file is not an error; the defaults apply.
  EXPECT_EQ(eng::Adverts::loadSettings(dir.file("absent.json")).provider, "local");
  EXPECT_EQ(eng::Adverts::loadSettings(FC_SOURCE_DIR "/assets/config/adverts.json").gameId, "3810472");
}

TEST_F(AdvertsTest, OverlayCoversTheGameWhileShowingAndItsCloseButtonSkips) {
  auto* host = world->createNode("ads");
  auto* overlay = host->addComponent<AdOverlay>();
  ASSERT_TRUE(openPanelUntilShowing());
  frames(2);
  ASSERT_NE(overlay->overlay(), nullptr);
  auto* label = overlay->overlay()->find("countdown")->getComponent<eng::Label>();
  // Some frames of the 3 s have already gone, so the countdown must not round down, or it would
  // read 2 here.
  EXPECT_EQ(label->text, "Reward in 3 s");
  run(1);
  overlay->clickClose();
  frames(2);
  EXPECT_FALSE(eng::Adverts::showing());
  EXPECT_EQ(overlay->overlay(), nullptr) << "the overlay goes with the advert";
  EXPECT_EQ(StoreManager::actorInfo.adtime, 1) << "closed early: a skip, paid like a finished video";
}
