/*
 * Implements the engine's vector, quaternion, matrix and frustum maths on top of trigonometry that
 * gives equal bits on each platform. The pmath functions widen their float argument to double,
 * reduce it to a small range, sum a fixed series and round to float at the end. The rotation code
 * below calls pmath for its sines and arc functions and otherwise uses plain arithmetic and
 * std::sqrt. Quaternions are expected to be of unit length, so the functions that blend or convert
 * them normalise their result. The functions keep no state.
 */
#include "platform/Math.h"

namespace eng {

namespace {
// Double-precision kernels of the portable trigonometry. Every step is an IEEE
// operation with one rounding (no library call but sqrt and rint, both exact),
// so desktop and browser builds agree bit for bit; floating-point contraction
// is off for the whole game (cmake/Flags.cmake).
constexpr double kPiD = 3.14159265358979311600e+00;
// Exact while n fits in the 20 bits that 33 leave of a double's 53, which holds for |x| up to
// about 1.6e6.
constexpr double kPio2Hi = 1.57079632673412561417e+00;  // pi/2 in 33 bits: n * kPio2Hi is exact
constexpr double kPio2Lo = 6.07710050650619224932e-11;  // pi/2 - kPio2Hi
constexpr double kPio2D = 1.57079632679489655800e+00;
constexpr double kPio4D = 7.85398163397448278999e-01;

// sin and cos of |r| <= pi/4: Taylor series to the 17th and 16th power (error < 1e-17).
double kernelSin(double r) {
  const double z = r * r;
  // Nested (Horner) form; regrouping the terms would change the rounding and so the last bits.
  return r + r * z * (-1.0 / 6 + z * (1.0 / 120 + z * (-1.0 / 5040 + z * (1.0 / 362880 + z * (-1.0 / 39916800 +
             z * (1.0 / 6227020800.0 + z * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0))))))));
}
double kernelCos(double r) {
  const double z = r * r;
  return 1 + z * (-1.0 / 2 + z * (1.0 / 24 + z * (-1.0 / 720 + z * (1.0 / 40320 + z * (-1.0 / 3628800 +
             z * (1.0 / 479001600 + z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0))))))));
}
// x = n * pi/2 + r with |r| <= pi/4 (about); returns n mod 4.
int reduce(double x, double& r) {
  // The nearest quarter turn: x = 3 gives rint(1.91) = 2 and r = 3 - pi = -0.1416, so sinD returns
  // -kernelSin(-0.1416) = 0.1411.
  const double n = std::rint(x * (2 / kPiD));
  // The high part goes first: that difference loses nothing of x, and the low part then restores
  // the digits of pi/2 that kPio2Hi lacks.
  r = (x - n * kPio2Hi) - n * kPio2Lo;
  double q = std::fmod(n, 4.0);  // exact, for any n
  // fmod keeps the sign of n, so n = -1 gives -1, which must become quadrant 3.
  if (q < 0) q += 4;
  return int(q);
}
double sinD(double x) {
  if (x == 0) return x;  // keeps the sign of zero, which the reduction would lose
  double r;
  switch (reduce(x, r)) {
    case 0: return kernelSin(r);
    case 1: return kernelCos(r);
    case 2: return -kernelSin(r);
    default: return -kernelCos(r);
  }
}
double cosD(double x) {
  double r;
  switch (reduce(x, r)) {
    case 0: return kernelCos(r);
    case 1: return -kernelSin(r);
    case 2: return -kernelCos(r);
    default: return kernelSin(r);
  }
}
// atan of t >= 0: folded to [0, 1], then to |u| <= tan(pi/8), then halved once
// more (atan u = 2 atan(u / (1 + sqrt(1 + u^2)))), so the series below (to the
// 23rd power) converges to double precision.
double atanD(double t) {
  // Worked for t = 2: inverted to 0.5, which is above tan(pi/8), so t becomes -1/3 and base pi/4.
  // The series adds -0.3217, a is 0.4636, and pi/2 - a gives 1.1071.
  double base = 0;
  bool inverted = false;
  if (t > 1) {
    t = 1 / t;
    inverted = true;
  }
  if (t > 0.41421356237309503) {  // tan(pi/8)
    t = (t - 1) / (t + 1);
    base = kPio4D;
  }
  const double u = t / (1 + std::sqrt(1 + t * t));
  const double z = u * u;
  double s = 1.0 / 23;
  // Builds 1 - z/3 + z^2/5 - ... from the innermost term outwards; u * s is then atan(u).
  for (int k = 21; k >= 1; k -= 2) s = 1.0 / k - z * s;
  const double a = base + 2 * (u * s);
  return inverted ? kPio2D - a : a;
}
double atan2D(double y, double x) {
  // The sum of a NaN and anything is NaN, so it is passed on.
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (std::isinf(x) || std::isinf(y)) {
    // Two infinities count as a diagonal: pi/4 to the right, 3 pi/4 to the left, with the sign of
    // y.
    if (std::isinf(x) && std::isinf(y)) return std::copysign(x > 0 ? kPio4D : 3 * kPio4D, y);
    if (std::isinf(x)) return x > 0 ? std::copysign(0.0, y) : std::copysign(kPiD, y);
    return std::copysign(kPio2D, y);
  }
  // signbit also sees -0, so atan2(0, -0) is pi while atan2(0, 0) is 0.
  if (y == 0) return std::signbit(x) ? std::copysign(kPiD, y) : y;
  if (x == 0) return std::copysign(kPio2D, y);
  double a = atanD(std::fabs(y) / std::fabs(x));
  // atanD covers the first quadrant only; x < 0 mirrors the angle about the y axis and copysign
  // then mirrors it below the x axis.
  if (x < 0) a = kPiD - a;
  return std::copysign(a, y);
}
}  // namespace

