/*
 * Checks the Control source's registration record (identifier, display name, help text, icon and
 * three numbers given to the record helper), then its five parameters with their types, ranges and
 * help texts. It ends by checking that the description builds a control::Processor.
 */
#include <gtest/gtest.h>

#include "model/ValueTraits.h"
#include "modulations/SourceTestSupport.h"
#include "modulations/control/ControlDescription.h"
#include "modulations/control/ControlProcessor.h"
#include "resources/Resources.h"

namespace tep
{
namespace
{

using test::isA;

TEST (ControlDescription, Record)
{
    test::expectSourceRecord (control::description, "TEPControl", "Control",
                              "Macro-control with smoothing and looping options. Assign to several destinations to "
                              "affect several parameters with a single control.",
                              Resources::controlIcon(), 0.8f, -0.5f, 0.5f);
}

TEST (ControlDescription, Parameters)
{
    using Percent = PercentTrait<ModulatedFloatParameter>;
    using Bipolar = BipolarPercentTrait<ModulatedFloatParameter>;
    using Time = TimeTrait<ModulatedFloatParameter>;

    // The fixture instantiates the source from the description, so these parameters are the ones a
    // real source exposes.
    test::SourceFixture fixture (control::description);
    test::expectParameters (
        fixture.source.getParameters(),
        {
            { "amp", "Value", "Main value of the Control; modulated destinations are displaced by this amount.",
              isA<Bipolar>, -1, 1, 0, 1, 0, 0.01f, { 0.0f } },
            { "smooth", "Smoothing time",
              "Amount of smoothing applied to the *Value* parameter, or time it takes for it to reach its set value.",
              isA<Time>, 0, 60, 0, 0.25f, 0, 0.01f, {} },
            { "delay", "Delay",
              "Lag between a movement of the input (the **Value** parameter) and the corresponding movement of its "
              "output (what it is connected to).",
              isA<Time>, 0, 20, 0, 0.3f, 0, 0, {} },
            { "skew", "Slant",
              "Difference of slew times between rises and falls. At 0%, the rise and fall times are identical; at "
              "-100%, rises are immediate, at +100%, falls are immediate.",
              isA<Bipolar>, -1, 1, 0, 1, 0, 0.01f, { 0.0f } },
            { "loop", "Loop",
              "How much of past movements of *Value* is layered on top of the current movement. The delay parameter "
              "sets the time of the loop. At 100%, it creates an infinite loop of length *Delay* containing the last "
              "movements of the *Value* parameter.",
              isA<Percent>, 0, 1, 0, 1, 0, 0, {} },
        });

    // The editor factory later casts to this processor type, so a null result here would mean the
    // description builds some other processor.
    EXPECT_NE (dynamic_cast<control::Processor*> (fixture.source.getProcessor()), nullptr);
}

} // namespace
} // namespace tep
