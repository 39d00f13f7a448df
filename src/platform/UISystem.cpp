/*
 * Keeps the registry of enabled canvases, lays their node trees out, and turns pointer input into
 * handler calls. One walk, layout(), rebuilds drawables_ back to front; buildDrawList emits that
 * list forwards, while the hit test reads it backwards. Both run the layout themselves, so callers
 * need not order them. Device events wait in queue_ until the Phase::Input hook drains them into
 * the pointer functions, which keep one Press per pointer id from down to up or cancel. All state
 * is static and shared by every world.
 */
#include "platform/UISystem.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/UIWidgets.h"

namespace eng {

// --- canvases -----------------------------------------------------------------

uint64_t UISystem::addCanvas(Canvas* c) {
  // Removing first keeps a canvas from being listed twice. The serial grows with each call, so a
  // canvas added again gets a higher number than those added before it.
  removeCanvas(c);
  canvases_.push_back(c);
  return canvasSerial_++;
}

void UISystem::removeCanvas(Canvas* c) {
  // Empty references are swept out on the same pass, so the list does not collect dead canvases.
  std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return !r || r.get() == c; });
}

std::vector<Canvas*> UISystem::canvases() {
  std::vector<Canvas*> out;
  for (auto& r : canvases_)
    if (Canvas* c = r.get(); c && c->isActiveAndEnabled()) out.push_back(c);
  // Lower sortOrder comes first, so it is drawn first and hit last. With (order, serial) pairs
  // (1,0), (0,2), (0,1) the result is (0,1), (0,2), (1,0).
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->enableSerial() < b->enableSerial();
  });
  return out;
}

// --- layout -------------------------------------------------------------------

void UISystem::visit(Node* n, const UIFrame& parent, Visit v, bool isCanvasRoot, const UIFrame* canvasFrame) {
  // Visit is passed by value: what a node changes in it reaches its own subtree but not its
  // siblings.
  if (!n->activeSelf()) return;
  // One pass over the components: this runs for every element on every pointer event.
  RectTransform* rt = nullptr;
  LayoutGroup* lg = nullptr;
  CanvasGroup* group = nullptr;
  bool mask = false;
  using Role = Component::UiRole;
  // This pass only collects, so returning at a nested canvas leaves nothing half done. A disabled
  // layout or group is passed over; among several enabled ones the last wins.
  for (auto& c : n->components()) {
    Component* p = c.get();
    switch (p->uiRole()) {
      case Role::Rect: rt = static_cast<RectTransform*>(p); break;
      case Role::Layout: lg = p->enabled() ? static_cast<LayoutGroup*>(p) : lg; break;
      case Role::Group: group = p->enabled() ? static_cast<CanvasGroup*>(p) : group; break;
      case Role::Mask: mask = mask || p->enabled(); break;
      case Role::Canvas:
        if (!isCanvasRoot) return;  // a nested canvas lays out on its own
        break;
      default: break;
    }
  }
  UIFrame f = isCanvasRoot ? *canvasFrame : childFrame(n, rt, parent);
  if (lg) {
    // Fitting needs a width, which comes from the first frame; the frame is then computed again so
    // that arrange() and the children work from the fitted rect. A canvas root keeps the frame it
    // was given.
    if (lg->fitContent && !isCanvasRoot) {
      lg->fit(f.rect.width());
      f = childFrame(n, rt, parent);
    }
    lg->arrange(f.rect);
  }
  if (rt) rt->cached_ = f;
  // Runs before the graphics are listed, so a group also affects its own node. Alpha multiplies
  // down the tree (0.5 inside 0.5 gives 0.25), and a flag once switched off stays off below.
  if (group) {
    v.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    v.interactable = v.interactable && group->interactable;
    v.blocks = v.blocks && group->blocksRaycasts;
  }
  for (auto& c : n->components()) {
    Component* p = c.get();
    switch (p->uiRole()) {
      case Role::Slider:
        static_cast<Slider*>(p)->applyVisual(v.interactable);
        static_cast<Slider*>(p)->applyValue();
        break;
      case Role::Selectable: static_cast<Selectable*>(p)->applyVisual(v.interactable); break;
      case Role::Graphic:
        if (p->enabled()) drawables_.push_back({static_cast<Graphic*>(p), UIDrawContext{f, v.alpha, v.clipped, v.clip, n->id()}, v.blocks});
        break;
      default: break;
    }
  }
  // Set after this node's graphics were listed, so a mask clips its descendants and not its own
  // image. Nested masks narrow the clip to their overlap.
  if (mask) {
    UIRect b = f.screenBounds();
    v.clip = v.clipped ? v.clip.intersect(b) : b;
    v.clipped = true;
  }
  for (auto& ch : n->children()) visit(ch.get(), f, v, false, nullptr);
}

