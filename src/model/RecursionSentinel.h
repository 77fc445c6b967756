#pragma once

#include <exception>

namespace tep
{

// Marks a flag as set for the lifetime of a scope and throws when the flag is already set, so
// that a call path that comes back to where it started (a modulation loop) is cut off there.
// The flag is cleared however the scope is left.
class RecursionSentinel
{
public:
    class RecursionDetected : public std::exception
    {
    public:
        const char* what() const noexcept override { return "recursion detected"; }
    };

    explicit RecursionSentinel (bool& flagToUse) : flag (flagToUse)
    {
        if (flag)
            throw RecursionDetected();

        flag = true;
    }

    ~RecursionSentinel() { flag = false; }

    RecursionSentinel (const RecursionSentinel&) = delete;
    RecursionSentinel& operator= (const RecursionSentinel&) = delete;

private:
    bool& flag;
};

} // namespace tep
