/*
 * Keeps one process-wide list of gallery entries, renders an entry into an image and checks a
 * written PNG. Each file's static Entries table appends its lines to the list before main runs,
 * and allEntries hands out a copy sorted by name. render wraps the built component in an opaque
 * Backdrop, gives it the entry's look and feel and size, and delivers pending messages before
 * taking the snapshot. With a mouse position, it first puts the backdrop on the desktop and sends
 * the mouse there through its peer. Either way, the look and feel is taken off again before the
 * backdrop goes out of scope.
 */
#include "Gallery.h"

#include "support/MessageLoop.h"

#include <algorithm>

namespace tep::gallery
{

namespace
{
// The vector is made on first use, so an Entries table in any file can add to it during static
// initialisation, whatever order the files are initialised in.
std::vector<Entry>& registry()
{
    static std::vector<Entry> entries;
    return entries;
}

// Paints the window background under the entry, as a window would.
class Backdrop : public juce::Component
{
public:
    explicit Backdrop (std::unique_ptr<juce::Component> contentToShow) : content (std::move (contentToShow))
    {
        setOpaque (true);
        if (content != nullptr)
            addAndMakeVisible (*content);
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }

    void resized() override
    {
        if (content != nullptr)
            content->setBounds (getLocalBounds());
    }

private:
    std::unique_ptr<juce::Component> content;
};
} // namespace

Entries::Entries (std::initializer_list<Entry> entries)
{
    auto& all = registry();
    // Lines are appended in table order, and duplicate names are kept here.
    all.insert (all.end(), entries.begin(), entries.end());
}

std::vector<Entry> allEntries()
{
    // Sorting a copy leaves the shared list as it is; stable_sort keeps entries of equal name in
    // the order they were registered.
    auto entries = registry();
    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

juce::Image render (const Entry& entry, Scene& scene)
{
    // The backdrop owns the built component, which is destroyed when render returns; a null result
    // leaves the backdrop painting alone.
    Backdrop backdrop (entry.build (scene));
    // The look and feel is set before the size, so the content's first layout already runs under
    // it.
    backdrop.setLookAndFeel (&entry.lookAndFeel());
    backdrop.setSize (entry.size.x, entry.size.y);
    // What building posted (command states, listeners' updates) lands before the picture, as it
    // would in the program a moment after.
    test::deliverPendingMessages();

    if (! entry.mouse.has_value())
    {
        const auto image = backdrop.createComponentSnapshot (backdrop.getLocalBounds(), true, 1.0f);
        backdrop.setLookAndFeel (nullptr);
        return image;
    }

    // The mouse is moved as the display would move it: components under it see it enter, and
    // those that ask the display where it is find it there.
    const juce::Point<int> origin (100, 100);
    // On the desktop the backdrop gets a peer; the peer takes positions relative to the backdrop,
    // while the display takes screen positions, origin plus position.
    backdrop.setTopLeftPosition (origin);
    backdrop.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    backdrop.setVisible (true);
    auto& peer = *backdrop.getPeer();
    // The display position and modifiers are set before the event, so components that ask during
    // it find the same values the event carries.
    const auto moveTo = [&] (juce::Point<int> position, juce::ModifierKeys modifiers) {
        juce::Desktop::setMousePosition (origin + position);
        juce::ModifierKeys::currentModifiers = modifiers;
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), modifiers,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
        peer.handleModifierKeysChange();
    };

    moveTo (*entry.mouse, juce::ModifierKeys (entry.modifiers));
    const auto image = backdrop.createComponentSnapshot (backdrop.getLocalBounds(), true, 1.0f);
    // Screen point (1, 1) is local (-99, -99), outside the backdrop, so components see the mouse
    // leave before the backdrop leaves the desktop.
    moveTo ({ -origin.x + 1, -origin.y + 1 }, {});
    backdrop.removeFromDesktop();
    backdrop.setLookAndFeel (nullptr);
    return image;
}

juce::String checkFile (const Entry& entry, const juce::File& file)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return "no file " + file.getFullPathName();

    juce::PNGImageFormat png;
    if (! png.canUnderstand (stream))
        return "not a PNG";

    // canUnderstand reads from the stream, so it is rewound before decoding.
    stream.setPosition (0);
    const auto image = png.decodeImage (stream);
    if (! image.isValid())
        return "unreadable";

    if (image.getWidth() != entry.size.x || image.getHeight() != entry.size.y)
        return "size " + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight());

    // The first pixel that differs from the top-left one ends the scan with an empty string,
    // meaning nothing is wrong.
    const auto first = image.getPixelAt (0, 0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != first)
                return {};

    return "one flat colour";
}

} // namespace tep::gallery
