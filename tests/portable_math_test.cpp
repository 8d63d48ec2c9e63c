// The portable maths: the same bits as the other platforms (goldens and sweep hashes shared
// with the wasm check), within 1 ULP of the C library over the ranges the game uses, and the
// C library's answers at zeros, infinities and NaN. And Box2D's own trigonometry (b2Rot calls
// the C library's sinf and cosf) only ever sees the angle 0, which every library gets exact.
#include "platform/core/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "bot/bot.h"
#include "game_fixture.h"
#include "platform/physics/physics.h"
#include "portable/math_cases.h"

namespace {

using namespace sc::portable_cases;

// Distance in representable floats (0 for two NaNs).
std::int64_t UlpsApart(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
  const auto ordered = [](float f) {
    const auto u = static_cast<std::int64_t>(Bits(f));
    return u & 0x80000000 ? -(u & 0x7fffffff) : u;
  };
  return std::llabs(ordered(a) - ordered(b));
}

TEST(PortableMath, GivesTheBitsEveryPlatformGives) {
  for (const Golden& g : kGoldens)
    EXPECT_EQ(Bits(Apply(g.fn, FromBits(g.a), FromBits(g.b))), g.expected)
        << Name(g.fn) << "(" << FromBits(g.a) << ", " << FromBits(g.b) << ")";
  for (const SweepExpected& s : kSweeps) EXPECT_EQ(SweepHash(s.fn), s.hash) << Name(s.fn) << " sweep";
}

// Each function over its range of use, against the C library's float function and against
// its double one rounded to float (near the exact value): at most 1 ULP from either.
TEST(PortableMath, StaysWithinOneUlpOfTheCLibrary) {
  struct Range {
    Fn fn;
    float lo, hi;            // the first argument
    float lo2 = 0, hi2 = 0;  // the second, for atan2 and hypot
  };
  const Range kRanges[] = {
      {Fn::Sin, -7, 7},
      {Fn::Sin, -1e5f, 1e5f},
      {Fn::Sin, -1e-3f, 1e-3f},
      {Fn::Cos, -7, 7},
      {Fn::Cos, -1e5f, 1e5f},
      {Fn::Cos, -1e-3f, 1e-3f},
      {Fn::Atan2, -2, 2, -2, 2},
      {Fn::Atan2, 0, 1e-3f, 0.5f, 1.0f},  // the camera's tiny angles
      {Fn::Atan2, -1e4f, 1e4f, -1e-2f, 1e-2f},
      {Fn::Exp, -104, 89},
      {Fn::Exp, -1, 1},
      {Fn::Exp, -1e-3f, 0},
      {Fn::Hypot, -1e3f, 1e3f, -1e3f, 1e3f},
      {Fn::Hypot, -1e-3f, 1e-3f, -10, 10},
  };
  Stream in;
  for (const Range& r : kRanges) {
    std::int64_t worstFloat = 0, worstDouble = 0;
    for (int i = 0; i < 20000; ++i) {
      const float a = r.lo + (r.hi - r.lo) * in.Unit(), b = r.lo2 + (r.hi2 - r.lo2) * in.Unit();
      const double da = a, db = b;
      float libFloat = 0, libDouble = 0;
      switch (r.fn) {
        case Fn::Sin:
          libFloat = std::sin(a), libDouble = static_cast<float>(std::sin(da));
          break;
        case Fn::Cos:
          libFloat = std::cos(a), libDouble = static_cast<float>(std::cos(da));
          break;
        case Fn::Atan2:
          libFloat = std::atan2(a, b), libDouble = static_cast<float>(std::atan2(da, db));
          break;
        case Fn::Exp:
          libFloat = std::exp(a), libDouble = static_cast<float>(std::exp(da));
          break;
        case Fn::Hypot:
          libFloat = std::hypot(a, b), libDouble = static_cast<float>(std::hypot(da, db));
          break;
      }
      const float ours = Apply(r.fn, a, b);
      worstFloat = std::max(worstFloat, UlpsApart(ours, libFloat));
      worstDouble = std::max(worstDouble, UlpsApart(ours, libDouble));
    }
    EXPECT_LE(worstFloat, 1) << Name(r.fn) << " over " << r.lo << ".." << r.hi;
    EXPECT_LE(worstDouble, 1) << Name(r.fn) << " over " << r.lo << ".." << r.hi;
  }
}

// Zeros keep their sign and infinities and NaN give what C gives, to the bit; the largest
// and subnormal floats come within 1 ULP (sin and cos are not meant for 3e38).
TEST(PortableMath, AnswersTheSpecialCasesAsC) {
  constexpr float kInf = std::numeric_limits<float>::infinity(), kNan = std::numeric_limits<float>::quiet_NaN();
  const float kSpecial[] = {0.0f, -0.0f, kInf, -kInf, kNan, 1.0f, -1.0f, 1e-40f, -3e38f};
  const auto exact = [](float f) { return f == 0 || !std::isfinite(f); };
  const auto agrees = [](bool exactly, float ours, float c) {
    return exactly ? (std::isnan(ours) && std::isnan(c)) || Bits(ours) == Bits(c) : UlpsApart(ours, c) <= 1;
  };
  for (float a : kSpecial) {
    if (std::fabs(a) < 1e6f || !std::isfinite(a)) {
      EXPECT_TRUE(agrees(exact(a), sc::portable::Sin(a), std::sin(a))) << "sin " << a;
      EXPECT_TRUE(agrees(exact(a), sc::portable::Cos(a), std::cos(a))) << "cos " << a;
    }
    EXPECT_TRUE(agrees(exact(a), sc::portable::Exp(a), std::exp(a))) << "exp " << a;
    for (float b : kSpecial) {
      const bool exactly = exact(a) || exact(b);
      EXPECT_TRUE(agrees(exactly, sc::portable::Atan2(a, b), std::atan2(a, b))) << "atan2 " << a << ", " << b;
      EXPECT_TRUE(agrees(exactly, sc::portable::Hypot(a, b), std::hypot(a, b))) << "hypot " << a << ", " << b;
    }
  }
}

// Box2D turns a body through sinf and cosf of its angle (b2Rot::Set, in its solver and in
// SetTransform): those are the C library's, and would differ between platforms for any angle
// but 0. The game's bodies never turn: every dynamic one keeps a fixed rotation and nothing
// places a body turned. A bot's game holds that throughout.
class BodiesNeverTurnTest : public sc::testing::GameFixture {};

TEST_F(BodiesNeverTurnTest, NoBodyOfAPlayedGameHasAnAngle) {
  Start();
  sc::Bot bot;
  int bodiesSeen = 0;
  for (int frame = 0; frame < 60 * 20 && !HasFailure(); ++frame) {
    bot.Step(world(), world().input());
    Frame();
    for (const auto& o : world().objects()) {
      const auto* body = o->GetComponent<sc::RigidBody2D>();
      if (!body || !o->activeInHierarchy()) continue;
      ++bodiesSeen;
      EXPECT_TRUE(body->bodyType.get() != sc::RigidBody2D::BodyType::Dynamic || body->fixedRotation.get())
          << o->name << " is a dynamic body free to turn";
      EXPECT_EQ(o->rotation(), 0.0f) << o->name << " at frame " << frame;
    }
  }
  EXPECT_GT(sc::GameController::SCORE, 0) << "the bot played";
  EXPECT_GT(bodiesSeen, 1000);
}

}  // namespace
