#pragma once

#include "ui/Button.h"

namespace tep
{

class Document;

// The power switch of a unit, on its "bypass" parameter. The icon's two colours are swapped: it
// is drawn in the on-colour while the unit runs (bypass off) and in the plain text colour while
// the unit is bypassed. Message thread only.
class BypassButton : public Button
{
public:
    explicit BypassButton (Document& document);

    void colourChanged() override;
    void parentHierarchyChanged() override;
};

} // namespace tep
