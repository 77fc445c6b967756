#pragma once

#include "engine/CopyOnWriteList.h"
#include "engine/ModulationSource.h"

#include <atomic>
#include <memory>
#include <vector>

namespace tep
{

class ModulatedParameter;

// How audio-thread code reads a modulatable parameter once per block: the parameter's smoothed
// value plus, for every connection, the value of this reader's own source instance times the
// connection's scale, limited to the range and snapped to a legal value. A switch (a parameter
// whose isBoolean is true) is read with getBoolValue instead: a positive modulation sum inverts it.
//
// The reader holds one instance per connection whose source has a processor, in a copy-on-write
// list: the audio thread borrows it for a read, the message thread adds and removes instances.
// Made and destroyed on the message thread with the processor (or instance) that owns it.
class ModulatedValueReader
{
public:
    using InstanceList = std::vector<std::shared_ptr<ModulationSource::Instance>>;

    // Connects to every link whose source has a processor, then registers with the parameter.
    // A connection that would close a modulation loop gets no instance and sets the parameter's
    // loopDetected; nothing is thrown.
    explicit ModulatedValueReader (ModulatedParameter& parameter);
    // Takes over the other reader's instances and its place among the parameter's readers.
    ModulatedValueReader (ModulatedValueReader&& other);
    // Waits for a read in progress to give the list back (a read touches nothing of the reader
    // after that; a read without connections borrows nothing, and the owner destroys its readers
    // only while none of them is read); the instances go here.
    ~ModulatedValueReader();

    ModulatedValueReader (const ModulatedValueReader&) = delete;
    ModulatedValueReader& operator= (const ModulatedValueReader&) = delete;
    ModulatedValueReader& operator= (ModulatedValueReader&&) = delete;

    // Adds an instance for the connection, when its source has a processor. Throws
    // RecursionSentinel::RecursionDetected when making it comes back to this parameter (a loop).
    void connect (ModulationSource::ParameterLink& link);
    // Removes every instance made for the connection.
    void disconnect (ModulationSource::ParameterLink& link);

    // Audio thread; never allocates, locks or waits. The value in the parameter's range.
    float getValue (float blockRate);
    // Audio thread: the switch's state, inverted by a positive modulation sum.
    bool getBoolValue (float blockRate);

    // Switches the reader and its instances; the next float read always raises the Notifier.
    // Must not run at the same time as a read of this reader.
    void setActive (bool shouldBeActive);

    // Any thread.
    bool isActive() const noexcept { return active.load(); }
    // The latest result: the value (-infinity before the first read and after switching off) or,
    // for a switch, 0 or 1.
    float getLastValue() const noexcept { return last.load(); }
    bool getLastState() const noexcept { return last.load() > 0.0f; }

    ModulatedParameter& getParameter() const noexcept { return *parameter; }

private:
    ModulatedParameter* parameter;
    const bool readsSwitch;
    std::atomic<bool> active { true };
    CopyOnWriteList<InstanceList> instances;
    // Whether the list holds an instance: a read without any borrows nothing.
    std::atomic<bool> hasInstances { false };
    std::atomic<float> last;
};

} // namespace tep
