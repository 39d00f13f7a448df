/*
 * Draws a world's meshes with lights, sun shadows and fog into a render target, then grades that
 * picture onto the framebuffer the caller has bound. renderWorld runs a frame in a fixed order:
 * collect turns the scene into draw items and lights, renderShadows fills the sun's depth map from
 * those items, and drawCamera draws them once for each enabled camera. postProcess is a separate,
 * later call that reads the target's colour texture. Lit programs are built per feature set on
 * first use, and the same feature number indexes the programs, their uniform locations and their
 * failure flags. init must succeed before any drawing.
 */
#include "platform/desktop/Renderer3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/desktop/MeshBuilder.h"

namespace eng::desk {
namespace {

// Must match the array sizes in kLitFs. Eight is also the most that uLightList can hold: 8 places
// of 4 bits fill its 32 bits.
constexpr int kMaxLights = 8;  // spot and point lights per camera (nearest first)

// The lit program is built in variants that leave out what a draw or a camera
// does not use. A software rasteriser runs both sides of every branch for every
// fragment (only loops end early), so a part skipped by a run-time test still
// costs its full price; compiled out, it costs nothing. The variants compute
// the same values for every fragment they keep, so the picture is the same.
constexpr uint32_t kLitCutoff = 1;   // the draw cuts out fragments below an alpha [#define LIT_CUTOFF]
// Each flag is one bit, so a feature set is a number from 0 to 15 that serves directly as an array
// index: cutoff with fog is 1 + 8 = 9. One more flag would need litLoc to hold 32 entries.
constexpr uint32_t kLitLights = 2;   // spot or point lights reach the draw [LIT_LIGHTS]
constexpr uint32_t kLitShadows = 4;  // the camera reads the sun's shadow map [LIT_SHADOWS]
constexpr uint32_t kLitFog = 8;      // the camera's view has fog [LIT_FOG]

// Attribute locations 0, 1 and 2 are the ones upload() fills. The shadow position is computed from
// the world position, so uShadowMat must go from world space to the sun's clip space.
const char* kLitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform mat4 uShadowMat;
// Per-draw material values live in the vertex stage and reach the fragment
// stage as flat inputs: a software rasteriser stores the fragment stage's
// whole state (tens of KB) again for every draw whose fragment uniforms change.
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uCutoff;
uniform float uRim;
// The spot and point lights that can reach this draw: how many, and their
// places in the camera's light list, 4 bits each, nearest first.
uniform int uLightCount;
uniform int uLightList;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vShadow;
flat out vec4 vTint;
flat out vec4 vEmitCut;   // xyz emission, w alpha cutoff
flat out float vRim;      // rim light strength of this draw (0: none)
flat out int vLightCount;
flat out int vLightList;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vColor = aColor;
  vShadow = uShadowMat * w;
  vTint = uColor;
  vEmitCut = vec4(uEmission, uCutoff);
  vRim = uRim;
  vLightCount = uLightCount;
  vLightList = uLightList;
  gl_Position = uViewProj * w;
}
)";

// Ambient, sky, shadowed sun and local lights add up, are raised to the least light and multiply
// the albedo; emission and rim come on top, then the shoulder, then fog. A local light falls off
// with the square of the range left: at half its range it gives (1 - 0.5)^2 = 0.25. The shoulder
// maps 1.0 to 0.75 + 0.25 * (1 - exp(-1)), about 0.91. shadowAt averages four taps, so a shadow
// edge has steps of a quarter, and whatever lies outside the map counts as lit.
const char* kLitFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vShadow;
flat in vec4 vTint;
flat in vec4 vEmitCut;
flat in float vRim;
flat in int vLightCount;
flat in int vLightList;
out vec4 fragColor;
uniform vec3 uAmbient;
uniform vec3 uSky;
uniform vec3 uSunDir;      // direction the sunlight travels
uniform vec3 uSunColor;    // colour x intensity (black: no sun)
uniform vec4 uLightPos[8];   // xyz position, w range
uniform vec4 uLightDir[8];   // xyz direction, w cos of the half cone (-2: point light)
uniform vec3 uLightColor[8];
uniform vec3 uCamPos;
uniform vec4 uFog;           // start, end, density, mode (0 off, 1 linear, 2 exponential)
uniform vec3 uFogColor;
uniform sampler2D uShadowMap;
uniform vec4 uMinLight;      // rgb: the least light of a surface near the camera; w: distance where it has halved [wu]
uniform vec3 uRimColor;

float shadowAt(vec3 n) {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0015 + 0.003 * (1.0 - clamp(dot(n, -uSunDir), 0.0, 1.0));
  vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
  float lit = 0.0;
  for (int y = -1; y <= 1; y += 2)
    for (int x = -1; x <= 1; x += 2)
      lit += (p.z - bias > texture(uShadowMap, p.xy + vec2(x, y) * texel * 0.75).r) ? 0.0 : 1.0;
  return lit * 0.25;
}

