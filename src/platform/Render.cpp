/*
 * Turns camera settings into matrices, screen points and rays, works out mesh bounds, and fills
 * cameras, meshes and lights from data files. Projection goes through a cached pair of matrices
 * that is rebuilt when one of its inputs changes. Cameras enter and leave one shared list through
 * their enable and disable hooks. The field readers register during static initialisation and
 * mostly use the component's current value as the default, so an absent key leaves it as it was.
 */
#include "platform/Render.h"

#include <algorithm>

#include <cmath>

#include "platform/Registry.h"
#include "platform/World.h"

namespace eng {

RenderSettings RenderSettings::current{};

Mat4 Camera::view() const { return node()->localToWorld().inverseAffine(); }

Mat4 Camera::projection() const {
  // The lower bound of 1 pixel keeps a zero-height viewport from dividing by zero. A half-width
  // viewport on 1280x720 gives 640 / 720, about 0.89.
  float aspect = float(Screen::width) * viewportSize.x / std::max(1.0f, float(Screen::height) * viewportSize.y);
  return Mat4::perspective(fieldOfView, aspect, nearClip, farClip);
}

void Camera::refreshLens() const {
  // This key must list every input of view() and projection(), in the order Lens declares them. An
  // input left out would leave the old matrices in use after it changes.
  const Lens now{node()->transformVersion(), fieldOfView, nearClip, farClip, viewportSize, Screen::width, Screen::height};
  if (now == lens_) return;
  lens_ = now;
  view_ = view();
  viewProjection_ = projection() * view_;
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  refreshLens();
  // Depth comes from view space, where forward is +z, so a point behind the camera gets a negative
  // z.
  Vec3 local = view_.transformPoint(world);
  Vec3 clip = viewProjection_.project(world);
  float vw = float(Screen::width) * viewportSize.x, vh = float(Screen::height) * viewportSize.y;
  // Maps -1..1 onto the viewport's pixels: clip.x = 0 on a full 1280-wide viewport gives 640.
  return {viewportOrigin.x * Screen::width + (clip.x * 0.5f + 0.5f) * vw,
          viewportOrigin.y * Screen::height + (clip.y * 0.5f + 0.5f) * vh, local.z};
}

void Camera::screenPointToRay(Vec2 screen, Vec3& origin, Vec3& dir) const {
  float vw = float(Screen::width) * viewportSize.x, vh = float(Screen::height) * viewportSize.y;
  float nx = ((screen.x - viewportOrigin.x * Screen::width) / vw) * 2 - 1;
  float ny = ((screen.y - viewportOrigin.y * Screen::height) / vh) * 2 - 1;
  // Half the view's height at distance 1. With a 45 degree field of view t is about 0.414, so the
  // right edge of a 16:9 view lies at x = 0.736 before normalising.
  float t = pmath::tan(fieldOfView * kDeg2Rad * 0.5f);
  float aspect = vw / std::max(1.0f, vh);
  Vec3 localDir = Vec3(nx * t * aspect, ny * t, 1).normalized();
  origin = node()->position();
  dir = (node()->rotation() * localDir).normalized();
}

std::vector<Camera*>& Camera::registry() {
  static std::vector<Camera*> cameras;
  return cameras;
}

void Camera::onEnable() {
  auto& r = registry();
  // A repeated enable must not list the camera twice; appending keeps the list in enable order.
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Camera::onDisable() {
  auto& r = registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void Camera::onDestroy() { onDisable(); }

// The list holds raw pointers, so a camera has to leave it before its memory goes. Removing one
// that has already left changes nothing.
Camera::~Camera() { onDisable(); }

Camera* Camera::main() {
  World* w = World::active();
  if (!w) return nullptr;
  // Searches the active world alone, whereas the registry spans all worlds, and passes over tagged
  // nodes whose camera is missing or disabled.
  for (Node* n : w->findAllWithTag("MainCamera"))
    if (auto* c = n->getComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

void MeshRenderer::localBounds(Vec3& mn, Vec3& mx) const {
  // Custom bounds come from the vertices alone; size, offset and rotation play no part. A custom
  // mesh without vertices takes the size-based path below.
  if (shape == MeshShape::Custom && !vertices.empty()) {
    mn = mx = vertices[0];
    for (auto& v : vertices) {
      mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
      mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
    }
    return;
  }
  Vec3 h = size * 0.5f;
  float r = std::max({h.x, h.y, h.z});
  Vec3 e = rotation == Quat{} ? h : Vec3(r, r, r);
  mn = offset - e;
  mx = offset + e;
}

namespace {
MeshShape shapeByName(const Fields& f, const std::string& s) {
  static const std::pair<const char*, MeshShape> names[] = {
      {"box", MeshShape::Box},       {"cylinder", MeshShape::Cylinder}, {"sphere", MeshShape::Sphere},
      {"capsule", MeshShape::Capsule}, {"cone", MeshShape::Cone},       {"plane", MeshShape::Plane},
      {"wedge", MeshShape::Wedge},   {"custom", MeshShape::Custom}};
  for (auto& [n, v] : names)
    if (s == n) return v;
  f.fail("shape", "unknown shape '" + s + "' (box, cylinder, sphere, capsule, cone, plane, wedge, custom)");
}

void readMaterial(Material& m, const Fields& f) {
  m.color = f.getColor("color", m.color);
  m.emission = f.getColor("emission", m.emission);
  // Needs the colour read first: an alpha of 0.5 makes the material transparent by default, but an
  // explicit "transparent": false still wins.
  m.transparent = f.getBool("transparent", m.transparent || m.color.a < 1);
  Fields params = f.object("params");
  for (auto& k : params.keys()) {
    // The value's JSON type picks the map: arrays and strings are read as colours, anything else
    // as a number.
    if (params.isArray(k) || params.isString(k)) m.colors[k] = params.getColor(k);
    else m.floats[k] = params.getFloat(k);
  }
}
}  // namespace

FC_COMPONENT(Camera, [](Camera& c, const Fields& f) {
  c.fieldOfView = f.getFloat("fov", c.fieldOfView);
  c.nearClip = f.getFloat("near", c.nearClip);
  c.farClip = f.getFloat("far", c.farClip);
  c.depth = f.getFloat("depth", c.depth);
  // Read as a double because it holds all 32-bit masks exactly, which a float or a signed int
  // cannot.
  if (f.has("cullingMask")) c.cullingMask = uint32_t(f.getDouble("cullingMask"));
  if (f.has("layers")) {
    // A layer list replaces the mask, even one just read from "cullingMask". Layers [0, 3] give 9,
    // and an empty list gives 0.
    c.cullingMask = 0;
    for (int l : f.getInts("layers")) c.cullingMask |= 1u << (l & 31);
  }
  c.clearColor = f.getBool("clearColor", c.clearColor);
  c.backgroundColor = f.getColor("background", c.backgroundColor);
  // Tests the final values, defaults included: "near": 400 alone fails against the default far of
  // 300.
  if (c.nearClip <= 0 || c.farClip <= c.nearClip) f.fail("far", "needs 0 < near < far");
  if (c.fieldOfView < 1 || c.fieldOfView > 179) f.fail("fov", "must lie in 1..179 degrees");
});

namespace {
/// Everything a MeshRenderer reads from its fields.
struct MeshLook {
  MeshShape shape;
  Vec3 size, offset;
  Quat rotation;
  int segments;
  bool castShadows;
  Material material;
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
};
}  // namespace

FC_COMPONENT(MeshRenderer, [](MeshRenderer& m, const Fields& f) {
  // Read once per template (from a fresh component's defaults) and copied into
  // each instance: custom meshes (the lock rings) are long lists of numbers.
  auto look = f.shared<MeshLook>([&] {
    // The braces follow MeshLook's member order. The result is shared by later instances, so it
    // may depend only on the fields and on defaults that are the same for each new component.
    auto l = std::make_shared<MeshLook>(
        MeshLook{m.shape, m.size, m.offset, m.rotation, m.segments, m.castShadows, m.material, m.vertices, m.indices});
    if (f.has("shape")) l->shape = shapeByName(f, f.getString("shape"));
    l->size = f.getVec3("size", l->size);
    l->offset = f.getVec3("offset", l->offset);
    l->rotation = f.getEuler("rotation", l->rotation);
    // Out-of-range counts are pulled in, not rejected: 2 becomes 3 and 100 becomes 64.
    l->segments = std::clamp(f.getInt("segments", l->segments), 3, 64);
    l->castShadows = f.getBool("castShadows", l->castShadows);
    readMaterial(l->material, f);
    if (l->shape == MeshShape::Custom) {
      auto v = f.getFloats("vertices");
      if (v.size() % 3) f.fail("vertices", "expected a flat list of x, y, z triples");
      for (size_t i = 0; i + 2 < v.size(); i += 3) l->vertices.push_back({v[i], v[i + 1], v[i + 2]});
      // Vertices must be complete by now, since each index is checked against their count: nine
      // numbers make three vertices, so 2 passes and 3 fails.
      for (int i : f.getInts("indices")) {
        if (i < 0 || size_t(i) >= l->vertices.size()) f.fail("indices", "index out of range");
        l->indices.push_back(uint32_t(i));
      }
      if (l->indices.size() % 3) f.fail("indices", "expected whole triangles");
    }
    return std::shared_ptr<const MeshLook>(l);
  });
  // Copying gives each instance its own material and mesh, so changing one leaves the shared look
  // and the other instances alone.
  m.shape = look->shape;
  m.size = look->size;
  m.offset = look->offset;
  m.rotation = look->rotation;
  m.segments = look->segments;
  m.castShadows = look->castShadows;
  m.material = look->material;
  m.vertices = look->vertices;
  m.indices = look->indices;
});

FC_COMPONENT(Light, [](Light& l, const Fields& f) {
  std::string t = f.getString("kind", "directional");
  // An absent "kind" reads as directional, so the type is set on every read, while the fields
  // below keep their values when absent.
  l.type = t == "spot" ? LightType::Spot : t == "point" ? LightType::Point : LightType::Directional;
  l.color = f.getColor("color", l.color);
  l.intensity = f.getFloat("intensity", l.intensity);
  l.range = f.getFloat("range", l.range);
  l.spotAngle = f.getFloat("spotAngle", l.spotAngle);
  l.shadows = f.getBool("shadows", l.shadows);
});

}  // namespace eng
