#pragma once

#include "ui/Centered.h"
#include "ui/LogoComponent.h"
#include "ui/TitleComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tep::common
{

// One section of the credits: a title and the names under it.
struct CreditsSection
{
    juce::String title;
    juce::StringArray names;
};

// The credits, in the order the about window lists them.
extern const std::vector<CreditsSection> credits;

// The maker's web site, which the logos open.
extern const char* const makerSiteAddress;

// The system line of the about window: the processor's model, " on " and the operating
// system's name ("PRETTY_NAME" of os-release, else the framework's name for it).
juce::String describeSystem();
// The "PRETTY_NAME" value of an os-release text, unquoted; empty when there is none.
juce::String prettyNameFromOsRelease (const juce::String& osRelease);

// The product's about box: its title, the credits, the version and build, the system line,
// "Powered by JUCE" and the maker's logo, which opens the maker's site. 400 x 375. Message thread.
class AboutWindow : public juce::Component
{
public:
    AboutWindow();
    ~AboutWindow() override;

    void resized() override;

    // The painted text block. Its layout is worked out apart from the painting, so that it can
    // be looked at.
    class CreditsComponent : public juce::Component
    {
    public:
        explicit CreditsComponent (juce::String systemLine);
        ~CreditsComponent() override;

        enum class Style
        {
            regular,
            small,
            bold,
            italic
        };

        // One text as painted: in its style and area, with its justification; word-wrapped when
        // it is the version or the closing block.
        struct Row
        {
            juce::String text;
            juce::Rectangle<float> area;
            Style style;
            juce::Justification justification;
        };

        // The rows of the sections in a block of the given size, the closing text last.
        static std::vector<Row> layOut (const std::vector<CreditsSection>& sections, float width, float height,
                                        const juce::String& closing);
        // The program's credits in this component.
        std::vector<Row> layOut() const;
        void paint (juce::Graphics& g) override;

        static juce::Font fontFor (Style style);
        // The block below the credits.
        juce::String closingText() const;

    private:
        juce::String systemLine;
    };

    LogoComponent& getLogo() noexcept { return logo; }
    CreditsComponent& getCredits() noexcept { return creditsComponent; }
    Centered<TitleComponent>& getTitle() noexcept { return title; }

private:
    LogoComponent logo;
    Centered<TitleComponent> title;
    CreditsComponent creditsComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};

// Shows a new about window in a call-out box that points at the anchor, inside the parent.
void showAboutWindow (juce::Component& parent, juce::Component& anchor);

} // namespace tep::common
