#pragma once

namespace tep
{

// Base of classes whose objects have an identity: they can be neither copied nor moved.
class Nocopy
{
public:
    Nocopy() = default;
    Nocopy (const Nocopy&) = delete;
    Nocopy& operator= (const Nocopy&) = delete;

protected:
    ~Nocopy() = default;
};

} // namespace tep
