/*
 * Checks that the version controller runs only the conversion steps a patch's stamp calls for,
 * stamps the result as version 1.0.1 with minVersion 0.9, and works on a copy, and that it refuses
 * patches it cannot read while leaving the caller's tree alone. Probe steps change nothing and log
 * their own start version next to the version already stamped on the tree. The expected logs
 * therefore show which steps ran, and that the tree carries a step's target version before that
 * step runs. A last test walks a numbered tree with forEachDescendant while the visitor removes or
 * replaces elements.
 */
#include <gtest/gtest.h>

#include "files/DocumentVersionController.h"

#include <vector>

namespace tep::common
{
namespace
{

using Controller = DocumentVersionController;

// A step that changes nothing but notes that it ran, and the version it found stamped.
class Probe : public Controller::Converter
{
public:
    // The from and to strings go to the Converter base, and the log is held by reference, so every
    // probe of one chain appends to the same vector the test later compares.
    Probe (const char* from, const char* to, std::vector<juce::String>& log, bool fails = false)
        : Converter (from, to), ran (log), failing (fails)
    {
    }

    std::optional<juce::String> performConversion (juce::ValueTree& root) override
    {
        // The entry reads like "0.1.0>0.2.0": the step's own start, then the version the
        // controller has already stamped, which is the step's target.
        ran.push_back (from.toString() + ">" + root["version"].toString());
        // A visible change, so a converted tree can be told apart from the caller's original by
        // content as well as by identity.
        root.setProperty ("touched", true, nullptr);
        // A failing probe still logs and touches the tree first; the refusal test then shows that
        // this change never reaches the caller.
        if (failing)
            return juce::String ("step failed");
        return std::nullopt;
    }

