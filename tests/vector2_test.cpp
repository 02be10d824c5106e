/*
 * Checks CVector2's arithmetic, angle, length and product functions against tables of expected
 * results. A table row holds a name, a function that computes the value, the expected result and a
 * tolerance; GoogleTest turns each row into a test of its own, and Matches decides whether the
 * result is close enough. Vector results and scalar results have separate tables and fixtures.
 * Behaviour that does not fit a row, such as returned references and zero vectors, has plain tests
 * at the end.
 */
#include "framework/vector2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kExact = 0.0f;
constexpr float kClose = 1e-6f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Exact when tolerance is 0; otherwise relative to the expected value, or
// absolute where that is 0.
bool Matches(float seen, float expected, float tolerance)
{
    // With kClose, an expected 5e20 allows an error of about 5e14, while an expected 0 allows
    // 1e-6.
    const float scale = expected == 0 ? 1.0f : std::abs(expected);
    // The equality test comes first for infinity: infinity minus infinity is not a number, and the
    // tolerance comparison would then fail. A result that is not a number matches nothing.
    return seen == expected || std::abs(seen - expected) <= tolerance * scale;
}

// The operation is a function pointer, so the rows' lambdas cannot capture, and the calculation
// runs inside the test instead of while the table is built.
struct VectorCase {
    const char *name;
    CVector2 (*operation)();
    CVector2 expected;
    float tolerance;
};

const VectorCase kVectorCases[] = {
    {"Add", [] { return CVector2(1.5f, -2) + CVector2(0.25f, 4); }, {1.75f, 2}, kExact},
    {"AddAssign",
     [] {
         // The compound rows return the changed operand, not the operator's result; the returned
         // reference is checked in CompoundFormsChangeAndReturnTheLeftOperand.
         CVector2 a(1.5f, -2);
         a += CVector2(0.25f, 4);
         return a;
     },
     {1.75f, 2},
     kExact},
    {"Negate", [] { return -CVector2(1.5f, -2); }, {-1.5f, 2}, kExact},
    {"Subtract", [] { return CVector2(1.5f, -2) - CVector2(0.25f, 4); }, {1.25f, -6}, kExact},
    {"SubtractAssign",
     [] {
         CVector2 a(1.5f, -2);
         a -= CVector2(0.25f, 4);
         return a;
     },
     {1.25f, -6},
     kExact},
    {"Scale", [] { return CVector2(1.5f, -2) * 2.5f; }, {3.75f, -5}, kExact},
    {"ScaleAssign",
     [] {
         CVector2 a(1.5f, -2);
         a *= 2.5f;
         return a;
     },
     {3.75f, -5},
     kExact},
    {"Divide", [] { return CVector2(1.5f, -2) / 4; }, {0.375f, -0.5f}, kExact},
    {"DivideAssign",
     [] {
         CVector2 a(1.5f, -2);
         a /= 4;
         return a;
     },
     {0.375f, -0.5f},
     kExact},
    {"SetAngleZero",
     [] {
         // SetAngle keeps the length and replaces the direction: (3, 4) has length 5, so angle 0
         // gives (5, 0).
         CVector2 a(3, 4);
         a.SetAngle(0);
         return a;
     },
     {5, 0},
     kExact},
    {"SetAngleQuarterTurn",
     [] {
         CVector2 a(3, 4);
         // Half of the float pi is not exactly a right angle, so x comes out near -2e-7 instead of
         // 0, which kClose accepts.
         a.SetAngle(kPi / 2);
         return a;
     },
     {0, 5},
     kClose},
    {"SetAngleBackward",
     [] {
         CVector2 a(0, -2);
         // Length 2 at -135 degrees puts both components at -2 / sqrt(2), about -1.414.
         a.SetAngle(-3 * kPi / 4);
         return a;
     },
     {-std::numbers::sqrt2_v<float>, -std::numbers::sqrt2_v<float>},
     kClose},
    {"SetAngleHuge",
     [] {
         // The squares, 9e40 and 16e40, exceed the float maximum of about 3.4e38, yet the length
         // 5e20 fits.
         CVector2 a(3e20f, 4e20f);
         a.SetAngle(0);
         return a;
     },
     {5e20f, 0},
     kClose},
    {"Normalize",
     [] {
         CVector2 a(3, 4);
         a.Normalize();
         return a;
     },
     {0.6f, 0.8f},
     kExact},
    {"NormalizeHuge",
     [] {
         CVector2 a(3e20f, 4e20f);
         a.Normalize();
         return a;
     },
     {0.6f, 0.8f},
     kClose},
    // Squares of float components this small are zero in float.
    {"NormalizeTiny",
     [] {
         CVector2 a(3e-30f, 4e-30f);
         a.Normalize();
         return a;
     },
     {0.6f, 0.8f},
     kClose},
};

// GoogleTest finds this overload through the argument's type and prints the row's name instead of
// its raw bytes.
void PrintTo(const VectorCase &c, std::ostream *out)
{
    *out << c.name;
}

class VectorOperationTest : public testing::TestWithParam<VectorCase> {};

TEST_P(VectorOperationTest, GivesTheExpectedVector)
{
    const VectorCase &c = GetParam();
    const CVector2 seen = c.operation();
    EXPECT_TRUE(Matches(seen.x, c.expected.x, c.tolerance) &&
                Matches(seen.y, c.expected.y, c.tolerance))
        << c.name << ": expected (" << c.expected.x << ", " << c.expected.y << "), saw (" << seen.x
        << ", " << seen.y << ")";
}