void main() {
  vec4 albedo = vColor * vTint;
#ifdef LIT_CUTOFF
  if (albedo.a < vEmitCut.w) discard;
#endif
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  // Sky above, a darker bounce below: faces that point sideways read apart.
  vec3 light = uAmbient * mix(0.62, 1.0, n.y * 0.5 + 0.5) + uSky * 0.08 * max(n.y, 0.0);
  float sun = max(dot(n, -uSunDir), 0.0);
#ifdef LIT_SHADOWS
  if (sun > 0.0) sun *= shadowAt(n);
#endif
  light += uSunColor * sun;
  // Only the lights that reach the draw: a software rasteriser runs every
  // pass of the loop for every fragment, lit by the light or not.
#ifdef LIT_LIGHTS
  for (int k = 0; k < vLightCount; ++k) {
    int i = (vLightList >> (4 * k)) & 15;
    vec3 d = uLightPos[i].xyz - vWorld;
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float fall = clamp(1.0 - dist / uLightPos[i].w, 0.0, 1.0);
    fall *= fall;
    if (uLightDir[i].w > -1.5) {
      float c = dot(-l, uLightDir[i].xyz);
      fall *= smoothstep(uLightDir[i].w, mix(uLightDir[i].w, 1.0, 0.35), c);
    }
    light += uLightColor[i] * fall * (0.25 + 0.75 * max(dot(n, l), 0.0));
  }
#endif
  // The least light (a night's moonlight): the fight around the hero stays
  // readable, while the distance sinks into the dark and keeps the mood.
  float camDist = length(vWorld - uCamPos);
  light = max(light, uMinLight.rgb / (1.0 + pow(camDist / max(uMinLight.w, 1.0), 2.0)));
  vec3 c = albedo.rgb * light + vEmitCut.xyz;
  // Rim light on creatures: their edges against the camera catch a glow, so a
  // hero or an enemy stands out from ground of any colour, day or night.
  if (vRim > 0.0) {
    float facing = clamp(dot(n, normalize(uCamPos - vWorld)), 0.0, 1.0);
    c += uRimColor * vRim * pow(1.0 - facing, 2.0);
  }
  // A soft shoulder above 0.75 instead of a hard clip: pale ground in full sun
  // keeps its colour and shading instead of burning out to white.
  vec3 over = max(c - 0.75, 0.0);
  c = min(c, 0.75) + 0.25 * (1.0 - exp(-over / 0.25));
#ifdef LIT_FOG
  {
    float dist = camDist;
    float f = uFog.w < 1.5 ? clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0)
                           : 1.0 - exp(-uFog.z * dist);
    c = mix(c, uFogColor, f);
  }
#endif
  fragColor = vec4(c, albedo.a);
}
)";