void UISystem::layout() {
  drawables_.clear();
  for (Canvas* c : canvases()) {
    Node* n = c->node();
    if (!n->activeInHierarchy()) continue;
    UIFrame cf = c->canvasFrame();
    // The parents' groups count too when a canvas sits inside another tree.
    Visit v{1, true, true, false, {}};
    // Starts at the parent because visit() applies the canvas node's own group; starting at the
    // node would multiply its alpha twice. Only groups are gathered here: clipping starts afresh
    // in each canvas.
    for (Node* p = n->parent(); p; p = p->parent())
      if (auto* g = p->getComponent<CanvasGroup>(); g && g->enabled()) {
        v.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        v.interactable = v.interactable && g->interactable;
        v.blocks = v.blocks && g->blocksRaycasts;
      }
    visit(n, cf, v, true, &cf);
  }
}

void UISystem::buildDrawList(UIDrawList& out) {
  out.clear();
  layout();
  for (auto& d : drawables_) {
    if (d.ctx.alpha <= 0) continue;  // fully faded: nothing to draw (still hit)
    // Caught per graphic, so one that throws does not stop the rest from being drawn.
    try {
      d.graphic->emit(out, d.ctx);
    } catch (const std::exception& e) {
      logError("UI", "drawing node ", d.ctx.nodeId, " failed: ", e.what());
    }
  }
}

// --- hit test -------------------------------------------------------------------

std::vector<UIHit> UISystem::hits(Vec2 px, bool all) {
  layout();
  std::vector<UIHit> out;
  // Later entries are drawn on top, so walking backwards yields the topmost hit first.
  for (auto it = drawables_.rbegin(); it != drawables_.rend(); ++it) {
    const Drawable& d = *it;
    if (!d.graphic->raycastTarget || !d.blocks) continue;
    if (d.ctx.clipped && !d.ctx.clip.contains(px)) continue;
    // The clip is tested in screen pixels, but the rect in the element's local space, which lets
    // rotated and scaled elements be hit by their true shape.
    if (!d.ctx.frame.rect.contains(d.ctx.frame.toLocal(px))) continue;
    out.push_back({d.graphic, d.graphic->node()});
    if (!all) break;
  }
  return out;
}

UIHit UISystem::raycast(Vec2 px) {
  auto h = hits(px, false);
  return h.empty() ? UIHit{} : h.front();
}

std::vector<UIHit> UISystem::raycastAll(Vec2 px) { return hits(px, true); }

// --- pointer events -------------------------------------------------------------

Component* UISystem::handlerFor(Node* n, unsigned kind) {
  // The nearest handler wins. The canvas node's own components are still searched before the walk
  // stops there.
  for (Node* p = n; p; p = p->parent()) {
    for (auto& c : p->components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && (h->pointerEvents() & kind) && c->isActiveAndEnabled())
        return c.get();
    if (p->getComponent<Canvas>()) break;  // events stay inside their canvas
  }
  return nullptr;
}

namespace {
// Null for an empty reference or a component that is no handler, so callers can skip the event
// with a single test.
PointerHandler* asHandler(const Ref<Component>& c) { return c ? dynamic_cast<PointerHandler*>(c.get()) : nullptr; }

template <class F>
void guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    logError("UI", what, " handler failed: ", e.what());
  }
}
}  // namespace

void UISystem::pointerDown(int pointerId, Vec2 px) {
  if (pointers_.count(pointerId)) pointerCancel(pointerId);  // a lost up: end the old press first
  Press p;
  p.ev.pointerId = pointerId;
  p.ev.position = p.ev.pressPosition = px;
  p.ev.pressTime = Time::unscaledTime;
  UIHit hit = raycast(px);
  p.ev.hit = hit.node;
  p.ev.pressed = hit.node;
  // Three separate walks, since the kinds may end at different components: a press on a button
  // inside a scrolling list can give the click to the button and the drag to the list.
  if (hit.node) {
    p.down = handlerFor(hit.node, PointerEvents::Down);
    p.click = handlerFor(hit.node, PointerEvents::Click);
    p.drag = handlerFor(hit.node, PointerEvents::Drag);
  }
  // Stored before the handler runs, so isPressed() is already true inside onPointerDown, and
  // changes it makes to the event last for the whole press.
  auto& stored = pointers_[pointerId] = std::move(p);
  if (auto* h = asHandler(stored.down)) guarded("down", [&] { h->onPointerDown(stored.ev); });
}