// The row's name becomes the end of the test's name, as in GivesTheExpectedVector/Add, so names
// must be unique within the table and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Vector2, VectorOperationTest, testing::ValuesIn(kVectorCases),
                         [](const testing::TestParamInfo<VectorCase> &info) {
                             return std::string(info.param.name);
                         });

// The counterpart of VectorCase for functions that return a single number.
struct ScalarCase {
    const char *name;
    float (*operation)();
    float expected;
    float tolerance;
};

// 1 + 2^-12 squared is 1 + 2^-11 + 2^-24, which float rounds to 1 + 2^-11; the
// cases marked "Keeps" see that lost 2^-24 survive.
constexpr float kOnePlus = 1 + 0x1p-12f;

// The "Keeps" rows fail if products are rounded to float before they are added. For the dot
// product, kOnePlus squared minus (1 + 2^-11) is exactly 2^-24, but 0 once the square has been
// rounded. The cross product row reaches the same difference, and the squared length adds a second
// 2^-24 to give 1 + 2^-11 + 2^-23.
const ScalarCase kScalarCases[] = {
    {"LengthSquared", [] { return CVector2(3, 4).LengthSquared(); }, 25, kExact},
    {"Length", [] { return CVector2(3, 4).Length(); }, 5, kExact},
    {"Angle", [] { return CVector2(3, 4).Angle(); }, 0.9272952f, kClose},
    {"AngleOfZero", [] { return CVector2(0, 0).Angle(); }, 0, kExact},
    {"AngleBackward", [] { return CVector2(-1, 0).Angle(); }, kPi, kExact},
    {"AngleDown", [] { return CVector2(0, -1).Angle(); }, -kPi / 2, kExact},
    {"CrossCounterClockwise", [] { return CVector2(1, 0).Cross(CVector2(0, 1)); }, 1, kExact},
    {"CrossClockwise", [] { return CVector2(0, 1).Cross(CVector2(1, 0)); }, -1, kExact},
    {"CrossParallel", [] { return CVector2(2, 3).Cross(CVector2(4, 6)); }, 0, kExact},
    {"Dot", [] { return CVector2(1.5f, -2).Dot(CVector2(0.25f, 4)); }, -7.625f, kExact},
    {"DotPerpendicular", [] { return CVector2(2, 3).Dot(CVector2(-3, 2)); }, 0, kExact},
    // The squares overflow float while the length does not.
    {"LengthHuge", [] { return CVector2(3e20f, 4e20f).Length(); }, 5e20f, kClose},
    {"LengthSquaredHuge", [] { return CVector2(3e20f, 4e20f).LengthSquared(); }, kInfinity, kExact},
    {"LengthTiny", [] { return CVector2(3e-30f, 4e-30f).Length(); }, 5e-30f, kClose},
    {"LengthSquaredKeepsLowBits", [] { return CVector2(kOnePlus, 0x1p-12f).LengthSquared(); },
     1 + 0x1p-11f + 0x1p-23f, kExact},
    {"DotKeepsCancellation",
     [] { return CVector2(kOnePlus, -1).Dot(CVector2(kOnePlus, 1 + 0x1p-11f)); }, 0x1p-24f, kExact},
    {"CrossKeepsCancellation",
     [] { return CVector2(kOnePlus, 1 + 0x1p-11f).Cross(CVector2(1, kOnePlus)); }, 0x1p-24f,
     kExact},
};

void PrintTo(const ScalarCase &c, std::ostream *out)
{
    *out << c.name;
}

class VectorMeasureTest : public testing::TestWithParam<ScalarCase> {};

TEST_P(VectorMeasureTest, GivesTheExpectedValue)
{
    const ScalarCase &c = GetParam();
    const float seen = c.operation();
    EXPECT_TRUE(Matches(seen, c.expected, c.tolerance))
        << c.name << ": expected " << c.expected << ", saw " << seen;
}

// The prefix Vector2 can serve both tables because the fixtures differ.
INSTANTIATE_TEST_SUITE_P(Vector2, VectorMeasureTest, testing::ValuesIn(kScalarCases),
                         [](const testing::TestParamInfo<ScalarCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(Vector2Test, CompoundFormsChangeAndReturnTheLeftOperand)
{
    CVector2 a(1, 2);
    const CVector2 b(3, 5);
    // Comparing addresses shows that the operator returns a itself and not a copy. The values run
    // (4, 7), (1, 2), (2, 4) and finally (0.5, 1), and all of them are exact in float.
    EXPECT_EQ(&(a += b), &a);
    EXPECT_EQ(&(a -= b), &a);
    EXPECT_EQ(&(a *= 2), &a);
    EXPECT_EQ(&(a /= 4), &a);
    EXPECT_TRUE(a.x == 0.5f && a.y == 1) << "expected (0.5, 1), saw (" << a.x << ", " << a.y << ")";
    EXPECT_TRUE(b.x == 3 && b.y == 5) << "right operand changed to (" << b.x << ", " << b.y << ")";
}

// No guard: the zero vector divides 0 by 0.
TEST(Vector2Test, NormalizeOfZeroGivesNotANumber)
{
    CVector2 zero(0, 0);
    zero.Normalize();
    // Needs isnan, since a value that is not a number compares unequal even to itself.
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y))
        << "expected (nan, nan), saw (" << zero.x << ", " << zero.y << ")";
}

// A zero vector has length 0, so turning it to any finite angle leaves both components 0; the
// comparison accepts negative zero too.
TEST(Vector2Test, SetAngleOfZeroStaysZero)
{
    CVector2 zero(0, 0);
    zero.SetAngle(1.0f);
    EXPECT_TRUE(zero.x == 0 && zero.y == 0)
        << "expected (0, 0), saw (" << zero.x << ", " << zero.y << ")";
}

} // namespace
