#pragma once

#include <array>
#include <cstdint>

#include "engine/EngineTypes.h"

namespace kv
{
// One scheduled hit: everything random about it was drawn when it was queued.
struct HitEvent
{
    std::int64_t time = 0; // absolute sample time of the hit's first sample
    std::int32_t note = 0;
    HitVariation variation;
};

// Pending hits in time order, oldest first. Equal times keep their insertion
// order; when full, the oldest pending hit makes room for the new one.
class HitQueue
{
public:
    static constexpr int kCapacity = 128;

    void clear() noexcept { head = count = 0; }
    bool empty() const noexcept { return count == 0; }
    int size() const noexcept { return count; }

    // i = 0 is the oldest.
    const HitEvent& at (int i) const noexcept { return ring[index (i)]; }

    HitEvent popOldest() noexcept
    {
        const HitEvent e = ring[(std::size_t) head];
        head = (head + 1) % kCapacity;
        --count;
        return e;
    }

    void push (const HitEvent& e) noexcept
    {
        if (count == kCapacity)
        {
            head = (head + 1) % kCapacity;
            --count;
        }

        // Walk back from the newest entry, shifting later hits one place on.
        int i = count;
        while (i > 0 && ring[index (i - 1)].time > e.time)
        {
            ring[index (i)] = ring[index (i - 1)];
            --i;
        }
        ring[index (i)] = e;
        ++count;
    }

private:
    std::size_t index (int i) const noexcept { return (std::size_t) ((head + i) % kCapacity); }

    std::array<HitEvent, kCapacity> ring {};
    int head = 0;
    int count = 0;
};
} // namespace kv
