#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace tep::test
{

// One run of text as a component drew it: the characters, in the order drawn, with a space where
// the glyphs lie a space apart; and where they went.
struct DrawnText
{
    juce::String text;
    juce::Rectangle<float> box;  // the glyphs' advance boxes (font ascent to descent), in the component's pixels
    juce::Rectangle<float> clip; // the area the drawing was clipped to when the run began
    float fontHeight = 0.0f;     // in the component's pixels
    float horizontalScale = 1.0f;

    // Whether the run was drawn whole, within its clip.
    bool insideClip() const { return clip.expanded (0.01f).contains (box); }
};

namespace detail
{

// A software renderer that notes every glyph it is asked to draw, then draws it.
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    struct Glyph
    {
        juce::juce_wchar character;
        juce::Rectangle<float> box, clip;
        float fontHeight, horizontalScale, baseline;
    };

    // A translucent component draws into a layer of its own, an image at the clip's position.
    void beginTransparencyLayer (float opacity) override
    {
        const auto origin = stack->clip != nullptr ? stack->clip->getClipBounds().getPosition() : juce::Point<int>();
        layerOrigins.push_back (layerOrigin() + origin.toFloat());
        juce::LowLevelGraphicsSoftwareRenderer::beginTransparencyLayer (opacity);
    }

    void endTransparencyLayer() override
    {
        juce::LowLevelGraphicsSoftwareRenderer::endTransparencyLayer();
        layerOrigins.pop_back();
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        const auto& font = getFont();
        const auto character = characterOf (font, glyphNumber);
        const auto advance = font.getStringWidthFloat (juce::String::charToString (character));
        const auto toDevice = stack->transform.getTransformWith (t).translated (layerOrigin());
        const auto box = juce::Rectangle<float> (0.0f, -font.getAscent(), advance, font.getHeight()).transformedBy (toDevice);
        const auto clip = stack->clip != nullptr ? stack->clip->getClipBounds().toFloat() + layerOrigin() : juce::Rectangle<float>();
        const auto scaleY = std::hypot (toDevice.mat01, toDevice.mat11);
        glyphs.push_back ({ character, box, clip, font.getHeight() * scaleY, font.getHorizontalScale(),
                            toDevice.getTranslationY() });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

    std::vector<Glyph> glyphs;

private:
    juce::Point<float> layerOrigin() const { return layerOrigins.empty() ? juce::Point<float>() : layerOrigins.back(); }

    std::vector<juce::Point<float>> layerOrigins;

    // Glyph numbers are the typeface's own: asked back from the characters text may hold.
    static juce::juce_wchar characterOf (const juce::Font& font, int glyphNumber)
    {
        static std::map<juce::Typeface*, std::map<int, juce::juce_wchar>> maps;
        auto typeface = font.getTypefacePtr();
        auto& map = maps[typeface.get()];
        if (map.empty())
        {
            juce::String candidates;
            for (juce::juce_wchar c = 33; c < 127; ++c)
                candidates += juce::String::charToString (c);
            candidates += juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e\xe2\x80\xa6\xc2\xb5\xc2\xb0\xc2\xb1\xe2\x88\x92\xe2\x9d\x98"));
            juce::Array<int> numbers;
            juce::Array<float> offsets;
            typeface->getGlyphPositions (candidates, numbers, offsets);
            for (int i = 0; i < numbers.size() && i < candidates.length(); ++i)
                map.emplace (numbers[i], candidates[i]);
        }
        const auto found = map.find (glyphNumber);
        return found != map.end() ? found->second : (juce::juce_wchar) '?';
    }
};

} // namespace detail

// Every run of text the component and its children draw when painted at their size, in the order
// of drawing. Components buffered to an image are drawn directly for the reading, then buffered
// again.
inline std::vector<DrawnText> drawnTexts (juce::Component& component)
{
    std::vector<juce::Component*> buffered;
    std::function<void (juce::Component&)> unbuffer = [&] (juce::Component& c) {
        if (c.getCachedComponentImage() != nullptr)
        {
            buffered.push_back (&c);
            c.setBufferedToImage (false);
        }
        for (auto* child : c.getChildren())
            unbuffer (*child);
    };
    unbuffer (component);

    juce::Image image (juce::Image::ARGB, std::max (1, component.getWidth()), std::max (1, component.getHeight()), true);
    detail::GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        component.paintEntireComponent (g, true);
    }
    for (auto* c : buffered)
        c->setBufferedToImage (true);

    std::vector<DrawnText> runs;
    const detail::GlyphRecorder::Glyph* previous = nullptr;
    for (const auto& glyph : recorder.glyphs)
    {
        // A run stays within one clip: text boxes side by side are runs of their own.
        const auto sameLine = previous != nullptr && glyph.clip == previous->clip
                              && std::abs (glyph.baseline - previous->baseline) < 0.5f
                              && std::abs (glyph.fontHeight - previous->fontHeight) < 0.01f
                              && glyph.box.getX() >= previous->box.getRight() - 0.25f * glyph.fontHeight
                              && glyph.box.getX() < previous->box.getRight() + glyph.fontHeight;
        if (! sameLine)
        {
            runs.push_back ({ {}, glyph.box, glyph.clip, glyph.fontHeight, glyph.horizontalScale });
        }
        else
        {
            // Spaces are not drawn: a gap of a fifth of the height stands for one.
            if (glyph.box.getX() - previous->box.getRight() > 0.15f * glyph.fontHeight)
                runs.back().text += " ";
            runs.back().box = runs.back().box.getUnion (glyph.box);
        }
        runs.back().text += juce::String::charToString (glyph.character);
        previous = &glyph;
    }
    return runs;
}

// The runs that read exactly the text.
inline std::vector<DrawnText> drawnTextsReading (juce::Component& component, const juce::String& text)
{
    auto runs = drawnTexts (component);
    std::erase_if (runs, [&text] (const DrawnText& run) { return run.text != text; });
    return runs;
}

} // namespace tep::test