// Reads only the position, so the shadow pass can draw the same vertex arrays as the lit pass.
const char* kShadowVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";
// The shadow map has no colour attachment, so this colour goes nowhere; only the depth is kept.
const char* kShadowFs = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// A full-screen triangle from gl_VertexID, no vertex buffer needed.
const char* kPostVs = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
// Values may pass 1 between the steps, since the clamp comes last. Saturation turns around the
// pixel's own luminance and contrast around 0.5. In a corner dot(d, d) is 0.5, so a vignette of
// 0.35 leaves 1 - 0.35 * 0.5 * 1.6 = 0.72 of the light.
const char* kPostFs = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform vec3 uGrading;
uniform float uBrightness;
uniform float uSaturation;
uniform float uContrast;
uniform float uGrey;
uniform float uVignette;
void main() {
  vec3 c = texture(uScene, vUv).rgb * uGrading * uBrightness;
  float lum = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(vec3(lum), c, uSaturation);
  c = mix(vec3(0.5), c, uContrast);
  lum = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(c, vec3(lum), clamp(uGrey, 0.0, 1.0));
  vec2 d = vUv - 0.5;
  c *= 1.0 - uVignette * dot(d, d) * 1.6;
  fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

// Uniform locations of each lit variant (-1 where a variant left the uniform out:
// setting it is then a no-op).
struct LitLoc {
  // litProgram fills this struct by position, and since the fields share one type, a changed order
  // here compiles without complaint and sends values to the wrong uniforms.
  GLint model, viewProj, normalMat, shadowMat, color, emission, ambient, sky, sunDir, sunColor, lightCount, lightList,
      lightPos, lightDir, lightColor, camPos, fog, fogColor, shadowMap, cutoff, rim, minLight, rimColor;
};
// Indexed by feature set; an entry holds real locations only once litProgram has built that
// variant.
LitLoc litLoc[16];

/// The lit fragment stage with the parts of `features` (kLit* bits) compiled in.
std::string litFragmentSource(uint32_t features) {
  std::string src = kLitFs;
  std::string defs;
  if (features & kLitCutoff) defs += "#define LIT_CUTOFF\n";
  if (features & kLitLights) defs += "#define LIT_LIGHTS\n";
  if (features & kLitShadows) defs += "#define LIT_SHADOWS\n";
  if (features & kLitFog) defs += "#define LIT_FOG\n";
  // The version line has to stay first, so the defines go in right behind its newline.
  // compileProgram can then still find and swap that line for ES.
  size_t afterVersion = src.find('\n') + 1;
  return src.insert(afterVersion, defs);
}
struct PostLoc {
  // Filled by position in init(), so the order must match the list there.
  GLint scene, grading, brightness, saturation, contrast, grey, vignette;
} P;
GLint shadowModel, shadowViewProj;

// Writes the matrix that takes normals to world space. A size of (2, 1, 1) gives cofactors 1, 2, 2
// on the diagonal and a determinant of 2, so the result is (0.5, 1, 1): normals shrink along the
// axis on which the shape is stretched.
void normalMatrix(const Mat4& m, float out[9]) {
  // Inverse transpose of the upper 3x3 (column-major), so non-uniform sizes keep true normals.
  float a = m.m[0], b = m.m[4], c = m.m[8], d = m.m[1], e = m.m[5], f = m.m[9], g = m.m[2], h = m.m[6], i = m.m[10];
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
  float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
  float det = a * A + b * B + c * C;
  // A determinant near zero would blow up the division, so the bare cofactors are used; the
  // fragment shader normalises the length anyway.
  float s = std::fabs(det) > 1e-12f ? 1.0f / det : 1.0f;
  // inverse = adj^T / det; its transpose = cofactor matrix / det. Column-major out.
  out[0] = A * s; out[1] = D * s; out[2] = G * s;
  out[3] = B * s; out[4] = E * s; out[5] = H * s;
  out[6] = C * s; out[7] = F * s; out[8] = I * s;
}

// Folds the bytes in one at a time and takes the running hash as h, so several arrays can be
// chained into one value. With n of 0 it returns h unchanged.
uint64_t hashBytes(const void* p, size_t n, uint64_t h) {
  auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

/// How far a spot or point light reaches [wu]: its light is zero beyond.
float reachOf(const Light& l) { return std::max(0.01f, l.range); }

// The limit sits a little below 1 so that rounding in an alpha product does not push an opaque
// draw into the blended pass.
bool isTransparent(const Material& m, float alpha) { return m.transparent || alpha < 0.999f; }

/// Bounding sphere of a vertex list (centre of the box around it).
void boundsOf(const std::vector<MeshVertex>& v, Vec3& centre, float& radius) {
  // An empty list leaves centre and radius as the caller set them.
  if (v.empty()) return;
  Vec3 lo{v[0].px, v[0].py, v[0].pz}, hi = lo;
  for (auto& x : v) {
    lo = {std::min(lo.x, x.px), std::min(lo.y, x.py), std::min(lo.z, x.pz)};
    hi = {std::max(hi.x, x.px), std::max(hi.y, x.py), std::max(hi.z, x.pz)};
  }
  centre = (lo + hi) * 0.5f;
  radius = 0;
  // Measuring to the farthest vertex is tighter than half the box diagonal: a ball of radius 0.5
  // gets 0.5 instead of 0.87.
  for (auto& x : v) radius = std::max(radius, distance(centre, Vec3{x.px, x.py, x.pz}));
}

}  // namespace

// Returns the program for a feature set, compiling it on first request, or 0 when it does not
// build. Both outcomes are remembered, so a broken variant is not compiled again for every draw.
GLuint Renderer3D::litProgram(uint32_t features) {
  GLuint& p = lit_[features];
  if (p || litFailed_[features]) return p;
  p = compileProgram("lit", kLitVs, litFragmentSource(features));
  if (!p) {
    litFailed_[features] = true;  // logged once by compileProgram; the draws are skipped
    return 0;
  }
  auto u = [&](const char* n) { return glGetUniformLocation(p, n); };
  // The order must follow the fields of LitLoc. A uniform that the variant does not use yields -1,
  // which the glUniform calls ignore.
  litLoc[features] = {u("uModel"), u("uViewProj"), u("uNormalMat"), u("uShadowMat"), u("uColor"), u("uEmission"),
                      u("uAmbient"), u("uSky"), u("uSunDir"), u("uSunColor"), u("uLightCount"), u("uLightList"),
                      u("uLightPos"), u("uLightDir"), u("uLightColor"), u("uCamPos"), u("uFog"), u("uFogColor"),
                      u("uShadowMap"), u("uCutoff"), u("uRim"), u("uMinLight"), u("uRimColor")};
  return p;
}

bool Renderer3D::init() {
  // The variant with every part in proves the whole source at start-up; the
  // others are built when a draw first needs them.
  GLuint all = litProgram(kLitCutoff | kLitLights | kLitShadows | kLitFog);
  shadowProgram_ = compileProgram("shadow", kShadowVs, kShadowFs);
  postProgram_ = compileProgram("post", kPostVs, kPostFs);
  // Checked only after all three builds, so one start logs every failure. Programs that did build
  // stay in their members until shutdown().
  if (!all || !shadowProgram_ || !postProgram_) return false;
  auto pu = [&](const char* n) { return glGetUniformLocation(postProgram_, n); };
  P = {pu("uScene"), pu("uGrading"), pu("uBrightness"), pu("uSaturation"), pu("uContrast"), pu("uGrey"), pu("uVignette")};
  shadowModel = glGetUniformLocation(shadowProgram_, "uModel");
  shadowViewProj = glGetUniformLocation(shadowProgram_, "uViewProj");
  // A core profile refuses to draw without a bound vertex array, even when the shader reads no
  // attributes, as in the full-screen pass.
  glGenVertexArrays(1, &emptyVao_);
  return true;
}

// Needs the GL context still current. Ids and failure flags return to zero so that init() can run
// again; litCamera_ can keep its old numbers because cameraSerial_ only counts on.
void Renderer3D::shutdown() {
  auto freeMesh = [](GpuMesh& m) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteVertexArrays(1, &m.vao);
  };
  for (auto& [k, m] : shapes_) freeMesh(m);
  for (auto& [k, c] : custom_) freeMesh(c.mesh);
  shapes_.clear();
  custom_.clear();
  shadowMap_.release();
  for (GLuint& p : lit_) {
    if (p) glDeleteProgram(p);
    p = 0;
  }
  for (bool& f : litFailed_) f = false;
  for (GLuint p : {shadowProgram_, postProgram_})
    if (p) glDeleteProgram(p);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  shadowProgram_ = postProgram_ = emptyVao_ = 0;
}

