#pragma once

namespace tep::play
{

// The play unit's playback engine.
class Player
{
public:
    // The material the player reads (PlayerSource.h).
    class Source;
};

} // namespace tep::play
