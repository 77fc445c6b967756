/*
 * Lays out and paints the right-hand strip. The two gain-stage frames size themselves, and the
 * listener callback turns their widths into this strip's width through widthFor. resized stacks
 * the recorder at the bottom, places the input at the top and the output above the recorder, and
 * splits the space between them among the morph time slider, the random amount slider and the
 * randomize button. paint fills a body with rounded left corners and a recorder panel rounded at
 * its bottom left.
 */
#include "editor/Sidebar.h"

#include "resources/Resources.h"
#include "ui/LookAndFeel.h"

#include <algorithm>

namespace tep::common
{
namespace
{

constexpr int stageHeight = 66;
constexpr int morphLabelHeight = 30;
constexpr int columnMargin = 12;

} // namespace

const Button::Settings Sidebar::randomizeSettings { true, false, 3.0f, 7, 0.1f, 0.15f, 0.2f, 1 };

Sidebar::Sidebar (MainProcessor& processor)
    : input (processor.getInputStage()),
      output (processor.getOutputStage()),
      recordEditor (processor.getRecorder()),
      morphTime (LabelPosition::below, morphLabelHeight, Slider::verticalSettings, processor.getDocument(),
                 juce::Identifier ("morph_time")),
      randomAmount (Slider::verticalSettings, processor.getDocument(), juce::Identifier ("random_amount")),
      randomize (processor.getDocument(), juce::Identifier ("randomize"), randomizeSettings, Resources::diceIcon())
{
    // All six children are shown; input and output are also watched so their resizes reach
    // componentMovedOrResized.
    for (auto* c : std::initializer_list<juce::Component*> { &input, &output, &recordEditor, &morphTime, &randomAmount,
                                                             &randomize })
        addAndMakeVisible (c);

    input.addComponentListener (this);
    output.addComponentListener (this);
    // The look and feel set here is cleared in the destructor before the children go away.
    setLookAndFeel (&getModulationLookAndFeel());

    // The frames then take their gain stage's own width, which sets the side bar's.
    input.setSize (0, stageHeight);
    output.setSize (0, stageHeight);
    // Width is known once both frames have sized themselves.
    width = widthFor (input.getWidth(), output.getWidth());
}

Sidebar::~Sidebar()
{
    setLookAndFeel (nullptr);
    input.removeComponentListener (this);
    output.removeComponentListener (this);
}

int Sidebar::widthFor (int inputWidth, int outputWidth) noexcept
{
    // Adds 28 pixels to the wider frame, with a floor of 32: frames of 120 and 140 give 168, and
    // frames narrower than 32 give 60.
    return std::max ({ inputWidth, outputWidth, 32 }) + 28;
}

void Sidebar::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Only a resize of one of the two gain stages changes the width.
    if (! wasResized || (&component != &input && &component != &output))
        return;
    width = widthFor (input.getWidth(), output.getWidth());
    // The main editor hears of the new width and places the side bar flush right.
    setSize (width, getHeight());
    resized();
}

void Sidebar::resized()
{
    // Given more room, the side bar keeps its own width, which the main editor hears of. Given
    // less (an editor narrower than the side bar), it takes what it gets: insisting would start
    // an endless exchange of sizes with the main editor.
    if (getWidth() > width)
        setSize (width, getHeight());

    const auto w = getWidth();
    const auto h = getHeight();
    // The left margin is clear space; every child sits in the inner width to its right.
    const auto l = std::min (w, leftMargin);
    const auto inner = w - l;
    // The recorder takes the bottom 105 pixels, or the whole height if that is smaller.
    const auto recorder = std::min (h, recorderHeight);
    recordEditor.setBounds (l, h - recorder, inner, recorder);

    const auto columnX = l + 3;
    const auto cw = std::max (inner - 15, 0);
    const auto ch = std::max (h - recorder - 2 * columnMargin, 0);
    // Stages are centred in a column 15 pixels narrower than the inner width, one 12-pixel margin
    // from the top and the bottom.
    input.setTopLeftPosition (columnX + (cw - input.getWidth()) / 2, columnMargin);
    output.setTopLeftPosition (columnX + (cw - output.getWidth()) / 2, ch - output.getHeight() + columnMargin);

    // At 200×600 with 66-pixel stages, ch is 471, free is 339, gap 33, middle 273, y0 111 and
    // third 81. The morph control spans 111–222, the random amount 275–356 and the randomize
    // button 356–384.
    auto free = ch - std::min (ch, input.getHeight());
    free -= std::min (free, output.getHeight());
    const auto gap = free / 10;
    const auto middle = std::max (free - 2 * gap, 0);
    const auto y0 = columnMargin + std::min (ch, input.getHeight()) + gap;
    const auto third = (3 * middle) / 10;
    const auto columnWidth = std::max (inner, 0);

    const auto morphHeight = std::min (middle, third + morphLabelHeight);
    morphTime.setBounds (l, y0, columnWidth, morphHeight);
    // The slider keeps its thickness, centred over its label.
    auto& slider = morphTime.getContent();
    // Only the slider's x and width change; its y and height stay as WithLabel set them.
    slider.setBounds ((columnWidth - sliderThickness) / 2, slider.getY(), sliderThickness, slider.getHeight());

    const auto rest = middle - morphHeight;
    const auto b = std::min (rest, randomizeSize);
    const auto rest2 = rest - b;
    // When less than 28 pixels remain, the button keeps its size and moves up by half the
    // shortfall.
    randomize.setBounds (l + (columnWidth - randomizeSize) / 2, y0 + morphHeight + rest2 - (randomizeSize - b) / 2,
                         randomizeSize, randomizeSize);
    const auto amountHeight = std::min (rest2, third);
    randomAmount.setBounds (l + (columnWidth - sliderThickness) / 2, y0 + morphHeight + rest2 - amountHeight,
                            sliderThickness, amountHeight);
}

void Sidebar::paint (juce::Graphics& g)
{
    const auto l = (float) std::min (getWidth(), leftMargin);
    const auto c = (float) cornerSize;
    juce::Path body;
    // Only the left corners are rounded; the right side is flush with the editor edge.
    body.addRoundedRectangle (l, 0.0f, (float) getWidth() - l, (float) getHeight(), c, c, true, false, true, false);
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillPath (body);

    const auto r = recordEditor.getBounds().toFloat();
    juce::Path recorder;
    // Only the bottom-left corner of the recorder panel is rounded.
    recorder.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), c, c, false, false, true, false);
    g.setColour (recordEditor.findColour (juce::ResizableWindow::backgroundColourId));
    g.fillPath (recorder);
}

} // namespace tep::common