// Puts the vertices into a static buffer and records the layout in a vertex array, so a draw only
// has to bind that array. The caller owns both GL objects and must delete them.
Renderer3D::GpuMesh Renderer3D::upload(const std::vector<MeshVertex>& v) {
  GpuMesh g;
  g.count = GLsizei(v.size());
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(MeshVertex)), v.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  // Offsets 12 and 24 are the 3 and 6 floats that come before the normal and the colour in
  // MeshVertex; a change to that struct must be repeated here.
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(24));
  glBindVertexArray(0);
  boundsOf(v, g.centre, g.radius);
  return g;
}

// Finds or builds the GPU mesh of a renderer; null means there is nothing to draw. Unit shapes are
// shared between renderers through a key, custom meshes belong to one renderer each. The pointer
// leads into the cache and is kept in the draw items, so a mesh in use must not be freed during
// the frame.
const Renderer3D::GpuMesh* Renderer3D::meshFor(const MeshRenderer& m) {
  if (m.shape == MeshShape::Custom) {
    // The contents are hashed on each call, which is how edits made in place to the arrays are
    // noticed without any dirty flag.
    uint64_t h = 1469598103934665603ull;
    h = hashBytes(m.vertices.data(), m.vertices.size() * sizeof(Vec3), h);
    h = hashBytes(m.indices.data(), m.indices.size() * sizeof(uint32_t), h);
    h = hashBytes(m.vertexColors.data(), m.vertexColors.size() * sizeof(Color), h);
    auto& e = custom_[&m];
    // The key is an address, which a new renderer may get after an old one is destroyed. The
    // expired life token reveals that case, the hash reveals changed geometry.
    if (e.mesh.vao && (e.life.expired() || e.hash != h)) {
      glDeleteBuffers(1, &e.mesh.vbo);
      glDeleteVertexArrays(1, &e.mesh.vao);
      e.mesh = {};
    }
    if (!e.mesh.vao) {
      e.mesh = upload(buildCustom(m.vertices, m.indices, m.vertexColors));
      e.hash = h;
      e.life = m.lifeToken();
    }
    // A custom mesh without one valid triangle stays cached with a count of 0, so it is skipped
    // here without being uploaded again each frame.
    return e.mesh.count ? &e.mesh : nullptr;
  }
  // The same clamp as in buildShape, so requests that give the same mesh also share one key.
  int seg = std::clamp(m.segments, 3, 64);
  // A capsule's height over its thicker side, in eighths: size (1, 2, 1) gives 16, and a height of
  // 2.05 rounds to 16 too and shares the mesh. The lower bound of 8 is a ratio of 1, a plain ball;
  // the upper bound of 255 keeps the value within 8 bits.
  int ratioKey = 0;
  if (m.shape == MeshShape::Capsule)
    ratioKey = std::clamp(int(std::lround(m.size.y / std::max(1e-4f, std::max(m.size.x, m.size.z)) * 8)), 8, 255);
  // Shape takes bits 0 to 3, segments start at bit 4 (64 needs 7 bits) and the ratio at bit 12, so
  // the parts do not overlap as long as shape values stay below 16.
  uint32_t key = uint32_t(m.shape) | uint32_t(seg) << 4 | uint32_t(ratioKey) << 12;
  auto it = shapes_.find(key);
  if (it == shapes_.end())
    it = shapes_.emplace(key, upload(buildShape(m.shape, seg, float(ratioKey) / 8.0f))).first;
  return &it->second;
}

