#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace tep
{

// An embedded TrueType face whose missing characters are drawn in the framework's fallback face
// (juce::Font::setFallbackFontName). JUCE 7's own FreeType faces draw their "missing glyph" box
// instead, so the face's character map is asked first. Glyph numbers are characters, in both faces.
class FallbackTypeface : public juce::Typeface
{
public:
    // The bytes stay alive and unchanged for the life of the typeface (embedded data).
    FallbackTypeface (const char* data, int size);
    ~FallbackTypeface() override;

    // Whether the embedded face itself has a glyph for the character.
    bool hasGlyph (juce::juce_wchar character) const;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                           float fontHeight) override;

private:
    FallbackTypeface (const char* data, int size, juce::Typeface::Ptr embeddedFace);

    // The face for a glyph number: the embedded one when it has the character, else the fallback.
    juce::Typeface::Ptr faceFor (int glyphNumber);

    struct CharacterMap;
    std::unique_ptr<CharacterMap> characterMap;
    juce::Typeface::Ptr face;
};

} // namespace tep
