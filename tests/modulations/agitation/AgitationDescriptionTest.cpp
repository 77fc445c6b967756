/*
 * Checks the agitation source's description record and its parameter table against fixed values,
 * using the shared source test helpers. A fixture builds a real agitation source prepared at 48
 * kHz, so the parameters checked are the ones its processor actually exposes.
 */
#include <gtest/gtest.h>

#include "model/ValueTraits.h"
#include "modulations/SourceTestSupport.h"
#include "modulations/agitation/AgitationDescription.h"
#include "modulations/agitation/AgitationProcessor.h"
#include "resources/Resources.h"

namespace tep
{
namespace
{

using test::isA;

TEST (AgitationDescription, Record)
{
    // The output range is -0.5 to 0.5, and the editor's aspect ratio is 1.
    test::expectSourceRecord (agitation::description, "TEPAgitation", "Agitation",
                              "Versatile source of random modulations with various shaping options",
                              Resources::agitationIcon(), 1.0f, -0.5f, 0.5f);
}

TEST (AgitationDescription, Parameters)
{
    using Percent = PercentTrait<ModulatedFloatParameter>;
    using Bipolar = BipolarPercentTrait<ModulatedFloatParameter>;
    using Frequency = FrequencyTrait<ModulatedFloatParameter>;

    test::SourceFixture fixture (agitation::description);
    // Each row gives id, name, text, kind, range start, end, interval, skew, plain default,
    // smoothing seconds and snap values, in the order of the parameters. Frequency spans 0 to 200
    // Hz with skew 0.15 and defaults to 0.25. Both switches use interval 1 and default to on.
    test::expectParameters (
        fixture.source.getParameters(),
        {
            { "amp", "Amplitude", "Amplitude of the agitation signals", isA<Percent>, 0, 1, 0, 1, 1, 0.02f, {} },
            { "ease", "Ease", "Shape of the transition between two successive steps", isA<Bipolar>, -1, 1, 0, 1, 0,
              0.01f, { 0.0f } },
            { "periodicity", "Cyclicity", "Periodicity of the successive value, from completely random to fully cyclic",
              isA<Percent>, 0, 1, 0, 1, 0, 0, {} },
            { "slant", "Slant",
              "Ratio of the time spent going up vs. going down. At 0%, agitation will spend the same time raising than "
              "falling.",
              isA<Bipolar>, -1, 1, 0, 1, 0, 0.01f, { 0.0f } },
            { "jitter", "Jitter", "Amount of randomization of the time between two successive steps", isA<Percent>, 0, 1,
              0, 1, 0, 0, {} },
            { "freq", "Frequency", "Determines the time between two successive steps", isA<Frequency>, 0, 200, 0, 0.15f,
              0.25f, 0.01f, {} },
            { "run", "Running", "Enable to run; when disabled, will finish its current transition and then stale",
              isA<ModulatedBoolParameter>, 0, 1, 1, 1, 1, 0, {} },
            { "multiplicity", "Polyadic",
              "When enabled, each destination has its own independent agitation engine; when disabled, they all move in "
              "unison",
              isA<ModulatedBoolParameter>, 0, 1, 1, 1, 1, 0, {} },
        });

    // The processor behind the source must be the agitation processor.
    EXPECT_NE (dynamic_cast<agitation::Processor*> (fixture.source.getProcessor()), nullptr);
}

} // namespace
} // namespace tep