// Rebuilds the lists that the shadow pass and the cameras read. They hold bare pointers to scene
// objects and cached meshes, so they are good only until the world changes.
void Renderer3D::collect(World& world) {
  items_.clear();
  lights_.clear();
  sun_ = nullptr;
  for (Light* l : world.findObjectsOfType<Light>()) {
    if (!l->enabled() || l->intensity <= 0) continue;
    if (l->type == LightType::Directional) {
      // The strongest directional light becomes the sun, the first found winning a tie; other
      // directional lights do not contribute.
      if (!sun_ || l->intensity > sun_->intensity) sun_ = l;
    } else {
      lights_.push_back(l);
    }
  }
  for (MeshRenderer* m : world.findObjectsOfType<MeshRenderer>()) {
    if (!m->enabled()) continue;
    const GpuMesh* mesh = meshFor(*m);
    if (!mesh) continue;
    Node* n = m->node();
    Vec3 s = m->size;
    // A plane has no thickness, so its y size means nothing; 1 keeps the matrix invertible. Custom
    // meshes are already in local units and ignore size.
    if (m->shape == MeshShape::Plane) s.y = 1;
    if (m->shape == MeshShape::Custom) s = Vec3::one();
    // A zero size would make the model matrix singular and leave normalMatrix nothing to invert.
    for (float* c : {&s.x, &s.y, &s.z})
      if (std::fabs(*c) < 1e-4f) *c = 1e-4f;
    DrawItem d{};
    d.mesh = mesh;
    d.model = n->localToWorld() * Mat4::trs(m->offset, m->rotation, s);
    normalMatrix(d.model, d.normalMat);
    const Material& mat = m->material;
    d.color = mat.color;
    // An entry in the material's colour map wins over the plain field; _Alpha then multiplies
    // whichever was chosen.
    if (auto it = mat.colors.find("_Color"); it != mat.colors.end()) d.color = it->second;
    d.color.a *= mat.getFloat("_Alpha", 1);
    d.emission = mat.emission;
    if (auto it = mat.colors.find("_EmissionColor"); it != mat.colors.end()) d.emission = it->second;
    d.cutoff = mat.getFloat("_Cutoff", 0);
    d.transparent = isTransparent(mat, d.color.a);
    // Planes and custom meshes can be open and seen from behind, so drawCamera turns face culling
    // off for them.
    d.doubleSided = m->shape == MeshShape::Custom || m->shape == MeshShape::Plane;
    d.castShadows = m->castShadows && !d.transparent;
    // The mask keeps the shift within 32 bits, where a larger one would be undefined.
    d.layerBit = 1u << (n->layer() & 31);
    d.centre = d.model.transformPoint(mesh->centre);
    // The length of each matrix column is the scale along that axis. The largest one stretches the
    // radius: scales of 1, 3 and 1 turn 0.5 into 1.5.
    float sx = std::sqrt(d.model.m[0] * d.model.m[0] + d.model.m[1] * d.model.m[1] + d.model.m[2] * d.model.m[2]);
    float sy = std::sqrt(d.model.m[4] * d.model.m[4] + d.model.m[5] * d.model.m[5] + d.model.m[6] * d.model.m[6]);
    float sz = std::sqrt(d.model.m[8] * d.model.m[8] + d.model.m[9] * d.model.m[9] + d.model.m[10] * d.model.m[10]);
    d.radius = mesh->radius * std::max({sx, sy, sz});
    if (d.color.a <= 0.002f) continue;  // fully faded out
    items_.push_back(d);
  }
  // Forget custom meshes whose renderer is gone (every few frames is enough).
  if (++frame_ % 60 == 0)
    for (auto it = custom_.begin(); it != custom_.end();) {
      // A live renderer has its token renewed by meshFor, so no item collected in this frame
      // points to a mesh freed here.
      if (it->second.life.expired()) {
        glDeleteBuffers(1, &it->second.mesh.vbo);
        glDeleteVertexArrays(1, &it->second.mesh.vao);
        it = custom_.erase(it);
      } else {
        ++it;
      }
    }
}