namespace pmath {
// Infinity and NaN are caught before reduce(), which would otherwise convert a NaN to int, an
// undefined conversion.
float sin(float x) { return std::isfinite(x) ? float(sinD(x)) : NAN; }
float cos(float x) { return std::isfinite(x) ? float(cosD(x)) : NAN; }
float tan(float x) {
  if (!std::isfinite(x)) return NAN;
  return float(sinD(x) / cosD(x));
}
float atan2(float y, float x) { return float(atan2D(y, x)); }
float asin(float x) {
  // Written as a negated test so that NaN, which fails any comparison, is refused too.
  if (!(std::fabs(x) <= 1)) return NAN;
  const double d = x;
  // With |d| <= 1 the root's argument cannot be negative. At d = 1 the root is 0 and atan2D
  // returns pi/2 through its x == 0 case.
  return float(atan2D(d, std::sqrt((1 - d) * (1 + d))));
}
float acos(float x) {
  if (!(std::fabs(x) <= 1)) return NAN;
  const double d = x;
  return float(atan2D(std::sqrt((1 - d) * (1 + d)), d));
}
float hypot(float a, float b) {
  // An infinite side wins even over a NaN, as in the C library's hypot.
  if (std::isinf(a) || std::isinf(b)) return INFINITY;
  // Squares of finite floats reach about 1e77, which overflows a float but not a double.
  const double da = a, db = b;
  return float(std::sqrt(da * da + db * db));
}
}  // namespace pmath

Vec3 moveTowards(Vec3 from, Vec3 to, float maxDelta) {
  Vec3 d = to - from;
  float len = d.length();
  // Returning `to` itself ends the motion exactly on target, without overshoot, and keeps a zero
  // length out of the division.
  if (len <= maxDelta || len < 1e-6f) return to;
  return from + d / len * maxDelta;
}

float angleBetween(Vec3 a, Vec3 b) {
  float la = a.length(), lb = b.length();
  if (la < 1e-6f || lb < 1e-6f) return 0;
  // Rounding can push the ratio of parallel vectors just past 1, where acos returns NaN.
  float c = std::clamp(dot(a, b) / (la * lb), -1.0f, 1.0f);
  return pmath::acos(c) * kRad2Deg;
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.normalized();
  // A unit quaternion holds the sine and cosine of half the angle: 90 degrees about Y is (0,
  // 0.707, 0, 0.707).
  float h = degrees * kDeg2Rad * 0.5f;
  float s = pmath::sin(h);
  return {n.x * s, n.y * s, n.z * s, pmath::cos(h)};
}

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
  // The rightmost factor acts first, which gives z, then x, then y.
  return angleAxis(yDeg, Vec3::up()) * angleAxis(xDeg, Vec3::right()) * angleAxis(zDeg, Vec3::forward());
}

Quat Quat::normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l < 1e-9f) return identity();
  return {x / l, y / l, z / l, w / l};
}

// Brings an angle into [0, 360): -90 becomes 270. Values within 1e-4 below a full turn snap to 0,
// which also catches a tiny negative angle that rounds to 360 when the turn is added.
static float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f - 1e-4f) a = 0;
  return a;
}

