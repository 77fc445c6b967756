/*
 * Draws one coloured ring for each distinct source that modulates any of the watched parameters.
 * getSources collects the sources and getCells lays them out from the current size. paint
 * recomputes both on every call, so a link change only needs a repaint.
 */
#include "ui/MultiControlModulationsIndicator.h"

#include "ui/ModulationColour.h"

#include <algorithm>

namespace tep
{

MultiControlModulationsIndicator::MultiControlModulationsIndicator (const juce::Array<FloatParameter*>& parametersToShow,
                                                                    int layoutToUse)
    : layout (layoutToUse)
{
    setInterceptsMouseClicks (false, false);
    for (auto* parameter : parametersToShow)
        if (auto* modulated = dynamic_cast<ModulatedParameter*> (parameter))
        {
            parameters.push_back (modulated);
            modulated->addListener (this);
        }
}

MultiControlModulationsIndicator::~MultiControlModulationsIndicator()
{
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

void MultiControlModulationsIndicator::modulationsChanged()
{
    repaint();
}

std::vector<ModulationSource*> MultiControlModulationsIndicator::getSources() const
{
    std::vector<ModulationSource*> sources;
    for (auto* parameter : parameters)
        for (const auto& link : parameter->getLinks())
            if (link->source != nullptr && std::find (sources.begin(), sources.end(), link->source) == sources.end())
                sources.push_back (link->source);

    // Sources are ordered by chain index. The sort is stable, so sources with equal indices keep
    // the order in which they were found.
    std::stable_sort (sources.begin(), sources.end(), [] (const auto* a, const auto* b) { return a->getIndex() < b->getIndex(); });
    return sources;
}

std::vector<juce::Rectangle<float>> MultiControlModulationsIndicator::getCells() const
{
    std::vector<juce::Rectangle<float>> cells;
    const auto count = getSources().size();
    const auto w = getWidth();
    const auto h = getHeight();
    int used = 0;

    for (size_t i = 0; i < count; ++i)
    {
        if (layout == 0)
        {
            const auto remaining = std::max (w - used, 0);
            // Each cell is a square of the cross size, cut to the space that is left. The gap is
            // at most 2 pixels and never more than the space left after the cell. Example: width
            // 25, height 10 and 3 sources give cells at x = 0, 12 and 24, with widths 10, 10 and
            // 1; any further cell has zero width.
            const auto size = std::min (remaining, h);
            cells.push_back (juce::Rectangle<int> (used, 0, size, h).toFloat());
            used += size + std::min (std::max (remaining - size, 0), 2);
        }
        else
        {
            const auto remaining = std::max (h - used, 0);
            const auto size = std::min (remaining, w);
            // Column cells are placed upward from the bottom edge.
            cells.push_back (juce::Rectangle<int> (0, h - used - size, w, size).toFloat());
            used += size + std::min (std::max (remaining - size, 0), 2);
        }
    }
    return cells;
}

void MultiControlModulationsIndicator::paint (juce::Graphics& g)
{
    const auto sources = getSources();
    const auto cells = getCells();
    for (size_t i = 0; i < sources.size() && i < cells.size(); ++i)
    {
        const auto& cell = cells[i];
        g.setColour (modulationColour (sources[i]->getId()));
        // The ring is inset by half a pixel, so its 1-pixel stroke stays inside the cell.
        g.drawEllipse (cell.getX() + 0.5f, cell.getY() + 0.5f, std::max (cell.getWidth() - 1.0f, 0.0f),
                       std::max (cell.getHeight() - 1.0f, 0.0f), 1.0f);
    }
}

} // namespace tep
