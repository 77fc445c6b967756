/*
 * Wraps an embedded font so that characters it lacks are drawn in the framework's fallback
 * typeface. A FreeType character map built from the same bytes answers hasGlyph. getGlyphPositions
 * splits text into runs the embedded face covers and single characters sent to the fallback. The
 * outline and edge-table calls route each glyph number through faceFor. Ascent, descent and the
 * height factor always come from the embedded face. The bytes must outlive the object, because
 * FreeType reads a memory face in place.
 */
#include "resources/FallbackTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace tep
{

// The face opened a second time, only to read its character map.
struct FallbackTypeface::CharacterMap
{
    CharacterMap (const char* data, int size)
    {
        // FreeType returns 0 on success. A face that fails to open is reset to null, so has()
        // answers false for every character.
        if (FT_Init_FreeType (&library) == 0
            && FT_New_Memory_Face (library, reinterpret_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) != 0)
            face = nullptr;
    }

    ~CharacterMap()
    {
        // The face is released before its library, which owns it.
        if (face != nullptr)
            FT_Done_Face (face);
        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    bool has (juce::juce_wchar character) const
    {
        // Index 0 is FreeType's missing glyph, so it counts as absent.
        return face != nullptr && FT_Get_Char_Index (face, (FT_ULong) character) != 0;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

namespace
{
juce::Typeface::Ptr makeFace (const char* data, int size)
{
    if (auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size))
        return face;

    // Keeps face non-null when the data cannot be loaded, so the metric calls below forward
    // without checks.
    return new juce::CustomTypeface(); // no glyphs: text in it draws nothing
}
} // namespace

// Delegates so that the embedded face exists before the base class is built with its name and
// style. It is moved into face only afterwards.
FallbackTypeface::FallbackTypeface (const char* data, int size) : FallbackTypeface (data, size, makeFace (data, size))
{
}

FallbackTypeface::FallbackTypeface (const char* data, int size, juce::Typeface::Ptr embeddedFace)
    : juce::Typeface (embeddedFace->getName(), embeddedFace->getStyle()),
      characterMap (std::make_unique<CharacterMap> (data, size)),
      face (std::move (embeddedFace))
{
}

FallbackTypeface::~FallbackTypeface() = default;

bool FallbackTypeface::hasGlyph (juce::juce_wchar character) const
{
    return characterMap->has (character);
}

float FallbackTypeface::getAscent() const
{
    return face->getAscent();
}

float FallbackTypeface::getDescent() const
{
    return face->getDescent();
}

float FallbackTypeface::getHeightToPointsFactor() const
{
    return face->getHeightToPointsFactor();
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    // The last offset is the right edge of the last glyph, or 0 for empty text.
    return offsets.getLast();
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    // The offsets have one entry more than the glyphs, the first being 0.
    xOffsets.add (0.0f);
    auto x = 0.0f;

    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        // A run the face has keeps its kerning.
        const auto start = t;
        while (! t.isEmpty() && hasGlyph (*t))
            ++t;

        if (t != start)
        {
            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            face->getGlyphPositions (juce::String (start, t), runGlyphs, runOffsets);
            for (int i = 0; i < runGlyphs.size(); ++i)
            {
                glyphs.add (runGlyphs[i]);
                // The run's own offsets start at 0, so each is shifted by the width already laid
                // out. For example, glyphs of widths 5 and 3 after x = 10 add offsets 15 and 18,
                // and x becomes 18.
                xOffsets.add (x + runOffsets[i + 1]);
            }
            x += runOffsets.getLast();
            continue;
        }

        // A character the embedded face lacks is laid out alone, with the fallback's first glyph
        // and advance. A fallback that is this typeface itself is skipped, since asking it would
        // come back here. Without a usable fallback the character gets glyph 0 and no width.
        const auto character = t.getAndAdvance();
        auto glyph = 0;
        auto width = 0.0f;
        if (auto fallback = juce::Typeface::getFallbackTypeface(); fallback != nullptr && fallback.get() != this)
        {
            juce::Array<int> subGlyphs;
            juce::Array<float> subOffsets;
            fallback->getGlyphPositions (juce::String::charToString (character), subGlyphs, subOffsets);
            if (! subGlyphs.isEmpty())
            {
                glyph = subGlyphs.getFirst();
                width = subOffsets[1];
            }
        }

        x += width;
        glyphs.add (glyph);
        xOffsets.add (x);
    }
}

juce::Typeface::Ptr FallbackTypeface::faceFor (int glyphNumber)
{
    if (hasGlyph ((juce::juce_wchar) glyphNumber))
        return face;

    auto fallback = juce::Typeface::getFallbackTypeface();
    // When the fallback is missing or is this typeface, the embedded face draws the glyph anyway.
    return fallback != nullptr && fallback.get() != this ? fallback : face;
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    return faceFor (glyphNumber)->getOutlineForGlyph (glyphNumber, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                                         float fontHeight)
{
    return faceFor (glyphNumber)->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
}

} // namespace tep
