/*
 * Checks the easing functions by walking the enum from 0 to EASING_CURVE_COUNT, so a newly added
 * curve is tested without a new row. General rules come first: fixed endpoints, bounded and
 * continuous values, and the symmetry between the In, Out and InOut forms. A table of reference
 * values then pins down the formulas, and the last test covers the conversion to and from names.
 * Two helpers decide from a curve's name which rules apply to it, so the names and the order of
 * the enum are part of what the tests depend on.
 */
#include "platform/math/EasingCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace vigil
{
namespace
{

// Relies on the curves being numbered from 0 without gaps; the cast itself does not check the
// range.
EasingCurve CurveAt(std::size_t i)
{
    return static_cast<EasingCurve>(i);
}

// Back and Elastic leave the range 0 to 1 on their way, as BackIn does with about -0.088 at 0.5.
// The test goes by the prefix of the name, so renaming a curve can move it to the other group.
bool Overshoots(EasingCurve c)
{
    const std::string name(EasingCurveName(c));
    return name.starts_with("Back") || name.starts_with("Elastic");
}

// Bounce stays within 0 to 1 but falls back between its bounces, so it is bounded without being
// monotonic.
bool IsMonotonic(EasingCurve c)
{
    return !Overshoots(c) && !std::string(EasingCurveName(c)).starts_with("Bounce");
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOneAndClampsProgress)
{
    for (std::size_t i = 0; i < EASING_CURVE_COUNT; ++i)
    {
        const EasingCurve c = CurveAt(i);
        SCOPED_TRACE(std::string(EasingCurveName(c)));
        // The endpoints are compared exactly, so an animation that has finished rests on its
        // target and not a rounding error beside it. Progress outside the range takes the nearer
        // endpoint, and NaN counts as 0.
        EXPECT_EQ(Ease(c, 0.0f), 0.0f);
        EXPECT_EQ(Ease(c, 1.0f), 1.0f);
        EXPECT_EQ(Ease(c, -0.5f), 0.0f);
        EXPECT_EQ(Ease(c, 7.0f), 1.0f);
        EXPECT_EQ(Ease(c, std::nanf("")), 0.0f);
        // Just inside the ends the curve is already near its endpoint: no jump at 0 or 1.
        EXPECT_NEAR(Ease(c, 1e-6f), 0.0f, 0.01f);
        EXPECT_NEAR(Ease(c, 1.0f - 1e-6f), 1.0f, 0.01f);
    }
}

TEST(Easing, ShapeOfEveryCurve)
{
    // The sample count and the step limit of 0.08 below belong together. CircOut rises fastest at
    // its start: the first step of 0.001 gives sqrt(1 - 0.999 * 0.999), about 0.045. With 250
    // samples that step would be about 0.089 and fail.
    constexpr int SAMPLES = 1000;
    for (std::size_t i = 0; i < EASING_CURVE_COUNT; ++i)
    {
        const EasingCurve c = CurveAt(i);
        SCOPED_TRACE(std::string(EasingCurveName(c)));
        // The value at progress 0, so the first sample is checked for a jump as well.
        float previous = 0.0f;
        for (int s = 1; s <= SAMPLES; ++s)
        {
            const float t = static_cast<float>(s) / SAMPLES;
            const float v = Ease(c, t);
            ASSERT_TRUE(std::isfinite(v)) << "t=" << t;
            if (!Overshoots(c))
            {
                EXPECT_GE(v, 0.0f) << "t=" << t;
                EXPECT_LE(v, 1.0f) << "t=" << t;
            }
            else
            {
                EXPECT_GT(v, -0.5f) << "t=" << t;
                EXPECT_LT(v, 1.5f) << "t=" << t;
            }
            if (IsMonotonic(c))
            {
                // The small allowance is for float rounding where a curve is almost flat.
                EXPECT_GE(v, previous - 1e-6f) << "t=" << t;
            }
            // Continuous, including across the middle of the InOut forms (Circ is steepest, near its ends).
            EXPECT_LT(std::fabs(v - previous), 0.08f) << "t=" << t;
            previous = v;
        }
    }
}

TEST(Easing, OutMirrorsInAndInOutJoinsThemAtTheMiddle)
{
    // Curves come in In, Out, InOut threes after Linear.
    for (std::size_t i = 1; i < EASING_CURVE_COUNT; i += 3)
    {
        // Taking three curves at a time needs the count to be one more than a multiple of 3;
        // otherwise the last group would run past the end of the enum.
        const EasingCurve in = CurveAt(i);
        const EasingCurve out = CurveAt(i + 1);
        const EasingCurve inOut = CurveAt(i + 2);
        SCOPED_TRACE(std::string(EasingCurveName(in)));
        EXPECT_NEAR(Ease(inOut, 0.5f), 0.5f, 1e-5f);
        for (float t = 0.05f; t < 1.0f; t += 0.05f)
        {
            // For example, QuadIn at 0.5 is 0.25, so QuadOut at 0.5 must be 0.75.
            EXPECT_NEAR(Ease(out, t), 1.0f - Ease(in, 1.0f - t), 1e-5f) << "t=" << t;
            EXPECT_NEAR(Ease(inOut, t), 1.0f - Ease(inOut, 1.0f - t), 1e-5f) << "t=" << t;
            // Back and Elastic use their own constants for the two-sided form.
            if (!Overshoots(in) && t < 0.5f)
            {
                // The first half is the In form at half size: QuadInOut at 0.25 is half of QuadIn
                // at 0.5, which is 0.125. The symmetry check above then covers the second half.
                EXPECT_NEAR(Ease(inOut, t), 0.5f * Ease(in, 2.0f * t), 1e-5f) << "t=" << t;
            }
        }
    }
}

TEST(Easing, KnownValues)
{
    struct Case
    {
        EasingCurve curve;
        float t;
        float expected;
    };
    // Reference values of the standard Penner formulas.
    const Case cases[] = {
        {EasingCurve::Linear, 0.3f, 0.3f},
        {EasingCurve::QuadIn, 0.5f, 0.25f},
        {EasingCurve::QuadOut, 0.5f, 0.75f},
        {EasingCurve::QuadInOut, 0.25f, 0.125f},
        {EasingCurve::CubicIn, 0.5f, 0.125f},
        {EasingCurve::CubicInOut, 0.25f, 0.0625f},
        {EasingCurve::QuartIn, 0.5f, 0.0625f},
        {EasingCurve::QuartInOut, 0.75f, 0.96875f},
        {EasingCurve::QuintIn, 0.5f, 0.03125f},
        {EasingCurve::QuintOut, 0.2f, 0.67232f},
        {EasingCurve::SineIn, 0.5f, 0.29289322f},
        {EasingCurve::SineOut, 0.5f, 0.70710678f},
        {EasingCurve::SineInOut, 0.25f, 0.14644661f},
        {EasingCurve::ExpoIn, 0.5f, 0.03125f},
        {EasingCurve::ExpoOut, 0.3f, 0.875f},
        {EasingCurve::ExpoInOut, 0.75f, 0.984375f},
        {EasingCurve::CircIn, 0.5f, 0.13397460f},
        {EasingCurve::CircInOut, 0.75f, 0.93301270f},
        {EasingCurve::BackIn, 0.5f, -0.0876975f},
        {EasingCurve::BackOut, 0.5f, 1.0876975f},
        {EasingCurve::BackInOut, 0.25f, -0.09968184f},
        {EasingCurve::ElasticIn, 0.7f, 0.125f},
        {EasingCurve::ElasticOut, 0.5f, 1.015625f},
        {EasingCurve::ElasticInOut, 0.25f, 0.01196944f},
        {EasingCurve::ElasticInOut, 0.6f, 1.11746158f},
        {EasingCurve::BounceIn, 0.2f, 0.06f},
        {EasingCurve::BounceOut, 0.5f, 0.765625f},
        {EasingCurve::BounceOut, 0.9f, 0.988125f},
        {EasingCurve::BounceInOut, 0.3f, 0.045f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << EasingCurveName(c.curve) << "(" << c.t << ")");
        // Worked through for two rows: QuintOut at 0.2 is 1 - 0.8^5 = 1 - 0.32768 = 0.67232, and
        // ExpoOut at 0.3 is 1 - 2^-3 = 0.875.
        EXPECT_NEAR(Ease(c.curve, c.t), c.expected, 2e-5f);
    }
}

TEST(Easing, NamesRoundTripAndUnknownNamesAreRefused)
{
    std::set<std::string> seen;
    for (std::size_t i = 0; i < EASING_CURVE_COUNT; ++i)
    {
        const EasingCurve c = CurveAt(i);
        const std::string name(EasingCurveName(c));
        SCOPED_TRACE(name);
        EXPECT_TRUE(seen.insert(name).second) << "duplicate name";
        // Starts from a curve other than the expected one, so a parser that returns true without
        // writing its result is caught.
        EasingCurve parsed = c == EasingCurve::Linear ? EasingCurve::BounceInOut : EasingCurve::Linear;
        ASSERT_TRUE(ParseEasingCurve(name, &parsed));
        EXPECT_EQ(parsed, c);
    }
    EXPECT_EQ(EasingCurveName(EasingCurve::QuadInOut), "QuadInOut");
    EXPECT_EQ(EasingCurveName(EasingCurve::ElasticOut), "ElasticOut");

    EasingCurve parsed = EasingCurve::Linear;
    // Upper and lower case do not matter, but the whole name must match: the list below refuses
    // prefixes, added characters and surrounding whitespace. "Unknown" is refused too, although
    // EasingCurveName returns it for values outside the enum.
    EXPECT_TRUE(ParseEasingCurve("quadinout", &parsed));
    EXPECT_EQ(parsed, EasingCurve::QuadInOut);

    for (const char* bad : {"", "Quad", "QuadInOutX", " QuadIn", "Unknown", "SineInOut\n"})
    {
        SCOPED_TRACE(bad);
        EasingCurve untouched = EasingCurve::CircOut;
        EXPECT_FALSE(ParseEasingCurve(bad, &untouched));
        EXPECT_EQ(untouched, EasingCurve::CircOut);
    }
    // A valid name still fails without a place to put the result.
    EXPECT_FALSE(ParseEasingCurve("QuadIn", nullptr));

    // The first value past the last curve: it has a printable name and eases like Linear.
    const auto outside = static_cast<EasingCurve>(EASING_CURVE_COUNT);
    EXPECT_EQ(EasingCurveName(outside), "Unknown");
    EXPECT_FLOAT_EQ(Ease(outside, 0.3f), 0.3f);
}

} // namespace
} // namespace vigil
