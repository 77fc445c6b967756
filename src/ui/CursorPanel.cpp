#include "ui/CursorPanel.h"

namespace tep
{

CursorPanel::CursorPanel (std::function<void()> deleteAction, std::function<void()> addAction)
    : onDelete (std::move (deleteAction)), onAdd (std::move (addAction))
{
}

void CursorPanel::resized()
{
    // A zero-sized panel is hidden by its surface and stays so.
    if (! getBounds().isEmpty() && getHeight() != preferredHeight)
        setSize (getWidth(), preferredHeight);
}

} // namespace tep
