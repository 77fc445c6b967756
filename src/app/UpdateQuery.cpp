#include "app/UpdateQuery.h"

#include "app/WebAddress.h"

namespace tep::common
{

UpdateQuery::UpdateQuery (juce::PropertySet& settingsToUse, std::function<void (const Result&)> onUpdateToCall,
                          ServerRequest::RequestFunction requestFunction)
    : UpdateQuery (settingsToUse, std::move (onUpdateToCall), std::move (requestFunction), Options {})
{
}

UpdateQuery::UpdateQuery (juce::PropertySet& settingsToUse, std::function<void (const Result&)> onUpdateToCall,
                          ServerRequest::RequestFunction requestFunction, Options optionsToUse)
    : currentVersion (juce::String (TEP_APP_VERSION).upToFirstOccurrenceOf ("-", false, false)),
      settings (settingsToUse),
      onUpdate (std::move (onUpdateToCall)),
      options (std::move (optionsToUse)),
      request ("/update", { { "product", "quenda" }, { "version", juce::String (1) } }, options.service)
{
    request.requestFunction = std::move (requestFunction);

    // Absent or unreadable text counts as the epoch, so the check runs; a time in the future holds
    // the next check back until 24 hours after it.
    const auto last = juce::Time::fromISO8601 (settings.getValue (lastCheckKey, juce::Time().toISO8601 (true)));
    if (last + juce::RelativeTime::milliseconds (checkIntervalMs) >= options.now())
        return;

    request.start ([this] (const juce::var& reply) { handleReply (reply); }, nullptr);
}

void UpdateQuery::handleReply (const juce::var& reply)
{
    if (reply["version"].isVoid() || reply["link"].isVoid())
        return;

    const auto version = Version::fromString (reply["version"].toString());
    const auto linkText = reply["link"].toString();

    if (version.major <= 0 && version.minor <= 0 && version.patch <= 0)
        return;

    // Only a page on the service's own hosts, in a form no shell reads anything into, is offered:
    // the link is handed to the desktop's opener.
    if (linkText.isEmpty() || ! isOpenableLink (linkText, options.service.linkHosts))
        return;

    settings.setValue (lastCheckKey, options.now().toISO8601 (true));

    if (! (version > Version::fromString (currentVersion)))
        return;

    if (version == Version::fromString (settings.getValue (skipVersionKey)))
        return;

    onUpdate ({ version, juce::URL (linkText) });
}

} // namespace tep::common
