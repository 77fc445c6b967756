#pragma once

#include "model/Nocopy.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace tep
{

// Process-wide values that the main processor owns and hands to every module.
struct Globals : private Nocopy
{
    // Every edit of every document is a transaction of this one undo manager.
    juce::UndoManager undoManager;

    // Seconds; follows the "morph_time" parameter. Read on the audio thread.
    std::atomic<float> morphTime { 1.0f };

    // 0 to 1; follows the "random_amount" parameter. Read on the audio thread.
    std::atomic<float> randomAmount { 1.0f };
};

} // namespace tep