// Draws the casters near the main camera's focus into the sun's depth map, once per frame for all
// cameras. Clearing shadowsOn_ first means that each early return leaves the cameras on lit
// variants without shadows.
void Renderer3D::renderShadows(const Camera* cam) {
  shadowsOn_ = false;
  int q = QualitySettings::level;
  if (!sun_ || !sun_->shadows || q < 2 || !cam) return;
  // The finer level covers more ground with smaller texels: 60 / 2048 is about 0.029 wu, against
  // 48 / 1024, about 0.047 wu.
  int size = q >= 3 ? 2048 : 1024;
  float radius = q >= 3 ? 30.0f : 24.0f;  // [wu] around what the main camera looks at
  shadowMap_.ensure(size, size, false, true);
  Vec3 camPos = cam->node()->position(), fwd = cam->node()->forward();
  Vec3 focus = camPos + fwd * 15.0f;
  // When the camera looks down, the focus is where its view ray meets height 0: from a height of
  // 10 with fwd.y of -0.5 that is 20 wu along the ray. The cap of 60 holds it near for shallow
  // angles.
  if (fwd.y < -0.1f) focus = camPos + fwd * std::min(60.0f, camPos.y / -fwd.y);
  Vec3 dir = sun_->node()->forward();
  // An up vector parallel to the view direction defines no rotation, so a sun that is almost
  // vertical uses forward instead.
  Quat rot = Quat::lookRotation(dir, std::fabs(dir.y) > 0.99f ? Vec3::forward() : Vec3::up());
  // Snap the centre to whole shadow texels so edges do not crawl as the camera moves.
  Mat4 lightView = Mat4::trs(Vec3{}, rot, Vec3::one()).inverseAffine();
  Vec3 lc = lightView.transformPoint(focus);
  float texel = 2 * radius / float(size);
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  // The depth range runs 80 wu to either side of the focus, so casters well outside the camera's
  // view, towards the sun, still reach the map.
  Mat4 proj = Mat4::ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, lc.z - 80, lc.z + 80);
  Mat4 vp = proj * lightView;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowMap_.fbo);
  glViewport(0, 0, size, size);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);  // both sides: thin planes and open meshes still cast
  glUseProgram(shadowProgram_);
  glUniformMatrix4fv(shadowViewProj, 1, GL_FALSE, vp.m);
  uint32_t mask = cam->cullingMask;
  Frustum box(vp);
  for (auto& d : items_) {
    if (!d.castShadows || !(d.layerBit & mask)) continue;
    // Tested against the sun's box and not the camera's view, because an object off screen can
    // throw its shadow into the picture. The culled count therefore adds up over all passes.
    if (!box.sees(d.centre, d.radius)) {
      ++stats_.culled;
      continue;
    }
    glUniformMatrix4fv(shadowModel, 1, GL_FALSE, d.model.m);
    glBindVertexArray(d.mesh->vao);
    glDrawArrays(GL_TRIANGLES, 0, d.mesh->count);
    ++stats_.draws;
  }
  // drawCamera hands this matrix to the lit shader, which must look up the map with the very
  // matrix that drew it.
  shadowMatrix_ = vp;
  shadowsOn_ = true;
}

