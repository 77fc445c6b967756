/*
 * Builds a kit button from the description's parameter and icons, and subscribes it to the
 * processor's notifier when there is one. On each notification it reads the processor's state byte
 * and shows the on or the off icon.
 */
#include "ui/SatelliteButton.h"

#include "model/Document.h"

namespace tep
{

namespace
{
constexpr int pollsPerSecond = 10;
} // namespace

SatelliteButton::SatelliteButton (const Description& descriptionToUse, Cursor& cursorToUse, int priorityToUse)
    : Button (descriptionToUse.document, descriptionToUse.parameterId, Button::actionSettings, *descriptionToUse.offIcon,
              descriptionToUse.onIcon),
      GraphicalListener (this, pollsPerSecond, {}),
      priority (priorityToUse),
      description (descriptionToUse),
      cursor (cursorToUse)
{
    // Without a notifier the icon is set once by this constructor and never refreshed.
    if (description.notifier != nullptr)
        subscribe (*description.notifier, false);

    setTooltip (getTooltip() + "    |[Alt-click ignore selection]|");
    updateIcon();
}

SatelliteButton::~SatelliteButton() = default;

bool SatelliteButton::isStateSet() const noexcept
{
    // Without a state pointer the button reads as off and shows the off icon.
    if (description.state == nullptr)
        return false;

    // The processor writes the flag on the audio thread: read its byte atomically.
    return (__atomic_load_n (reinterpret_cast<const unsigned char*> (description.state), __ATOMIC_ACQUIRE) & 1) != 0;
}

void SatelliteButton::updateIcon()
{
    const auto* icon = isStateSet() ? description.onIcon : description.offIcon;
    // A missing icon leaves the current images unchanged.
    if (icon != nullptr)
        setImages (*icon, icon);
}

} // namespace tep