void UISystem::pointerMove(int pointerId, Vec2 px) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;  // hovering: nothing takes hover events
  Press& p = it->second;
  // Must come before position is overwritten, as it measures from the previous event.
  p.ev.delta = px - p.ev.position;
  p.ev.position = px;
  p.ev.hit = raycast(px).node;
  // Strictly greater: with a threshold of 10, a press at (100,100) moved to (106,108) is exactly
  // 10 away and no drag yet. Once set, dragging stays on even if the pointer returns, and it is
  // set without a drag handler too.
  if (!p.ev.dragging && (px - p.ev.pressPosition).length() > dragThreshold) {
    p.ev.dragging = true;
    if (auto* h = asHandler(p.drag)) guarded("beginDrag", [&] { h->onBeginDrag(p.ev); });
  }
  if (p.ev.dragging)
    if (auto* h = asHandler(p.drag)) guarded("drag", [&] { h->onDrag(p.ev); });
  if (auto* h = asHandler(p.down)) guarded("move", [&] { h->onPressedMove(p.ev); });
}

void UISystem::pointerUp(int pointerId, Vec2 px) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  // Moved out and erased before any handler runs, so a handler sees the pointer as released and
  // may start a new press with the same id.
  Press p = std::move(it->second);
  pointers_.erase(it);
  p.ev.delta = px - p.ev.position;
  p.ev.position = px;
  Node* hitNode = raycast(px).node;
  p.ev.hit = hitNode;
  if (auto* h = asHandler(p.down)) guarded("up", [&] { h->onPointerUp(p.ev); });
  if (p.ev.dragging) {
    if (auto* h = asHandler(p.drag)) guarded("endDrag", [&] { h->onEndDrag(p.ev); });
    return;
  }
  // A click needs the release over the same click handler that took the press.
  Component* now = hitNode ? handlerFor(hitNode, PointerEvents::Click) : nullptr;
  // Compares components, not the nodes hit: pressing a button's label and releasing on its icon
  // still clicks.
  if (now && p.click.get() == now)
    if (auto* h = asHandler(p.click)) guarded("click", [&] { h->onPointerClick(p.ev); });
}

void UISystem::pointerCancel(int pointerId) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return;
  Press p = std::move(it->second);
  pointers_.erase(it);
  // No position comes with a cancel, so the event keeps the position and hit of the last one.
  if (auto* h = asHandler(p.down)) guarded("up", [&] { h->onPointerUp(p.ev); });
  if (p.ev.dragging)
    if (auto* h = asHandler(p.drag)) guarded("endDrag", [&] { h->onEndDrag(p.ev); });
}

void UISystem::scroll(Vec2 px, Vec2 steps) {
  UIHit hit = raycast(px);
  if (!hit.node) return;
  Component* c = handlerFor(hit.node, PointerEvents::Scroll);
  auto* h = c ? dynamic_cast<PointerHandler*>(c) : nullptr;
  if (!h) return;
  // A fresh event, independent of any press; its pointerId stays at the default, kMousePointer.
  PointerEvent ev;
  ev.position = ev.pressPosition = px;
  ev.scrollDelta = steps;
  ev.hit = hit.node;
  guarded("scroll", [&] { h->onScroll(ev); });
}

void UISystem::drainQueue() {
  std::vector<PointerInput> q;
  // Swapping empties the queue first, so events queued by a handler wait for the next drain
  // instead of changing the vector being walked.
  q.swap(queue_);
  for (const PointerInput& in : q) switch (in.kind) {
      case PointerInput::Kind::Down: pointerDown(in.pointerId, in.position); break;
      case PointerInput::Kind::Move: pointerMove(in.pointerId, in.position); break;
      case PointerInput::Kind::Up: pointerUp(in.pointerId, in.position); break;
      case PointerInput::Kind::Cancel: pointerCancel(in.pointerId); break;
      case PointerInput::Kind::Scroll: scroll(in.position, in.scroll); break;
    }
}

namespace {
// Owned by the hook: when the world drops its hooks, the system learns it is unhooked.
struct HookGuard {
  // A constructor, not aggregate init: clang 14 (the fuzz build) lacks parenthesised aggregate init.
  HookGuard(World** s, World* w) : slot(s), world(w) {}
  World** slot;
  World* world;
  ~HookGuard() {
    // Clears the slot only if it still names this world; when another has been installed since,
    // its entry must survive.
    if (*slot == world) *slot = nullptr;
  }
};
}  // namespace

void UISystem::install(World& w) {
  if (hookedWorld_ == &w) return;
  hookedWorld_ = &w;
  // Shared because the hook's callable may be copied; the guard's destructor runs once, when the
  // last copy goes.
  auto guard = std::make_shared<HookGuard>(&hookedWorld_, &w);
  w.addHook(Phase::Input, [guard](float) { drainQueue(); });
}

void UISystem::reset() {
  // Presses are dropped silently, with no up or endDrag sent. Live canvases and the installed hook
  // stay, so input keeps working afterwards.
  pointers_.clear();
  queue_.clear();
  drawables_.clear();
  clearSpriteSizes();
  std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
}

}  // namespace eng
