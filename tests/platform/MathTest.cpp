/*
 * Pins down the rotation conventions of the math types and the accuracy of the fast and portable
 * functions. Rotations are compared by what they do to a vector, because different numbers can
 * describe the same rotation. The approximations are measured against a reference, slerp for
 * slerpFast and the double-precision library for pmath, over fixed edge values and, for pmath,
 * seeded random ones as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "platform/Math.h"

using namespace eng;

namespace {
// Compares component by component with an absolute tolerance; callers that chain several float
// operations pass a wider one.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(MathConventions, YawTurnsForwardTowardsRight) {
  expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
}

TEST(MathConventions, PositivePitchLooksDown) {
  expectNear(Quat::euler(90, 0, 0) * Vec3::forward(), Vec3(0, -1, 0));
}

TEST(MathConventions, EulerAppliesZThenXThenY) {
  Quat q = Quat::euler(30, 40, 50);
  // The rightmost factor acts first, so the vector turns by 50 about forward, then 30 about right,
  // then 40 about up. Swapping factors changes the result.
  Quat manual = Quat::angleAxis(40, Vec3::up()) * Quat::angleAxis(30, Vec3::right()) *
                Quat::angleAxis(50, Vec3::forward());
  expectNear(q * Vec3(1, 2, 3), manual * Vec3(1, 2, 3));
}

// The angles that come back may differ from those put in and still mean the same turn, such as 300
// and -60, so both are applied to a point and the points compared.
TEST(MathConventions, EulerRoundTrip) {
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {45, 270, 0}, {300, 10, 120}, {0, 180, 0}};
  for (Vec3 e : cases) {
    Vec3 back = Quat::euler(e).eulerAngles();
    Vec3 p(0.3f, -1.2f, 2.0f);
    expectNear(Quat::euler(back) * p, Quat::euler(e) * p, 1e-3f);
  }
}

TEST(MathConventions, LookRotationFacesTarget) {
  Vec3 dir = Vec3(1, 0, 1).normalized();
  expectNear(Quat::lookRotation(dir) * Vec3::forward(), dir);
  // Equal x and z parts lie halfway between forward and right, hence 45 degrees.
  EXPECT_NEAR(yawOf(dir), 45.0f, 1e-4f);
}

TEST(MathMatrices, AffineInverseUndoesTransform) {
  // The scale differs per axis, so an inverse that merely transposed the rotation part would fail
  // here.
  Mat4 m = Mat4::trs({1, 2, 3}, Quat::euler(10, 70, -20), {2, 3, 0.5f});
  Vec3 p(4, -5, 6);
  expectNear(m.inverseAffine().transformPoint(m.transformPoint(p)), p, 1e-3f);
}

TEST(MathQuaternions, FastSlerpFollowsTheArc) {
  // Pairs from identical to opposite rotations (and the same rotation written
  // with the other sign), at many fractions: within 0.1 degree of slerp.
  const Quat from = Quat::euler(10, 20, 30);
  float worst = 0;
  for (float angle : {0.0f, 0.5f, 5.0f, 30.0f, 90.0f, 135.0f, 179.0f}) {
    for (float flip : {1.0f, -1.0f}) {
      Quat to = Quat::euler(10, 20 + angle, 30);
      // Negating all four components gives the same rotation, so the interpolation has to take the
      // short way round for either sign.
      to = {to.x * flip, to.y * flip, to.z * flip, to.w * flip};
      // The range gives t from -0.05 to 1.05, so values a little outside both ends are compared
      // too.
      for (int k = -1; k <= 21; ++k) {
        const float t = float(k) / 20;
        worst = std::max(worst, angleBetween(slerpFast(from, to, t), slerp(from, to, t)));
      }
    }
  }
  EXPECT_LT(worst, 0.1f);
  // With equal ends the arc has no length, a case in which a division by the sine of the angle
  // would break down.
  EXPECT_LT(angleBetween(slerpFast(from, from, 0.3f), from), 1e-3f);
}

TEST(MathPortableTrig, WithinAnUlpOfTheLibraryInDouble) {
  // Seeded sweep over game angles and ratios, plus the quadrant edges: each
  // result within one float step of the double-precision library's.
  std::mt19937 rng(20261225);
  // The seed is fixed, so a failing input comes up again on the next run.
  std::uniform_real_distribution<float> angle(-40.0f, 40.0f), unit(-1.0f, 1.0f), coord(-500.0f, 500.0f);
  // Measures the error in double against the gap to the next float at the expected value, about
  // 1.2e-7 near 1. The floor of 1e-30 keeps the allowance from shrinking to almost nothing where
  // the result is at or near zero.
  auto within = [](float got, double want, const char* what, double x) {
    const float w = float(want);
    const float step = std::max(std::fabs(std::nextafter(w, INFINITY) - w), 1e-30f);
    EXPECT_LE(std::fabs(double(got) - want), double(step)) << what << "(" << x << ") = " << got << ", not " << want;
  };
  std::vector<float> angles = {0.0f, -0.0f, 1e-8f, 0.5f, kPi / 4, kPi / 2, kPi, 3 * kPi / 2, 2 * kPi, -kPi, 1000.0f};
  for (int i = 0; i < 20000; ++i) angles.push_back(angle(rng));
  for (float a : angles) {
    within(pmath::sin(a), std::sin(double(a)), "sin", a);
    within(pmath::cos(a), std::cos(double(a)), "cos", a);
    // Tangent is left out where the cosine is close to zero, as its value there grows without
    // bound.
    if (std::fabs(std::cos(double(a))) > 1e-3) within(pmath::tan(a), std::tan(double(a)), "tan", a);
  }
  std::vector<float> units = {-1.0f, -0.5f, 0.0f, 0.5f, 0.70710677f, 0.99999994f, 1.0f};
  for (int i = 0; i < 20000; ++i) units.push_back(unit(rng));
  for (float u : units) {
    within(pmath::asin(u), std::asin(double(u)), "asin", u);
    within(pmath::acos(u), std::acos(double(u)), "acos", u);
  }
  // The pairs are in the order y, x, as atan2 takes them. They include both axes, the diagonals
  // and a tiny y beside a negative x.
  std::vector<std::pair<float, float>> points = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {1, 1}, {-1, -1}, {3, -4}, {1e-20f, -1}};
  for (int i = 0; i < 20000; ++i) points.emplace_back(coord(rng), coord(rng));
  for (auto [y, x] : points) {
    within(pmath::atan2(y, x), std::atan2(double(y), double(x)), "atan2", y);
    within(pmath::hypot(y, x), std::hypot(double(y), double(x)), "hypot", y);
  }
}

TEST(MathPortableTrig, EdgesAsTheLibraryHasThem) {
  EXPECT_TRUE(std::isnan(pmath::asin(1.0001f)));
  EXPECT_TRUE(std::isnan(pmath::acos(-2.0f)));
  EXPECT_TRUE(std::isnan(pmath::sin(INFINITY)));
  EXPECT_TRUE(std::isnan(pmath::cos(NAN)));
  EXPECT_TRUE(std::isnan(pmath::atan2(NAN, 1.0f)));
  // Minus zero compares equal to zero, so the sign bit has to be looked at directly.
  EXPECT_TRUE(std::signbit(pmath::sin(-0.0f)));
  EXPECT_EQ(pmath::atan2(0.0f, 1.0f), 0.0f);
  EXPECT_FLOAT_EQ(pmath::atan2(0.0f, -1.0f), kPi);
  // On the negative x axis the sign of a zero y decides between pi and -pi.
  EXPECT_FLOAT_EQ(pmath::atan2(-0.0f, -1.0f), -kPi);
  EXPECT_FLOAT_EQ(pmath::atan2(INFINITY, INFINITY), kPi / 4);
  EXPECT_FLOAT_EQ(pmath::atan2(1.0f, 0.0f), kPi / 2);
  // An infinite side makes the length infinite whatever the other side is, even when that is not a
  // number.
  EXPECT_EQ(pmath::hypot(INFINITY, NAN), INFINITY);
}
