#include "platform/desktop/MeshBuilder.h"

#include <cmath>

namespace eng::desk {
namespace {

struct Builder {
  std::vector<MeshVertex> out;
  Vec3 centre;  // faces wind so their normal points away from it (all unit shapes are convex)

  // A faint, repeatable brightness change per face keeps big flat shapes from
  // looking like plastic without any texture.
  float faceShade() {
    uint32_t h = uint32_t(out.size() / 3) * 2654435761u;
    h ^= h >> 15;
    return 0.965f + float(h % 1000) / 1000.0f * 0.07f;
  }
  void tri(Vec3 a, Vec3 b, Vec3 c) {
    Vec3 n = cross(b - a, c - a);
    if (n.sqrLength() < 1e-14f) return;  // degenerate (a pole of a sphere, say)
    Vec3 mid = (a + b + c) / 3.0f;
    if (dot(n, mid - centre) < 0) {
      std::swap(b, c);
      n = -n;
    }
    n = n.normalized();
    float s = faceShade();
    for (Vec3 p : {a, b, c}) out.push_back({p.x, p.y, p.z, n.x, n.y, n.z, s, s, s, 1});
  }
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {  // a b c d around the face
    tri(a, b, c);
    tri(a, c, d);
  }
};

Vec3 ring(float angle, float radius, float y) { return {std::sin(angle) * radius, y, std::cos(angle) * radius}; }

void box(Builder& b) {
  float h = 0.5f;
  Vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}};
  b.quad(p[0], p[1], p[2], p[3]);
  b.quad(p[5], p[4], p[7], p[6]);
  b.quad(p[4], p[0], p[3], p[7]);
  b.quad(p[1], p[5], p[6], p[2]);
  b.quad(p[3], p[2], p[6], p[7]);
  b.quad(p[4], p[5], p[1], p[0]);
}

// Ramp: full height at -Z, sloping to the floor at +Z.
void wedge(Builder& b) {
  float h = 0.5f;
  Vec3 b0{-h, -h, -h}, b1{h, -h, -h}, b2{h, -h, h}, b3{-h, -h, h}, t0{-h, h, -h}, t1{h, h, -h};
  b.quad(b0, b1, b2, b3);
  b.quad(b0, b1, t1, t0);
  b.quad(t0, t1, b2, b3);
  b.tri(b0, t0, b3);
  b.tri(b1, t1, b2);
}

void cylinder(Builder& b, int seg, float rTop) {
  float h = 0.5f;
  for (int i = 0; i < seg; ++i) {
    float a0 = 2 * kPi * float(i) / float(seg), a1 = 2 * kPi * float(i + 1) / float(seg);
    Vec3 l0 = ring(a0, 0.5f, -h), l1 = ring(a1, 0.5f, -h);
    Vec3 u0 = ring(a0, rTop, h), u1 = ring(a1, rTop, h);
    if (rTop > 0) {
      b.quad(l0, l1, u1, u0);
      b.tri({0, h, 0}, u0, u1);
    } else {
      b.tri(l0, l1, {0, h, 0});
    }
    b.tri({0, -h, 0}, l1, l0);
  }
}

// Rows of a sphere of radius 0.5, pole to pole; a capsule repeats the equator
// row, moved up and down by halfTube, so the tube between is one band.
void sphere(Builder& b, int seg, float halfTube) {
  int rings = std::max(2, seg / 2);
  if (halfTube > 0 && rings % 2) ++rings;
  std::vector<std::pair<float, float>> rows;  // (radius, y)
  for (int ri = 0; ri <= rings; ++ri) {
    float v = kPi * float(ri) / float(rings);
    float r = std::sin(v) * 0.5f, y = std::cos(v) * 0.5f;
    if (halfTube > 0 && ri * 2 == rings) {
      rows.push_back({r, y + halfTube});
      rows.push_back({r, y - halfTube});
      continue;
    }
    rows.push_back({r, y + (ri * 2 < rings ? halfTube : -halfTube)});
  }
  for (size_t ri = 0; ri + 1 < rows.size(); ++ri)
    for (int si = 0; si < seg; ++si) {
      float a0 = 2 * kPi * float(si) / float(seg), a1 = 2 * kPi * float(si + 1) / float(seg);
      Vec3 a = ring(a0, rows[ri].first, rows[ri].second), e = ring(a1, rows[ri].first, rows[ri].second);
      Vec3 c = ring(a0, rows[ri + 1].first, rows[ri + 1].second), d = ring(a1, rows[ri + 1].first, rows[ri + 1].second);
      if (ri == 0) b.tri(a, c, d);
      else if (ri + 2 == rows.size()) b.tri(a, c, e);
      else b.quad(a, c, d, e);
    }
}

}  // namespace

std::vector<MeshVertex> buildShape(MeshShape shape, int segments, float capsuleRatio) {
  Builder b;
  int seg = std::clamp(segments, 3, 64);
  switch (shape) {
    case MeshShape::Box: box(b); break;
    case MeshShape::Wedge: b.centre = {0, -0.2f, -0.2f}; wedge(b); break;
    case MeshShape::Cylinder: cylinder(b, seg, 0.5f); break;
    case MeshShape::Cone: b.centre = {0, -0.25f, 0}; cylinder(b, seg, 0); break;
    case MeshShape::Sphere: sphere(b, seg, 0); break;
    case MeshShape::Capsule: {
      // Built at true proportions (diameter 1, height ratio) then squashed to the unit box,
      // so the renderer's scale by size gives round caps.
      float ratio = std::max(1.0f, capsuleRatio);
      float halfTube = (ratio - 1) * 0.5f;
      sphere(b, seg, halfTube);
      for (auto& v : b.out) {
        v.py /= ratio;
        float ny = v.ny * ratio;  // normals of a squashed shape stretch the other way
        float l = std::sqrt(v.nx * v.nx + ny * ny + v.nz * v.nz);
        v.nx /= l; v.ny = ny / l; v.nz /= l;
      }
      break;
    }
    case MeshShape::Plane: {
      b.centre = {0, -1, 0};
      b.quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f});
      break;
    }
    case MeshShape::Custom: break;
  }
  return std::move(b.out);
}

std::vector<MeshVertex> buildCustom(const std::vector<Vec3>& positions, const std::vector<uint32_t>& indices,
                                    const std::vector<Color>& colors) {
  std::vector<MeshVertex> out;
  out.reserve(indices.size());
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
    if (ia >= positions.size() || ib >= positions.size() || ic >= positions.size()) continue;
    Vec3 a = positions[ia], b = positions[ib], c = positions[ic];
    Vec3 n = cross(b - a, c - a).normalized();
    for (uint32_t k : {ia, ib, ic}) {
      Vec3 p = positions[k];
      Color col = k < colors.size() ? colors[k] : Color::white();
      out.push_back({p.x, p.y, p.z, n.x, n.y, n.z, col.r, col.g, col.b, col.a});
    }
  }
  return out;
}

}  // namespace eng::desk
