/*
 * Simulates an advert provider by comparing stored times with the unscaled game clock; no timers
 * run. One shared State holds the settings, the placements' ready times, the advert on screen and
 * the results waiting for delivery. The order is configure(), initialise(), then show() once
 * isReady() agrees. An advert ends through finishShow(), which only queues its result, and pump()
 * later calls the handler, so without pump() no handler runs.
 */
#include "platform/Adverts.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Time.h"

namespace eng {
namespace {

struct Pending {
  std::function<void(AdResult)> done;
  AdResult result;
};

struct State {
  AdSettings s;
  bool initRequested = false;
  double initAt = 0;           // game time the service counts as initialised
  // Indexed by placementIndex(): 0 for "rewardedVideo", 1 for "video".
  double readyAt[2] = {0, 0};  // per placement: game time it is ready again
  bool onScreen = false;
  int shownPlacement = -1;
  double shownAt = 0;
  std::function<void(AdResult)> current;
  std::vector<Pending> queue;
};

State& st() {
  static State s;
  return s;
}

int placementIndex(const std::string& p) {
  if (p == "rewardedVideo") return 0;
  if (p == "video") return 1;
  return -1;
}

// Common end of every advert, whether failed, closed or run out. Only the placement just shown
// starts waiting again: ended at 20 s with readySeconds 1, it is ready from 21 s, while the other
// keeps its own time.
void finishShow(AdResult r) {
  auto& S = st();
  S.onScreen = false;
  if (S.shownPlacement >= 0) S.readyAt[S.shownPlacement] = Time::unscaledTime + S.s.readySeconds;
  S.shownPlacement = -1;
  // A show started with an empty callback queues nothing, so pump() can call every queued handler
  // without a check.
  if (S.current) S.queue.push_back({std::move(S.current), r});
  S.current = nullptr;
  log("ADS", "advert ended: ", r == AdResult::Finished ? "finished" : r == AdResult::Skipped ? "skipped" : "failed");
}

}  // namespace

AdSettings Adverts::loadSettings(const std::filesystem::path& file) {
  AdSettings s;
  std::error_code ec;
  // The error_code form does not throw, so a path that cannot be examined counts as missing and
  // yields the defaults.
  if (!std::filesystem::exists(file, ec)) return s;
  const std::string text = Resources::readFile(file, "advert settings");
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser reports a byte offset; turn it into line and column.
    size_t line = 1, col = 1;
    for (size_t i = 0; i < e.byte && i < text.size(); ++i) {
      if (text[i] == '\n') ++line, col = 1;
      else ++col;
    }
    throw DataError(Resources::displayPath(file), int(line), int(col), "not valid JSON; fix the syntax");
  }
  auto need = [&](const char* key, auto& out, auto check, const char* fix) {
    if (!j.contains(key)) return;
    try {
      out = j.at(key).get<std::decay_t<decltype(out)>>();
    } catch (const std::exception&) {
      throw DataError(Resources::displayPath(file), 1, 1, std::string("member \"") + key + "\" has the wrong type; " + fix);
    }
    if (!check(out)) throw DataError(Resources::displayPath(file), 1, 1, std::string("member \"") + key + "\" out of range; " + fix);
  };
  auto any = [](const auto&) { return true; };
  auto nonNeg = [](const auto& v) { return v >= 0; };
  need("provider", s.provider, [](const std::string& p) { return p == "local" || p == "none"; }, "use \"local\" or \"none\"");
  need("gameId", s.gameId, [](const std::string& g) { return !g.empty() && g.find_first_not_of("0123456789") == std::string::npos; }, "use decimal digits");
  need("testMode", s.testMode, any, "use true or false");
  need("rewardCoin", s.rewardCoin, nonNeg, "use a whole number >= 0");
  need("rewardPotion", s.rewardPotion, nonNeg, "use a whole number >= 0");
  need("initSeconds", s.initSeconds, nonNeg, "use seconds >= 0");
  need("readySeconds", s.readySeconds, nonNeg, "use seconds >= 0");
  need("durationSeconds", s.durationSeconds, nonNeg, "use seconds >= 0");
  need("fill", s.fill, any, "use true or false");
  need("fail", s.fail, any, "use true or false");
  return s;
}

void Adverts::configure(const AdSettings& s) {
  // Replacing the whole state also drops an advert on screen and any queued results without
  // calling their handlers, and initialise() is needed again.
  st() = State{};
  st().s = s;
}

const AdSettings& Adverts::settings() { return st().s; }

bool Adverts::isSupported() { return st().s.provider == "local"; }

void Adverts::initialise(const std::string& gameId, bool testMode) {
  auto& S = st();
  if (!isSupported()) return;
  // A repeated call must not push the times back. With the defaults, a call at 10 s gives
  // initialised at 10.5 s and both placements ready at 11.5 s.
  if (S.initRequested) return;
  S.initRequested = true;
  S.initAt = Time::unscaledTime + S.s.initSeconds;
  S.readyAt[0] = S.readyAt[1] = S.initAt + S.s.readySeconds;
  log("ADS", "initialise game ", gameId, testMode ? " (test mode)" : "");
}

bool Adverts::isInitialised() { return st().initRequested && Time::unscaledTime >= st().initAt; }

bool Adverts::isReady(const std::string& placement) {
  auto& S = st();
  const int i = placementIndex(placement);
  // An advert on screen blocks both placements, and an unknown name is simply never ready.
  if (i < 0 || !isInitialised() || !S.s.fill || S.onScreen) return false;
  return Time::unscaledTime >= S.readyAt[i];
}

bool Adverts::show(const std::string& placement, std::function<void(AdResult)> done) {
  auto& S = st();
  if (!isReady(placement)) return false;
  S.onScreen = true;
  S.shownPlacement = placementIndex(placement);
  S.shownAt = Time::unscaledTime;
  S.current = std::move(done);
  log("ADS", "show ", placement);
  // A forced failure ends within this call yet still returns true, because the show was accepted;
  // its handler gets Failed from pump() like any other result.
  if (S.s.fail) finishShow(AdResult::Failed);
  return true;
}

bool Adverts::showing() { return st().onScreen; }

double Adverts::remaining() {
  auto& S = st();
  if (!S.onScreen) return 0;
  const double left = S.s.durationSeconds - (Time::unscaledTime - S.shownAt);
  // The advert stays on screen until pump() or a close ends it, so the clock may already be past
  // its end.
  return left < 0 ? 0 : left;
}

void Adverts::closeByPlayer() {
  if (!st().onScreen) return;
  // The outcome is settled before finishShow() clears the screen state: a 15 s advert closed after
  // 6 s has 9 s left and is Skipped.
  finishShow(remaining() > 0 ? AdResult::Skipped : AdResult::Finished);
}

void Adverts::pump(double now) {
  auto& S = st();
  if (S.onScreen && now - S.shownAt >= S.s.durationSeconds) finishShow(AdResult::Finished);
  // The queue is emptied before any handler runs, so a handler may call show() or configure()
  // without disturbing this loop. A result queued meanwhile waits for the next pump().
  auto due = std::move(S.queue);
  S.queue.clear();
  for (auto& p : due) {
    // Caught per handler, so one that throws a standard exception does not cost the others their
    // results.
    try {
      p.done(p.result);
    } catch (const std::exception& e) {
      logWarn("ADS", "result handler failed: ", e.what());
    }
  }
}

}  // namespace eng
