#pragma once

namespace tep
{

// The alignment feedback a trackpad gives when a drag lands on or passes a mark. Linux offers no
// such device interface, so nothing is felt; the calls are counted so that tests can see where
// the feedback would be given. Message thread.
void performHapticFeedback() noexcept;

// How many times performHapticFeedback ran in this process.
int getHapticFeedbackCount() noexcept;

} // namespace tep
