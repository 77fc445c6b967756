/*
 * Counts feedback requests in one process-wide atomic counter, which the getter reads back.
 */
#include "ui/HapticFeedback.h"

#include <atomic>

namespace tep
{
namespace
{
std::atomic<int> feedbackCount { 0 };
}

void performHapticFeedback() noexcept
{
    feedbackCount.fetch_add (1);
}

int getHapticFeedbackCount() noexcept
{
    return feedbackCount.load();
}

} // namespace tep
