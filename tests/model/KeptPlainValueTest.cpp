#include <gtest/gtest.h>

#include "model/FloatParameter.h"
#include "model/KeptPlainValue.h"
#include "support/AllocationGuard.h"

#include <cmath>
#include <limits>
#include <memory>

namespace tep
{
namespace
{

// The window's 0.1000000238418579 comes back from its normalised value as 0.1000000461935997.
// Kept, it is what that normalised value converts back to, in every copy of the range; nothing
// else changes.
TEST (KeptPlainValue, IsWhatItsOwnNormalisedValueConvertsBackTo)
{
    const juce::NormalisableRange<float> window { 0.004f, 2.0f, 0.0f, 0.25f };
    auto kept = std::make_shared<KeptPlainValue>();
    const auto range = KeptPlainValue::rangeWith (window, kept);
    EXPECT_EQ (range.skew, window.skew);
    EXPECT_EQ (range.start, window.start);

    const auto plain = 0.1000000238418579f;
    const auto n = range.convertTo0to1 (plain);
    EXPECT_EQ (n, window.convertTo0to1 (plain));
    EXPECT_EQ (range.convertFrom0to1 (n), 0.1000000461935997f) << "the drift of the report";

    kept->keep (n, plain);
    const auto copy = range;
    EXPECT_EQ (range.convertFrom0to1 (n), plain);
    EXPECT_EQ (copy.convertFrom0to1 (n), plain);
    EXPECT_NO_ALLOCATION (range.convertFrom0to1 (n));

    for (const auto other : { std::nextafter (n, 0.0f), std::nextafter (n, 1.0f), 0.0f, 0.5f, 1.0f })
        EXPECT_EQ (range.convertFrom0to1 (other), window.convertFrom0to1 (other)) << other;
}

// A parameter keeps only a value its range holds: one outside the range or between its steps is
// taken as before, at the end or the nearest step, and a value that is no number changes nothing.
TEST (KeptPlainValue, AParameterKeepsOnlyValuesItsRangeHolds)
{
    FloatParameter window ("window", "Window", "", { 0.004f, 2.0f, 0.0f, 0.25f }, 0.05f, 0.0f);
    FloatParameter steps ("steps", "Steps", "", { 0.0f, 8.0f, 1.0f, 1.0f }, 0.0f, 0.0f);

    const struct Case
    {
        FloatParameter& parameter;
        float given, taken;
    } cases[] = {
        { window, 0.1000000238418579f, 0.1000000238418579f },
        { window, 5.0f, 2.0f },
        { window, -1.0f, 0.004f },
        // Nothing kept: the value kept before still answers for its normalised value.
        { window, std::numeric_limits<float>::quiet_NaN(), 0.1000000238418579f },
        { steps, 2.5f, 3.0f },
        { steps, 4.0f, 4.0f },
    };
    for (const auto& c : cases)
    {
        c.parameter.keepPlainValue (c.given);
        c.parameter.setValueNotifyingHost (c.parameter.convertTo0to1 (std::isnan (c.given) ? c.taken : c.given));
        EXPECT_EQ (c.parameter.convertFrom0to1 (c.parameter.getValue()), c.taken) << c.parameter.getParameterID() << " " << c.given;
    }
}

} // namespace
} // namespace tep
