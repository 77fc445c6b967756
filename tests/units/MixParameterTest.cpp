/*
 * Checks what makeMixParameter builds for three sets of identifier, name, description, default and
 * smoothing. Each result must be a modulated float parameter that keeps the given fields, ranges
 * linearly over 0 .. 1 with no step, origin or snap values, and shows values as a percentage.
 */
#include <gtest/gtest.h>

#include "units/MixParameter.h"

namespace tep
{
namespace
{

TEST (MixParameter, AModulatablePlainFractionInPercent)
{
    struct Case
    {
        const char* id;
        const char* name;
        const char* description;
        float defaultValue, smoothing;
    };

    const Case cases[] = {
        { "mix", "Mix", "Crossfade between the dry and wet signal", 1.0f, 0.0f },
        { "drywet", "Mix", "Crossfade between the dry and wet signal", 0.5f, 0.01f },
        { "echo", "Distance", "Applies a delay", 0.0f, 0.05f },
    };

    for (const auto& c : cases)
    {
        const auto p = makeMixParameter (c.id, c.name, c.description, c.defaultValue, c.smoothing);
        EXPECT_NE (dynamic_cast<ModulatedFloatParameter*> (p.get()), nullptr);
        EXPECT_EQ (p->getParameterID(), c.id);
        EXPECT_EQ (p->getName (100), c.name);
        EXPECT_EQ (p->getDescription(), c.description);
        // The default is given plain; with a range of 0 .. 1 and skew 1, the plain and normalised
        // values coincide.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), c.defaultValue) << c.id;
        EXPECT_FLOAT_EQ (p->getSmoothingSeconds(), c.smoothing) << c.id;

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, 0.0f);
        EXPECT_EQ (range.end, 1.0f);
        EXPECT_EQ (range.interval, 0.0f);
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (p->getOrigin().has_value());
        EXPECT_TRUE (p->getSnapValues().empty());
        // 0.255 shows as 25.5%, a hundred times the fraction.
        EXPECT_EQ (p->getText (0.255f, 100), "25.5%");
    }
}

} // namespace
} // namespace tep
