#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own per-platform message dispatch (Linux and Windows), the function
// its modal loops are built on. The shipped plug-in is compiled without modal
// loops, so the tests pump the queue through it directly.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace kvtest
{
// Lets posted messages (asynchronous updates, deletions, notifications) run on
// this, the message thread, for about the given time.
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace kvtest