// Draws the collected items into this camera's part of the target. It picks the lights for the
// view, culls and sorts the items, then draws opaque ones before transparent ones. The target must
// already be bound, and renderShadows must have run for this frame.
void Renderer3D::drawCamera(const Camera& cam, const RenderTarget& scene) {
  const RenderSettings& rs = RenderSettings::current;
  int vx = int(cam.viewportOrigin.x * float(scene.width)), vy = int(cam.viewportOrigin.y * float(scene.height));
  int vw = std::max(1, int(cam.viewportSize.x * float(scene.width)));
  int vh = std::max(1, int(cam.viewportSize.y * float(scene.height)));
  glViewport(vx, vy, vw, vh);
  // glClear ignores the viewport; the scissor keeps it from wiping what other cameras drew
  // elsewhere in the target.
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  if (cam.clearColor) {
    // With fog on, the far background is the fog so the horizon melts into it.
    Color bg = rs.fog ? rs.fogColor : cam.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    // Without a colour clear this camera paints over the earlier picture, and fresh depth keeps
    // the earlier scene from hiding it.
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);

  Mat4 view = cam.view();
  Mat4 vp = cam.projection() * view;
  Vec3 camPos = cam.node()->position();
  // The nearest spot and point lights whose range reaches into the camera's
  // view: a light whose sphere of reach is outside it lights nothing seen.
  Frustum view3d(vp);
  std::vector<const Light*> near;
  for (const Light* l : lights_)
    if (view3d.sees(l->node()->position(), reachOf(*l))) near.push_back(l);
  // Ordered by the distance to the edge of a light's reach, not to its centre: a light 20 away
  // with range 15 scores 5 and comes before one 10 away with range 2, which scores 8.
  std::sort(near.begin(), near.end(), [&](const Light* a, const Light* b) {
    return distance(a->node()->position(), camPos) - a->range < distance(b->node()->position(), camPos) - b->range;
  });
  int n = std::min<int>(kMaxLights, int(near.size()));
  float pos[kMaxLights * 4] = {}, dir[kMaxLights * 4] = {}, col[kMaxLights * 3] = {};
  for (int i = 0; i < n; ++i) {
    const Light* l = near[size_t(i)];
    Vec3 p = l->node()->position(), f = l->node()->forward();
    pos[i * 4 + 0] = p.x; pos[i * 4 + 1] = p.y; pos[i * 4 + 2] = p.z; pos[i * 4 + 3] = reachOf(*l);
    dir[i * 4 + 0] = f.x; dir[i * 4 + 1] = f.y; dir[i * 4 + 2] = f.z;
    // spotAngle is the full cone, so 60 degrees stores cos(30), about 0.87. A cosine never goes
    // below -1, which leaves -2 free to mark a point light.
    dir[i * 4 + 3] = l->type == LightType::Spot ? std::cos(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad) : -2.0f;
    col[i * 3 + 0] = l->color.r * l->intensity; col[i * 3 + 1] = l->color.g * l->intensity; col[i * 3 + 2] = l->color.b * l->intensity;
  }
  // Linear fog needs an end beyond its start; any other pair selects exponential fog, which uses
  // the density.
  float fogMode = !rs.fog ? 0.0f : (rs.fogEnd > rs.fogStart ? 1.0f : 2.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowsOn_ ? shadowMap_.depth : 0);
  const uint32_t cameraFeatures = (shadowsOn_ ? kLitShadows : 0u) | (fogMode > 0.5f ? kLitFog : 0u);

  // Binds the lit variant of `features`, giving it this camera's values the
  // first time this camera uses it. Null when the variant does not build.
  ++cameraSerial_;
  // No feature set has this value, so the first draw binds its program whatever was bound before.
  uint32_t bound = ~0u;
  auto use = [&](uint32_t features) -> const LitLoc* {
    GLuint prog = litProgram(features);
    if (!prog) return nullptr;
    const LitLoc& L = litLoc[features];
    if (bound == features) return &L;
    glUseProgram(prog);
    bound = features;
    ++stats_.programSwitches;
    // Uniform values stay with their program, so returning to a variant within the same camera
    // costs only the bind. The serial changes with each camera and forces a fresh set.
    if (litCamera_[features] == cameraSerial_) return &L;
    litCamera_[features] = cameraSerial_;
    glUniformMatrix4fv(L.viewProj, 1, GL_FALSE, vp.m);
    glUniformMatrix4fv(L.shadowMat, 1, GL_FALSE, shadowMatrix_.m);
    glUniform3f(L.ambient, rs.ambient.r, rs.ambient.g, rs.ambient.b);
    glUniform3f(L.sky, rs.skyColor.r, rs.skyColor.g, rs.skyColor.b);
    glUniform3f(L.camPos, camPos.x, camPos.y, camPos.z);
    glUniform4f(L.fog, rs.fogStart, rs.fogEnd, rs.fogDensity, fogMode);
    glUniform3f(L.fogColor, rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
    glUniform4f(L.minLight, rs.minLight.r, rs.minLight.g, rs.minLight.b, rs.minLightReach);
    glUniform3f(L.rimColor, rs.rimColor.r * rs.rimColor.a, rs.rimColor.g * rs.rimColor.a, rs.rimColor.b * rs.rimColor.a);
    if (sun_) {
      Vec3 d = sun_->node()->forward();
      float k = sun_->intensity;
      glUniform3f(L.sunDir, d.x, d.y, d.z);
      glUniform3f(L.sunColor, sun_->color.r * k, sun_->color.g * k, sun_->color.b * k);
    } else {
      glUniform3f(L.sunDir, 0, -1, 0);
      glUniform3f(L.sunColor, 0, 0, 0);
    }
    glUniform4fv(L.lightPos, kMaxLights, pos);
    glUniform4fv(L.lightDir, kMaxLights, dir);
    glUniform3fv(L.lightColor, kMaxLights, col);
    glUniform1i(L.shadowMap, 0);
    return &L;
  };

  // Opaque first (front to back helps the depth test), then transparent back to front.
  std::vector<DrawItem*> opaque, clear;
  for (auto& d : items_) {
    if (!(d.layerBit & cam.cullingMask)) continue;
    if (!view3d.sees(d.centre, d.radius)) {
      ++stats_.culled;
      continue;
    }
    Vec3 c = d.model.transformPoint(Vec3{});
    // View depth grows away from the camera. It is taken at the model's origin, so large
    // transparent shapes are sorted by that one point.
    d.viewDepth = view.transformPoint(c).z;
    (d.transparent ? clear : opaque).push_back(&d);
  }
  std::sort(opaque.begin(), opaque.end(), [](auto* a, auto* b) { return a->viewDepth < b->viewDepth; });
  // Stable, so transparent items at equal depth keep their order from frame to frame and do not
  // flicker where they blend.
  std::stable_sort(clear.begin(), clear.end(), [](auto* a, auto* b) { return a->viewDepth > b->viewDepth; });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // left-handed world: outward faces appear clockwise
  auto draw = [&](DrawItem* d) {
    // The lights whose reach touches the draw's bounding sphere, in the
    // camera's order: the others add exactly nothing to its fragments.
    int count = 0, list = 0;
    for (int i = 0; i < n; ++i) {
      Vec3 lp{pos[i * 4 + 0], pos[i * 4 + 1], pos[i * 4 + 2]};
      if (distance(lp, d->centre) >= pos[i * 4 + 3] + d->radius) continue;
      // If lights 0, 2 and 5 reach the draw, count is 3 and list is 0 + (2 << 4) + (5 << 8) =
      // 1312. The highest entry, 7 << 28, still fits a signed int.
      list |= i << (4 * count++);
    }
    // Without a cutoff above zero no fragment is cut (alpha is never negative).
    const LitLoc* at = use(cameraFeatures | (d->cutoff > 0 ? kLitCutoff : 0u) | (count > 0 ? kLitLights : 0u));
    if (!at) return;
    const LitLoc& L = *at;
    if (d->doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    glUniformMatrix4fv(L.model, 1, GL_FALSE, d->model.m);
    glUniformMatrix3fv(L.normalMat, 1, GL_FALSE, d->normalMat);
    glUniform4f(L.color, d->color.r, d->color.g, d->color.b, d->color.a);
    glUniform3f(L.emission, d->emission.r, d->emission.g, d->emission.b);
    glUniform1f(L.cutoff, d->cutoff);
    glUniform1f(L.rim, (d->layerBit & rs.rimLayers) ? 1.0f : 0.0f);
    glUniform1i(L.lightCount, count);
    glUniform1i(L.lightList, list);
    glBindVertexArray(d->mesh->vao);
    glDrawArrays(GL_TRIANGLES, 0, d->mesh->count);
    ++stats_.draws;
    stats_.triangles += d->mesh->count / 3;
  };
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (auto* d : opaque) draw(d);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over 1 gives 0.5 +
  // 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent items are still tested against opaque depth but write none, so they cannot cut
  // holes into each other.
  glDepthMask(GL_FALSE);
  for (auto* d : clear) draw(d);
  // The depth clear of the next camera or shadow pass obeys this mask and would do nothing if it
  // stayed off.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  ++stats_.cameras;
}

// Renders one frame of the world into the scene target, which must already have its framebuffer.
// Cameras with a higher depth draw later and so end up on top; equal ones keep the order in which
// they were found.
void Renderer3D::renderWorld(World& world, RenderTarget& scene) {
  stats_ = {};
  collect(world);
  std::vector<Camera*> cams;
  for (Camera* c : world.findObjectsOfType<Camera>())
    if (c->enabled()) cams.push_back(c);
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  const Camera* mainCam = Camera::main();
  // With no main camera, the lowest enabled one steers the shadows. With no cameras at all the
  // pointer stays null, which renderShadows accepts.
  if (!mainCam && !cams.empty()) mainCam = cams.front();
  renderShadows(mainCam);

  // renderShadows may have left its own framebuffer and viewport set. The whole target is then
  // cleared, so parts that no camera covers show the sky colour.
  glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
  glViewport(0, 0, scene.width, scene.height);
  const Color& sky = RenderSettings::current.skyColor;
  glClearColor(sky.r, sky.g, sky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Camera::projection reads the screen's aspect; the scene target keeps it at any scale.
  for (Camera* c : cams) drawCamera(*c, scene);
  glBindVertexArray(0);
}

// Writes to the framebuffer bound by the caller, w x h being its size. The scene's colour texture
// must not be attached to it, since a pass cannot read the texture it draws into.
void Renderer3D::postProcess(const RenderTarget& scene, int w, int h) {
  const RenderSettings& rs = RenderSettings::current;
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glUseProgram(postProgram_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene.color);
  glUniform1i(P.scene, 0);
  glUniform3f(P.grading, rs.grading.r, rs.grading.g, rs.grading.b);
  glUniform1f(P.brightness, rs.brightness);
  glUniform1f(P.saturation, rs.saturation);
  glUniform1f(P.contrast, rs.contrast);
  glUniform1f(P.grey, rs.greyScale);
  // A soft darkening of the corners, one of the "effects" of the higher quality levels.
  glUniform1f(P.vignette, QualitySettings::level >= 1 ? 0.35f : 0.0f);
  glBindVertexArray(emptyVao_);
  // Vertices 0, 1 and 2 become the clip corners (-1, -1), (3, -1) and (-1, 3), one triangle that
  // covers the screen without a diagonal seam.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

}  // namespace eng::desk
