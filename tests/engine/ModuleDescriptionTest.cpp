#include <gtest/gtest.h>

#include "engine/ModuleProcessorWrapper.h"
#include "engine/ModuleTestSupport.h"

namespace tep
{
namespace
{

test::ModuleProbe staticProbe;
const ModuleDescription staticDescription = [] {
    auto d = test::makeGainModuleDescription (staticProbe);
    d.nonPresetIds = { "region_hrange", "region_hoffset" };
    return d;
}();

} // namespace

TEST (ModuleDescription, LeftOutLayoutRuleAcceptsAnyChannelCount)
{
    ModuleDescription d;
    d.id = "TEPPlain";
    for (const auto count : { 0, 1, 2, 3, 8, 9, 64 })
        EXPECT_TRUE (d.isBusesLayoutSupported (ModuleProcessorWrapper::makeBusesLayout (count, count))) << count;

    EXPECT_TRUE (d.isBusesLayoutSupported (ModuleProcessorWrapper::makeBusesLayout (1, 24)));
    EXPECT_TRUE (d.makeData().empty());
    // Nor does a left-out parameter builder stop a module from being built.
    test::TestModuleWrapper wrapper (d);
    EXPECT_TRUE (wrapper.getParameters().isEmpty());
}

TEST (ModuleDescription, ACopyIsIndependentOfItsSource)
{
    {
        auto copy = std::make_unique<ModuleDescription> (staticDescription);
        EXPECT_EQ (copy->id, staticDescription.id);
        EXPECT_EQ (copy->nonPresetIds, staticDescription.nonPresetIds);

        // A wrapper may replace a function of its copy; the record it came from keeps its own.
        const auto original = copy->makeData;
        copy->makeData = [original] {
            auto data = original();
            data["extra"] = 1;
            return data;
        };
        copy->nonPresetIds.push_back ("bypass");
        EXPECT_EQ (copy->makeData().size(), 2u);
        EXPECT_EQ (staticDescription.makeData().size(), 1u);
        EXPECT_EQ (staticDescription.nonPresetIds.size(), 2u);
    }

    // With the copy gone the record's functions still work.
    EXPECT_EQ (staticDescription.makeData().at ("colour"), juce::var ("red"));
    EXPECT_TRUE (staticDescription.isBusesLayoutSupported (ModuleProcessorWrapper::makeBusesLayout (2, 2)));

    // And so does a wrapper built from it, parameters and processor factory included.
    {
        test::TestModuleWrapper wrapper (staticDescription);
        EXPECT_EQ (wrapper.getParameters().size(), 1);
        wrapper.configure (2, 2, 48000.0f);
        EXPECT_NE (wrapper.getProcessor(), nullptr);
    }
    EXPECT_EQ (staticProbe.creations, 1);
    EXPECT_EQ (staticProbe.deletions, 1);
}

} // namespace tep