Vec3 Quat::eulerAngles() const {
  // Inverse of q = Ry * Rx * Rz.
  Quat q = normalized();
  float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  sinX = std::clamp(sinX, -1.0f, 1.0f);
  float ex = pmath::asin(sinX);
  float ey, ez;
  // From about 89.2 degrees of pitch on, y and z turn about nearly the same axis and cannot be
  // told apart. The other branch then sets z to 0 and gives the whole turn to y.
  if (std::fabs(sinX) < 0.9999f) {
    ey = pmath::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    ez = pmath::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  } else {
    ey = pmath::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    ez = 0;
  }
  return {wrap360(ex * kRad2Deg), wrap360(ey * kRad2Deg), wrap360(ez * kRad2Deg)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.sqrLength() < 1e-9f) return identity();
  // r is the right axis. When `up` is parallel to f the product vanishes, so the world's forward
  // axis stands in, and if f lies along that as well, the world's right axis is used.
  Vec3 r = cross(up, f);
  if (r.sqrLength() < 1e-9f) r = cross(Vec3::forward(), f);
  if (r.sqrLength() < 1e-9f) r = Vec3::right();
  r = r.normalized();
  Vec3 u = cross(f, r);
  // Rotation matrix with columns r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quat q;
  // Each branch takes the root for a component that is large enough to divide by; s is four times
  // that component. A half turn about Y has trace -1 and m11 = 1, so the third branch finds s = 4
  // and y = 1.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping b takes the shorter way round.
  if (c < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    c = -c;
  }
  // Here the quaternions are less than about 1.8 degrees apart and sin(th) nears zero, so a
  // straight blend replaces the division.
  if (c > 0.9995f) {
    Quat r{lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t), lerp(a.w, b.w, t)};
    return r.normalized();
  }
  float th = pmath::acos(c);
  float s = pmath::sin(th);
  float wa = pmath::sin((1 - t) * th) / s, wb = pmath::sin(t * th) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quat slerpFast(Quat a, Quat b, float t) {
  t = clamp01(t);
  float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  const float sign = c < 0 ? -1.0f : 1.0f;
  const float d = std::fabs(c);
  // A linear blend moves fastest mid-way along the arc; this cubic correction
  // of t, fitted against the arc's cosine, evens it out.
  const float ka = 1.0904f + d * (-3.2452f + d * (3.55645f - d * 1.43519f));
  const float kb = 0.848013f + d * (-1.06021f + d * 0.215638f);
  const float k = ka * (t - 0.5f) * (t - 0.5f) + kb;
  // The factors t, t - 0.5 and t - 1 leave the start, the middle and the end unchanged; only the
  // times between them are bent.
  const float u = t + t * (t - 0.5f) * (t - 1) * k;
  const float wa = 1 - u, wb = u * sign;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

float angleBetween(Quat a, Quat b) {
  // The dot product is the cosine of half the angle, hence the 2 below; its absolute value treats
  // q and -q as equal.
  float c = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0f * pmath::acos(std::min(c, 1.0f)) * kRad2Deg;
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
  float ang = angleBetween(from, to);
  if (ang < 1e-4f) return to;
  // With 40 degrees to go and 10 allowed, t is 0.25; more than enough allowance is cut to 1.
  return slerp(from, to, std::min(1.0f, maxDegrees / ang));
}

float yawOf(Vec3 dir) { return pmath::atan2(dir.x, dir.z) * kRad2Deg; }

// Rotation times scale, so each basis column carries one axis' scale, with the translation in the
// last column. q must be of unit length, as it is not normalised here.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  Mat4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0] = (1 - 2 * (yy + zz)) * s.x; r.m[1] = 2 * (xy + wz) * s.x; r.m[2] = 2 * (xz - wy) * s.x; r.m[3] = 0;
  r.m[4] = 2 * (xy - wz) * s.y; r.m[5] = (1 - 2 * (xx + zz)) * s.y; r.m[6] = 2 * (yz + wx) * s.y; r.m[7] = 0;
  r.m[8] = 2 * (xz + wy) * s.z; r.m[9] = 2 * (yz - wx) * s.z; r.m[10] = (1 - 2 * (xx + yy)) * s.z; r.m[11] = 0;
  r.m[12] = t.x; r.m[13] = t.y; r.m[14] = t.z; r.m[15] = 1;
  return r;
}

