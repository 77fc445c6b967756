#include "engine/ModulatedValueReader.h"

#include "engine/ModulatedParameter.h"
#include "model/RecursionSentinel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tep
{

namespace
{
constexpr float noValue = -std::numeric_limits<float>::infinity();

// Sum of every instance's value times its connection's scale, in list order.
inline float modulationSum (const ModulatedValueReader::InstanceList* list, float blockRate)
{
    float sum = 0.0f;

    if (list != nullptr)
        for (const auto& instance : *list)
            sum = std::fma (instance->getNextValue (blockRate), instance->link.scale.load(), sum);

    return sum;
}
} // namespace

ModulatedValueReader::ModulatedValueReader (ModulatedParameter& parameterToRead)
    : parameter (&parameterToRead),
      readsSwitch (parameterToRead.isBoolean()),
      last (readsSwitch ? 0.0f : noValue)
{
    for (const auto& link : parameter->links)
    {
        // The connections are checked for loops when they are made, so this is a loop that came
        // in some other way: the reader goes without that connection rather than let the loop
        // end the processor's preparation. The connection being made takes it back.
        try
        {
            connect (*link);
        }
        catch (const RecursionSentinel::RecursionDetected&)
        {
            parameter->loopDetected = true;
        }
    }

    parameter->readers.push_back (this);
    ++parameter->activeReaders;
}

ModulatedValueReader::ModulatedValueReader (ModulatedValueReader&& other)
    : parameter (other.parameter),
      readsSwitch (other.readsSwitch),
      active (other.active.load()),
      last (other.last.load())
{
    {
        auto& theirs = other.instances.beginWrite();
        auto& mine = instances.beginWrite();
        mine.swap (theirs);
        hasInstances.store (! mine.empty());
        other.hasInstances.store (! theirs.empty());
        instances.endWrite();
        other.instances.endWrite();
    }

    auto& readers = parameter->readers;
    if (const auto found = std::find (readers.begin(), readers.end(), &other); found != readers.end())
        *found = this;

    if (active.load())
        ++parameter->activeReaders;
}

ModulatedValueReader::~ModulatedValueReader()
{
    std::erase (parameter->readers, this);

    if (active.load())
        --parameter->activeReaders;
    // The list's destructor waits for a read in progress and releases the instances.
}

void ModulatedValueReader::connect (ModulationSource::ParameterLink& link)
{
    // A source without a processor makes no instance now; it gets one when its processor exists.
    auto* processor = link.source != nullptr ? link.source->getModulationProcessor() : nullptr;
    if (processor == nullptr)
        return;

    const RecursionSentinel sentinel (parameter->connecting);

    // Making the instance may build readers inside it, which connect in turn: a loop anywhere
    // below throws out of here.
    std::shared_ptr<ModulationSource::Instance> instance = processor->createInstance (link);
    if (instance == nullptr)
        return;

    instance->setActive (active.load());

    auto& list = instances.beginWrite();
    try
    {
        list.push_back (std::move (instance));
        // Set under the writers' lock, so that the last write's flag is the one that stays.
        hasInstances.store (true);
    }
    catch (...)
    {
        instances.endWrite();
        throw;
    }
    instances.endWrite();
}

void ModulatedValueReader::disconnect (ModulationSource::ParameterLink& link)
{
    auto& list = instances.beginWrite();
    std::erase_if (list, [&link] (const auto& instance) { return &instance->link == &link; });
    hasInstances.store (! list.empty());
    // The removed instances go with the old list, here on the message thread.
    instances.endWrite();
}

float ModulatedValueReader::getValue (float blockRate)
{
    // Without connections there is no list to borrow: borrowing costs a locked exchange, which
    // for the many unmodulated readers of a block adds up. Otherwise held to the end: giving the
    // list back is the last touch of this reader, which the destructor waits for.
    const auto modulated = hasInstances.load (std::memory_order_acquire);
    const CopyOnWriteList<InstanceList>::ScopedBorrow list (instances, modulated);

    const auto base = parameter->getSmoothedValue();
    const auto sum = modulationSum (list.get(), blockRate);

    // Written so that NaN ends at 0.
    auto x = base + sum;
    x = x > 0.0f ? x : 0.0f;
    x = x < 1.0f ? x : 1.0f;

    const auto value = parameter->plainValueOf (x);

    // Only this thread writes it: the others need nothing stronger than release to read it.
    if (value != last.load (std::memory_order_relaxed))
        parameter->notify();

    last.store (value, std::memory_order_release);
    return value;
}

bool ModulatedValueReader::getBoolValue (float blockRate)
{
    const CopyOnWriteList<InstanceList>::ScopedBorrow list (instances, hasInstances.load (std::memory_order_acquire));

    const auto on = parameter->convertFrom0to1 (parameter->getValue()) > 0.0f;
    const auto sum = modulationSum (list.get(), blockRate);

    const auto result = on != (sum > 0.0f);
    const auto stored = result ? 1.0f : 0.0f;

    if (stored != last.load (std::memory_order_relaxed))
        parameter->notify();

    last.store (stored, std::memory_order_release);
    return result;
}

void ModulatedValueReader::setActive (bool shouldBeActive)
{
    // As in a read, every touch of this reader happens while the list is out.
    const CopyOnWriteList<InstanceList>::ScopedBorrow list (instances);

    if (! shouldBeActive && ! readsSwitch)
        last.store (noValue);

    if (active.load() == shouldBeActive)
        return;

    active.store (shouldBeActive);
    parameter->activeReaders += shouldBeActive ? 1 : -1;

    if (list)
        for (const auto& instance : *list)
            instance->setActive (shouldBeActive);

    parameter->notify();
}

} // namespace tep
