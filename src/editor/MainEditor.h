#pragma once

namespace tep::common
{

// The program's main editor. Its parts are nested classes; the units area shows the unit chain.
class MainEditor
{
public:
    class UnitsArea;
};

} // namespace tep::common