    // A reference, not a copy: the probe must not outlive the vector passed in.
    std::vector<juce::String>& ran;
    bool failing;
};

// The program's five steps, as probes; the step from `failAt` on fails.
Controller::Chain makeProbes (std::vector<juce::String>& log, const char* failAt = "")
{
    Controller::Chain chain;
    // These five from/to pairs are the same ones makeChain is expected to yield in the last test,
    // including the gaps between 0.4 and 0.5 and between 0.6 and 0.7.
    for (const auto& [from, to] : { std::pair { "0.1", "0.2" }, { "0.2", "0.3" }, { "0.3", "0.4" }, { "0.5", "0.6" }, { "0.7", "0.8" } })
        chain.push_back (std::make_unique<Probe> (from, to, log, juce::String (from) == failAt));
    return chain;
}

// A null version or minVersion leaves that property out entirely, which is not the same as an
// empty string; the empty case is refused as unreadable.
juce::ValueTree makePatch (const char* version, const char* minVersion)
{
    juce::ValueTree patch ("TEPTools");
    if (version != nullptr)
        patch.setProperty ("version", version, nullptr);
    if (minVersion != nullptr)
        patch.setProperty ("minVersion", minVersion, nullptr);
    // A child that must survive conversion, checked after every successful convert.
    patch.appendChild (juce::ValueTree ("units"), nullptr);
    return patch;
}

TEST (DocumentVersionControllerTest, RunsTheStepsFromThePatchVersionOnAndStamps)
{
    struct Case
    {
        const char* version; // null: no property
        const char* minVersion;
        std::vector<juce::String> steps; // from version > version stamped for the step
    };

    // The expected logs show the rule: a step runs when its start is not below the patch's
    // version. For example, "0.4" skips the 0.3 step and runs from the 0.5 step, and "0.5.1" runs
    // only the 0.7 step. A missing stamp or "0.8" and above runs nothing, surrounding spaces are
    // trimmed, and newer stamps whose minVersion is at most 1.0.1 are accepted and restamped as
    // 1.0.1.
    const std::vector<Case> cases {
        { nullptr, nullptr, {} },
        { "0.1", nullptr, { "0.1.0>0.2.0", "0.2.0>0.3.0", "0.3.0>0.4.0", "0.5.0>0.6.0", "0.7.0>0.8.0" } },
        { "0.2", "0.1", { "0.2.0>0.3.0", "0.3.0>0.4.0", "0.5.0>0.6.0", "0.7.0>0.8.0" } },
        { " 0.2 ", nullptr, { "0.2.0>0.3.0", "0.3.0>0.4.0", "0.5.0>0.6.0", "0.7.0>0.8.0" } },
        { "0.3", nullptr, { "0.3.0>0.4.0", "0.5.0>0.6.0", "0.7.0>0.8.0" } },
        { "0.4", nullptr, { "0.5.0>0.6.0", "0.7.0>0.8.0" } },
        { "3.99.5", "3.99.4", { "0.5.0>0.6.0", "0.7.0>0.8.0" } },
        { "0.5.1", nullptr, { "0.7.0>0.8.0" } },
        { "0.6", nullptr, { "0.7.0>0.8.0" } },
        { "0.7", nullptr, { "0.7.0>0.8.0" } },
        { "0.8", nullptr, {} },
        { "3.99", nullptr, { "0.1.0>0.2.0", "0.2.0>0.3.0", "0.3.0>0.4.0", "0.5.0>0.6.0", "0.7.0>0.8.0" } },
        { "1.0.1", "0.9", {} },
        { "2.0", "0.9", {} },
        { "1.5", "1.0.1", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.version != nullptr ? c.version : "(none)") + " / " + (c.minVersion != nullptr ? c.minVersion : "(none)"));
        std::vector<juce::String> ran;
        const auto original = makePatch (c.version, c.minVersion);
        // A second handle to the same shared tree, so convert can only leave original unchanged by
        // giving tree a new object.
        auto tree = original;

        EXPECT_EQ (Controller::convert (tree, makeProbes (ran)), std::nullopt);

        EXPECT_EQ (ran, c.steps);
        // ValueTree equality compares identity, so this shows convert swapped in another object
        // rather than editing the shared one.
        EXPECT_NE (tree, original) << "a converted copy";
        EXPECT_EQ (tree["version"].toString(), "1.0.1");
        EXPECT_EQ (tree["minVersion"].toString(), "0.9");
        EXPECT_EQ (tree.getChildWithName ("units").isValid(), true);
        // Rebuilding the patch from the case gives a reference that convert could not have
        // touched, so equivalence here proves the original kept its content.
        EXPECT_TRUE (original.isEquivalentTo (makePatch (c.version, c.minVersion))) << "the caller's tree is left alone";
    }
}

TEST (DocumentVersionControllerTest, RefusesNewerOrUnreadablePatchesAndFailingStepsLeavingTheTreeAlone)
{
    struct Case
    {
        const char* version;
        const char* minVersion;
        const char* failAt;
        juce::String error;
        std::vector<juce::String> steps;
    };

    // A minVersion above 1.0.1 is refused even when the version is missing, and the message then
    // names 1.0.1. Stamps that are not one to three numbers, or are empty, are refused as
    // unreadable, and a very long stamp is shortened with dots in the message. A failing step
    // stops the chain at once: with failAt "0.3" the 0.5 and 0.7 steps never run.
    const std::vector<Case> cases {
        { "1.0.2", "1.0.2", "", "This patch was created with a newer version 1.0.2 and is not readable with this version 1.0.1. "
                                "Upgrade this application to open it.", {} },
        { "1.2", "1.1", "", "This patch was created with a newer version 1.2.0 and is not readable with this version 1.0.1. "
                            "Upgrade this application to open it.", {} },
        { nullptr, "1.1", "", "This patch was created with a newer version 1.0.1 and is not readable with this version 1.0.1. "
                              "Upgrade this application to open it.", {} },
        { "1.0.1-beta", nullptr, "", "This patch has an unreadable version \"1.0.1-beta\".", {} },
        { "v1.0", nullptr, "", "This patch has an unreadable version \"v1.0\".", {} },
        { "abc", "0.9", "", "This patch has an unreadable version \"abc\".", {} },
        { "0.2.x", nullptr, "", "This patch has an unreadable version \"0.2.x\".", {} },
        { "1.2.3.4", nullptr, "", "This patch has an unreadable version \"1.2.3.4\".", {} },
        { "", nullptr, "", "This patch has an unreadable version \"\".", {} },
        { "0.1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0", nullptr, "",
          "This patch has an unreadable version \"0.1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0....\".", {} },
        { "0.2", nullptr, "0.3", "step failed", { "0.2.0>0.3.0", "0.3.0>0.4.0" } },
        { "0.1", nullptr, "0.1", "step failed", { "0.1.0>0.2.0" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.version != nullptr ? c.version : "(none)") + " / " + (c.minVersion != nullptr ? c.minVersion : "(none)"));
        std::vector<juce::String> ran;
        const auto original = makePatch (c.version, c.minVersion);
        auto tree = original;

        // A failing probe's own text is passed back unchanged as the error.
        EXPECT_EQ (Controller::convert (tree, makeProbes (ran, c.failAt)), std::optional<juce::String> (c.error));

        EXPECT_EQ (ran, c.steps);
        // Here the handle is still the same object as before the call: nothing is written back on
        // refusal or failure, so the probe's "touched" mark is lost with the discarded copy.
        EXPECT_EQ (tree, original) << "the caller keeps its own tree";
        EXPECT_TRUE (tree.isEquivalentTo (makePatch (c.version, c.minVersion))) << "unchanged: " << tree.toXmlString();
    }
}

TEST (DocumentVersionControllerTest, TheProgramsChainAndAnInvalidTree)
{
    // The real chain, checked only for its step ranges, in the order they must run.
    const auto chain = Controller::makeChain();
    std::vector<juce::String> steps;
    for (const auto& step : chain)
        steps.push_back (step->from.toString() + ">" + step->to.toString());
    EXPECT_EQ (steps, (std::vector<juce::String> { "0.1.0>0.2.0", "0.2.0>0.3.0", "0.3.0>0.4.0", "0.5.0>0.6.0", "0.7.0>0.8.0" }));

    auto old = makePatch ("0.8", nullptr);
    // The single-argument convert uses the program's own chain; a 0.8 patch needs no step but is
    // still stamped.
    EXPECT_EQ (Controller::convert (old), std::nullopt);
    EXPECT_EQ (old["version"].toString(), "1.0.1");

    juce::ValueTree invalid;
    // An invalid tree converts without error and stays invalid.
    EXPECT_EQ (Controller::convert (invalid), std::nullopt);
    EXPECT_FALSE (invalid.isValid());
}

TEST (ForEachDescendantTest, ReachesEveryElementLeftOnceWhileTheVisitorRemovesElements)
{
    // Every element is an "n" numbered in document order; the root is not visited.
    //   0 [1, 2 [3, 4 [5]], 6, 7 [8, 9], 10 [11 [12 [13]]], 14]
    const auto make = [] {
        // Shared by node through the capture, so every element created gets the next number in
        // creation order.
        int next = 0;
        const auto node = [&next] {
            juce::ValueTree n ("n");
            n.setProperty ("k", next++, nullptr);
            return n;
        };
        auto root = node();
        // add returns the new child, so nesting calls builds a chain; inner calls run first, which
        // keeps creation order equal to document order.
        const auto add = [&] (juce::ValueTree parent) {
            auto child = node();
            parent.appendChild (child, nullptr);
            return child;
        };
        add (root);
        auto two = add (root);
        add (two);
        add (add (two));
        add (root);
        auto seven = add (root);
        add (seven);
        add (seven);
        // Builds 10 under the root, then 11, 12 and 13 each under the previous one.
        add (add (add (add (root))));
        add (root);
        // A child of another type, which must never reach the visitor.
        juce::ValueTree other ("other");
        root.appendChild (other, nullptr);
        return root;
    };

    struct Case
    {
        const char* what;
        std::function<bool (int)> removes;
        std::vector<int> visited;
    };

    // The expected lists show that removing an element does not skip its following siblings, and
    // that a removed element's children are never visited. Removing every element therefore
    // reaches only the root's direct "n" children: 1, 2, 6, 7, 10 and 14. Removing 12 from inside
    // the 10 chain means 13 is never reached.
    const std::vector<Case> cases {
        { "nothing removed", [] (int) { return false; }, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 } },
        { "siblings removed", [] (int k) { return k == 1 || k == 6 || k == 8 || k == 9; }, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 } },
        { "a removed element is not descended into", [] (int k) { return k == 2 || k == 11; }, { 1, 2, 6, 7, 8, 9, 10, 11, 14 } },
        { "every element removed", [] (int) { return true; }, { 1, 2, 6, 7, 10, 14 } },
        { "nested ones removed from inside", [] (int k) { return k == 5 || k == 13 || k == 12; }, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh tree per case, because the visitor's removals change it.
        auto root = make();
        std::vector<int> visited;
        // The visitor gets a reference to the element and may detach it from its parent during the
        // walk.
        forEachDescendant (root, "n", [&] (juce::ValueTree& element) {
            const int k = element["k"];
            visited.push_back (k);
            if (c.removes (k))
                element.getParent().removeChild (element, nullptr);
        });
        EXPECT_EQ (visited, c.visited);
    }

    // Only the given type; elements the visitor replaces are walked as they are now.
    auto root = make();
    std::vector<int> visited;
    forEachDescendant (root, "n", [&] (juce::ValueTree& element) {
        visited.push_back ((int) element["k"]);
        if ((int) element["k"] == 7)
        {
            // Replacing 7's children makes the walk see 70 in place of 8 and 9, since children are
            // read after the visitor returns.
            element.removeAllChildren (nullptr);
            juce::ValueTree replacement ("n");
            replacement.setProperty ("k", 70, nullptr);
            element.appendChild (replacement, nullptr);
        }
    });
    EXPECT_EQ (visited, (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 70, 10, 11, 12, 13, 14 }));
}

} // namespace
} // namespace tep::common
