#include "app/MainContentComponent.h"

#include "app/MainWindow.h"

namespace app
{

MainContentComponent::MainContentComponent (MainWindow& windowToUse) : window (windowToUse)
{
    setSize (defaultWidth, defaultHeight);
}

} // namespace app
