#include "platform/web/Web.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Render.h"
#include "platform/Time.h"
#include "platform/UISystem.h"
#include "platform/World.h"

namespace eng::web {
namespace {
std::function<bool()> gFrame;
std::function<void()> gDone;
std::function<void()> gHidden;
World* gWorld = nullptr;
std::string gProbe;

void tick() {
  if (gFrame && gFrame()) return;
  emscripten_cancel_main_loop();
  gFrame = nullptr;
  if (gDone) gDone();
  log("WEB", "the game has ended; reload the page to play again");
}
}  // namespace

void runMainLoop(std::function<bool()> frame, std::function<void()> done) {
  gFrame = std::move(frame);
  gDone = std::move(done);
  // 0 fps: the page's animation frames pace the loop (the display's rate).
  emscripten_set_main_loop(tick, 0, 1);
  std::abort();  // not reached: the loop above unwinds to the page
}

void onPageHidden(std::function<void()> fn) { gHidden = std::move(fn); }

void setProbedWorld(World* world) { gWorld = world; }

void persistData() { EM_ASM({ if (Module.fcPersist) Module.fcPersist(); }); }

void openUrl(const std::string& url) {
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
}

bool online() { return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0; }

std::string packOfScene(std::string_view scene) {
  const std::string name(scene);
  char* p = reinterpret_cast<char*>(EM_ASM_INT({
    var pack = Module.fcPacks ? Module.fcPacks.ofScene(UTF8ToString($0)) : "";
    return allocateUTF8(pack);
  }, name.c_str()));
  std::string out = p ? p : "";
  std::free(p);
  return out;
}

std::string packOfFile(const std::string& path) {
  char* p = reinterpret_cast<char*>(EM_ASM_INT({
    var pack = Module.fcPacks ? Module.fcPacks.ofFile(UTF8ToString($0)) : "";
    return allocateUTF8(pack);
  }, path.c_str()));
  std::string out = p ? p : "";
  std::free(p);
  return out;
}

packs::Status packStatus(const std::string& pack, bool fetch) {
  packs::Status st;
  st.name = pack;
  if (pack.empty()) return st;
  // [ready, failed, received, total] of the page's record of the package.
  const int flags = EM_ASM_INT({
    var s = Module.fcPacks ? Module.fcPacks.status(UTF8ToString($0), $1) : null;
    Module.fcPackLast = s;
    return !s ? 1 : (s.ready ? 1 : 0) | (s.failed ? 2 : 0);
  }, pack.c_str(), fetch ? 1 : 0);
  st.ready = (flags & 1) != 0;
  st.failed = (flags & 2) != 0;
  st.received = int64_t(EM_ASM_DOUBLE({ return Module.fcPackLast ? Module.fcPackLast.received : 0; }));
  st.total = int64_t(EM_ASM_DOUBLE({ return Module.fcPackLast ? Module.fcPackLast.total : 0; }));
  if (st.failed) {
    char* e = reinterpret_cast<char*>(EM_ASM_INT({ return allocateUTF8(String(Module.fcPackLast.error || "")); }));
    st.error = e ? e : "";
    std::free(e);
  }
  return st;
}

void packRetry(const std::string& pack) {
  EM_ASM({ if (Module.fcPacks) Module.fcPacks.retry(UTF8ToString($0)); }, pack.c_str());
}

DeviceFacts deviceFacts() {
  DeviceFacts f;
  f.pixelRatio = emscripten_get_device_pixel_ratio();
  f.touch = EM_ASM_INT({ return (navigator.maxTouchPoints || 0) > 0 ? 1 : 0; }) != 0;
  f.cssWidth = EM_ASM_INT({ return window.innerWidth; });
  f.cssHeight = EM_ASM_INT({ return window.innerHeight; });
  return f;
}

}  // namespace eng::web

// What the player sees, for the browser tests: the scene, the frame count, a node's world
// position (a path from its root, or "tag:Player" for the first active node so tagged), and the UI drawn this frame (sprites and texts with their boxes in
// CSS pixels from the top left). Returns JSON; "{}" before the game runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* fc_web_probe(const char* nodePath) {
  using nlohmann::json;
  using namespace eng;
  World* w = web::gWorld;
  if (!w) return "{}";
  json j;
  j["scene"] = w->sceneName();
  j["frame"] = Time::frameCount;  // the tests wait on frames drawn, never on the wall clock
  if (nodePath && *nodePath) {
    const std::string_view path(nodePath);
    Node* n = path.rfind("tag:", 0) == 0 ? w->findWithTag(path.substr(4)) : w->find(path);
    if (n) {
      Vec3 p = n->position();
      j["node"] = {{"x", p.x}, {"y", p.y}, {"z", p.z}, {"active", n->activeInHierarchy()}};
    }
  }
  const double dpr = std::max(0.1, emscripten_get_device_pixel_ratio());
  UIDrawList list;
  UISystem::buildDrawList(list);
  json ui = json::array();
  for (const UIDrawItem& it : list.items) {
    float x0 = it.corners[0].x, x1 = x0, y0 = it.corners[0].y, y1 = y0;
    for (const Vec2& c : it.corners) {
      x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
      y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    json e = {{"left", x0 / dpr}, {"top", (float(Screen::height) - y1) / dpr},
              {"right", x1 / dpr}, {"bottom", (float(Screen::height) - y0) / dpr}, {"alpha", it.color.a}};
    if (it.kind == UIDrawItem::Kind::Text) e["text"] = it.text;
    else e["sprite"] = it.sprite;
    if (Node* n = w->findById(it.nodeId)) e["name"] = n->name;
    ui.push_back(std::move(e));
  }
  j["ui"] = std::move(ui);
  // Device pixels of the UI (the canvas) and of the last frame's 3D view.
  j["screen"] = {{"w", Screen::width}, {"h", Screen::height}};
  j["view"] = {{"w", Screen::viewWidth}, {"h", Screen::viewHeight}};
  web::gProbe = j.dump();
  return web::gProbe.c_str();
}

// Called by the page (shell/pre.js) on pagehide and when it becomes hidden.
extern "C" EMSCRIPTEN_KEEPALIVE void fc_web_page_hidden() {
  if (eng::web::gHidden) eng::web::gHidden();
}