Frustum::Frustum(const Mat4& vp) {
  // A point is inside when -w <= x, y, z <= w in clip space; each bound is the last row plus or
  // minus row i.
  auto row = [&](int r, int c) { return vp.m[c * 4 + r]; };
  for (int i = 0; i < 3; ++i)
    for (int sgn = 0; sgn < 2; ++sgn) {
      float* pl = p[i * 2 + sgn];
      float k = sgn ? -1.0f : 1.0f;
      for (int c = 0; c < 4; ++c) pl[c] = row(3, c) + k * row(i, c);
      float len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
      // Unit normals make the plane values true distances, which sees() compares with a radius.
      if (len > 1e-8f)
        for (int c = 0; c < 4; ++c) pl[c] /= len;
    }
}

bool Frustum::sees(Vec3 c, float r) const {
  // One plane with the whole sphere behind it is enough to refuse it. A sphere near a corner can
  // pass all six and still be outside, so the test errs towards visible.
  for (auto& pl : p)
    if (pl[0] * c.x + pl[1] * c.y + pl[2] * c.z + pl[3] < -r) return false;
  return true;
}

Mat4 Mat4::perspective(float fovYDeg, float aspect, float n, float f) {
  Mat4 r;
  float t = 1.0f / pmath::tan(fovYDeg * kDeg2Rad * 0.5f);
  // Mat4 starts as the identity; its ones would otherwise remain, notably the last, which must be
  // 0.
  for (float& v : r.m) v = 0;
  r.m[0] = t / aspect;
  r.m[5] = t;
  r.m[10] = (f + n) / (f - n);
  // Puts view z into w. At z = n the depth works out to -n / n = -1, and at z = f to 1.
  r.m[11] = 1;
  r.m[14] = -2 * f * n / (f - n);
  return r;
}

Mat4 Mat4::ortho(float l, float rt, float b, float t, float n, float f) {
  // Relies on the identity defaults for the zeros and for m[15] = 1, which keeps w at 1.
  Mat4 r;
  r.m[0] = 2 / (rt - l);
  r.m[5] = 2 / (t - b);
  r.m[10] = 2 / (f - n);
  r.m[12] = -(rt + l) / (rt - l);
  r.m[13] = -(t + b) / (t - b);
  r.m[14] = -(f + n) / (f - n);
  return r;
}

// Columns times rows, so the product applies `o` first and this matrix second.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int rr = 0; rr < 4; ++rr) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + rr] * o.m[c * 4 + k];
      r.m[c * 4 + rr] = s;
    }
  return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::transformDir(Vec3 d) const {
  // The translation is left out, while scale still changes the length of the result.
  return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
          m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

Vec3 Mat4::project(Vec3 p, float* outW) const {
  float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  if (outW) *outW = w;
  // Near the eye plane the division would blow up, so the undivided point is returned; callers can
  // tell from `outW`.
  if (std::fabs(w) < 1e-9f) return {x, y, z};
  return {x / w, y / w, z / w};
}

Mat4 Mat4::inverseAffine() const {
  // Inverse of [A t; 0 1] = [A^-1  -A^-1 t; 0 1], A a general 3x3.
  float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  Mat4 r;
  // A matrix that flattens space has no inverse; the identity is returned instead.
  if (std::fabs(det) < 1e-12f) return r;
  float id = 1.0f / det;
  float inv[9] = {A * id, -(b * i - c * h) * id, (b * f - c * e) * id,
                  B * id, (a * i - c * g) * id, -(a * f - c * d) * id,
                  C * id, -(a * h - b * g) * id, (a * e - b * d) * id};
  // inv is row-major.
  r.m[0] = inv[0]; r.m[4] = inv[1]; r.m[8] = inv[2];
  r.m[1] = inv[3]; r.m[5] = inv[4]; r.m[9] = inv[5];
  r.m[2] = inv[6]; r.m[6] = inv[7]; r.m[10] = inv[8];
  Vec3 t{m[12], m[13], m[14]};
  // The translation uses the inverted 3x3 part, so that must be filled in first.
  r.m[12] = -(r.m[0] * t.x + r.m[4] * t.y + r.m[8] * t.z);
  r.m[13] = -(r.m[1] * t.x + r.m[5] * t.y + r.m[9] * t.z);
  r.m[14] = -(r.m[2] * t.x + r.m[6] * t.y + r.m[10] * t.z);
  return r;
}

}  // namespace eng
