/*
 * Tests several editor helpers, each on its own. containerHeight is checked on a small component
 * tree, and recolourCursors on a surface of comb cursors whose voices the test switches on and
 * off. PitchQuantizer's rounding and quantizeAll are checked for values, gesture order and undo.
 * UnitEditorHost is checked on a band unit. The fixtures Bank and GestureSequence give the tests a
 * cursor surface, and a record of the begin and end gestures across many parameters.
 */
#include <gtest/gtest.h>

#include "engine/ChannelInfos.h"
#include "support/UnitEditorHost.h"
#include "ui/CursorColours.h"
#include "ui/CursorTestSupport.h"
#include "ui/Cursors.h"
#include "ui/PitchQuantizer.h"
#include "ui/ResponsiveDesign.h"
#include "units/band/BandDescription.h"
#include "units/band/BandProcessor.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace tep
{
namespace
{

// containerHeight looks from the component upward, the component itself included, and returns the
// height of the first ResponsiveDesign container it meets.
TEST (UnitEditorPieces, ContainerHeightIsThatOfTheNearestContainerItselfIncluded)
{
    ResponsiveDesign::ContainerComponent outer, inner;
    juce::Component middle, leaf, loose;
    // The tree is outer > middle > inner > leaf, and loose has no parent. Middle is never given a
    // size, so its 400 can only come from outer.
    outer.setSize (100, 400);
    inner.setSize (100, 250);
    outer.addAndMakeVisible (middle);
    middle.addAndMakeVisible (inner);
    inner.addAndMakeVisible (leaf);

    struct Case
    {
        const char* name;
        const juce::Component* component;
        // nullopt where neither the component nor any ancestor is a container.
        std::optional<int> height;
    };
    const std::vector<Case> cases {
        { "the container itself", &outer, 400 },
        { "a child of the outer one", &middle, 400 },
        { "the nearest of two", &leaf, 250 },
        { "inner container itself", &inner, 250 },
        { "outside any container", &loose, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ResponsiveDesign::containerHeight (*c.component), c.height) << c.name;
}

// The comb's cursors in a surface without a panel, voices chosen by the test.
struct Bank : test::CombCursors
{
    // Builds one Cursor per comb filter from that filter's pitch, decay, gain and active ids, with
    // no fifth identifier.
    Bank()
    {
        juce::OwnedArray<Cursor> cursors;
        for (size_t i = 0; i < comb::numFilters; ++i)
            cursors.add (std::make_unique<Cursor> (editorSettings(), document, comb::ids::pitch[i], comb::ids::decay[i],
                                                   std::optional<juce::Identifier> (comb::ids::gain[i]),
                                                   std::optional<juce::Identifier> (comb::ids::active[i]), std::nullopt));
        // The cursor array is moved in, so the surface holds the cursors from here on.
        surface = std::make_unique<Cursors> (document, std::move (cursors), false, nullptr, Cursors::Settings { 1, 25.0f, 39.0f });
        editor->addAndMakeVisible (*surface);
        surface->setBounds (editor->getLocalBounds());
    }

    // Destroys the surface while the base's document and editor still exist.
    ~Bank() override { surface.reset(); }

    // Writes every filter's active parameter, 1 for the listed voices and 0 for the rest, then
    // settles once after all the writes.
    void showOnly (std::initializer_list<int> voices)
    {
        for (int i = 0; i < comb::numFilters; ++i)
            set (comb::ids::active[(size_t) i].toString(), std::find (voices.begin(), voices.end(), i) != voices.end() ? 1.0f : 0.0f);
        settle();
    }

    std::unique_ptr<Cursors> surface;
};

TEST (UnitEditorPieces, RecolouringGivesTheShownCursorsTheirBlendColoursInOrder)
{
    Bank bank;
    const ChannelInfos infos (2);
    // A marker colour. Any cursor still showing it afterwards was never recoloured.
    const juce::Colour untouched (0xff123456);

    struct Case
    {
        std::vector<int> shown;
        float spread;
    };
    const std::vector<Case> cases { { { 0 }, 0.0f }, { { 0, 2, 5 }, 0.3f }, { { 1, 3, 4, 15 }, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown.size());
        // Hides every voice and paints every cursor in the marker colour, then hides again before
        // showing only this case's voices.
        bank.showOnly ({});
        for (int i = 0; i < bank.surface->size(); ++i)
            (*bank.surface)[i]->getSettings().colour = untouched;
        bank.showOnly ({});
        for (auto i : c.shown)
            bank.set (comb::ids::active[(size_t) i].toString(), 1.0f);
        bank.settle();
        // Makes sure exactly the case's cursors are visible before any colour is checked.
        ASSERT_EQ (bank.surface->countVisible(), (int) c.shown.size());

        std::vector<std::pair<int, juce::Colour>> told;
        // Records each index and colour that recolourCursors reports through the callback, in call
        // order.
        recolourCursors (*bank.surface, infos, c.spread, [&] (int index, juce::Colour colour) { told.emplace_back (index, colour); });

        ASSERT_EQ (told.size(), c.shown.size());
        const auto n = (int) c.shown.size();
        for (int k = 0; k < n; ++k)
        {
            // The k-th shown cursor, counted in ascending index order, gets blendedColour (k, n,
            // spread). For example, with shown {0, 2, 5}, cursor 5 is k = 2 of n = 3. The case
            // lists are sorted, so the reported order must follow the cursor index.
            const auto expected = infos.blendedColour (k, n, c.spread);
            EXPECT_EQ (told[(size_t) k], std::make_pair (c.shown[(size_t) k], expected));
            EXPECT_EQ ((*bank.surface)[c.shown[(size_t) k]]->getSettings().colour, expected);
        }
        // Recolouring must leave hidden cursors alone, so they keep the marker colour.
        for (int i = 0; i < bank.surface->size(); ++i)
            if (std::find (c.shown.begin(), c.shown.end(), i) == c.shown.end())
                EXPECT_EQ ((*bank.surface)[i]->getSettings().colour, untouched) << "hidden cursor " << i;
    }
}

TEST (UnitEditorPieces, QuantizedPitchRoundsTheSoundingPitchHalvesAwayFromZero)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float pitch;
        // Without a rate the pitch itself is rounded. Rates of 2 and -2 both give 0: 0.4 + 12 =
        // 12.4 rounds to 12, then 12 is taken back off, so the sign of the rate does not change
        // the offset.
        std::optional<float> rate;
        float expected;
    };
    const std::vector<Case> cases {
        { 69.5f, std::nullopt, 70.0f }, { 68.5f, std::nullopt, 69.0f }, { -2.5f, std::nullopt, -3.0f },
        { 24.4f, std::nullopt, 24.0f }, { 61.0f, std::nullopt, 61.0f }, { 2.5f, 1.0f, 3.0f },
        { -2.5f, 1.0f, -3.0f },         { 0.4f, 2.0f, 0.0f },          { 0.4f, -2.0f, 0.0f },
        // A rate of 1.5 sounds 7.02 st up: 67.02 rounds to 67.
        { 60.0f, 1.5f, 67.0f - 12.0f * std::log2 (1.5f) },
        // No sounding pitch: left alone.
        { 2.5f, 0.0f, 2.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (PitchQuantizer::quantized (c.pitch, c.rate), c.expected, 1.0e-5f)
            << c.pitch << " at rate " << c.rate.value_or (-99.0f);

    // NaN passes through unchanged when no rate is given.
    EXPECT_TRUE (std::isnan (PitchQuantizer::quantized (nan)));
}

// Records the gestures of many parameters in one sequence: "+i" at a begin, "-i" at an end.
struct GestureSequence : juce::AudioProcessorParameter::Listener
{
    // Listens on every watched parameter until destroyed, so it must not outlive them.
    explicit GestureSequence (const std::vector<FloatParameter*>& toWatch) : parameters (toWatch)
    {
        for (auto* p : parameters)
            p->addListener (this);
    }
    ~GestureSequence() override
    {
        for (auto* p : parameters)
            p->removeListener (this);
    }

    void parameterValueChanged (int, float) override {}
    // Maps the host parameter index back to its position in the vector, so calls read "+3" for the
    // fourth watched pitch whatever its host index.
    void parameterGestureChanged (int index, bool starting) override
    {
        for (size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i]->getParameterIndex() == index)
                calls.push_back ((starting ? "+" : "-") + juce::String ((int) i));
    }

    std::vector<FloatParameter*> parameters;
    std::vector<juce::String> calls;
};

// Runs the same checks with both gesture modes.
TEST (UnitEditorPieces, QuantizeAllIsOneStepWithAGesturePairPerPitchEvenWhenNothingMoves)
{
    using Gestures = PitchQuantizer::Gestures;
    for (const auto gestures : { Gestures::eachPitch, Gestures::aroundAll })
    {
        SCOPED_TRACE ((int) gestures);
        test::CombCursors unit;
        std::vector<FloatParameter*> pitches;
        for (const auto& id : comb::ids::pitch)
            pitches.push_back (&unit.param (id.toString()));

        for (const auto& [start, expected] : { std::pair { 69.5f, 70.0f }, std::pair { 68.5f, 69.0f } })
        {
            SCOPED_TRACE (start);
            // Every pitch is set whole at 60 and only pitch 3 gets a half step, so only pitch 3
            // can move: 69.5 rounds to 70 and 68.5 to 69.
            for (auto* p : pitches)
                p->setValueNotifyingHost (p->convertTo0to1 (60.0f));
            pitches[3]->setValueNotifyingHost (pitches[3]->convertTo0to1 (start));
            // Flushes and opens a new transaction, so the quantize becomes the newest undo step
            // with its own description.
            unit.document.flushParameterValues();
            unit.globals.undoManager.beginNewTransaction();

            // Created after the setup, so it records only the gestures made by quantizeAll.
            GestureSequence sequence (pitches);
            PitchQuantizer::quantizeAll (unit.document, pitches, std::nullopt, gestures);
            unit.document.flushParameterValues();

            EXPECT_EQ (pitches[3]->convertFrom0to1 (pitches[3]->getValue()), expected);
            EXPECT_EQ (unit.globals.undoManager.getUndoDescriptions()[0], "quantize all pitches");

            // aroundAll expects every begin in pitch order and then every end, while eachPitch
            // expects a begin and end pair per pitch in turn.
            std::vector<juce::String> order;
            for (int pass = 0; pass < 2; ++pass)
                for (size_t i = 0; i < pitches.size(); ++i)
                    if (gestures == Gestures::aroundAll)
                        order.push_back ((pass == 0 ? "+" : "-") + juce::String ((int) i));
            if (gestures == Gestures::eachPitch)
                for (size_t i = 0; i < pitches.size(); ++i)
                    order.insert (order.end(), { "+" + juce::String ((int) i), "-" + juce::String ((int) i) });
            EXPECT_EQ (sequence.calls, order);

            // A single undo must bring back the starting value, so quantizeAll made one step.
            unit.globals.undoManager.undo();
            EXPECT_EQ (pitches[3]->convertFrom0to1 (pitches[3]->getValue()), start) << "one undo step";
        }

        {
            // With every pitch already whole, the gestures are still made but no value is written.
            SCOPED_TRACE ("whole pitches: the gestures, no write");
            for (auto* p : pitches)
                p->setValueNotifyingHost (p->convertTo0to1 (60.0f));
            GestureSequence sequence (pitches);
            struct Writes : juce::AudioProcessorParameter::Listener
            {
                void parameterValueChanged (int, float) override { ++count; }
                void parameterGestureChanged (int, bool) override {}
                int count = 0;
            } writes;
            for (auto* p : pitches)
                p->addListener (&writes);
            PitchQuantizer::quantizeAll (unit.document, pitches, std::nullopt, gestures);
            for (auto* p : pitches)
                p->removeListener (&writes);
            EXPECT_EQ (writes.count, 0);
            // Two gesture calls per pitch in either mode, even though nothing moved.
            EXPECT_EQ (sequence.calls.size(), 2 * pitches.size());
        }
    }
}

TEST (UnitEditorPieces, TheHostRunsARegisteredUnitOnTheGlobalsUndoManager)
{
    test::UnitEditorHost host (band::description, 2);
    // The document must use the globals' undo manager, the same one the quantize test undoes on.
    EXPECT_EQ (host.document().undoManager, &host.globals.undoManager);
    host.run (40, test::UnitEditorHost::noise);
    auto read = host.processor<band::Processor>().getExchange().read();
    EXPECT_EQ (read->count, 1) << "band 1 is on by default";
    // Every one of the first 64 output samples on both channels must be finite after the run.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            EXPECT_TRUE (std::isfinite (host.block.outputs[c][i]));
}

} // namespace
} // namespace tep
