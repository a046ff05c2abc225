#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <limits>

namespace kv
{
// The engine reads every parameter through one table of atomic cells, in this
// fixed order. The cells hold real (denormalised) values: choices their index,
// bools 0 or 1.
enum class RawParam : int
{
    flux,
    fluxPitch, fluxDecay, fluxTone, fluxLevel, fluxAttack, fluxPan, fluxTiming, fluxWires,
    fluxPitchManual, fluxDecayManual, fluxToneManual, fluxLevelManual,
    fluxAttackManual, fluxPanManual, fluxTimingManual, fluxWiresManual,
    wear, wearSpan, wearResetOnStop, timingMode, repeatMode, globalSeed,
    velocityCurve, velToTone, velToWires, outLevel,
    bodyTune, bodyDetune, bodyShape, bodyPitchEnv, bodyPitchTime, bodyAttack, bodyDecay, bodyLevel,
    wiresTone, wiresAttack, wiresDecay, wiresLevel,
    stickSnap, stickDecay, stickLevel,
    sampleStart, samplePitch, sampleTone, sampleAttack, sampleDecay, sampleReverse, sampleLevel,
    sampleAutotune, sampleEmbed,
    keyTrack, pitch,
    buzzAmount, buzzSens, buzzTension, buzzDecay,
    drive, transAttack, transSustain,
    eqTilt, eqPresenceFreq, eqPresenceGain,
    roomSize, roomPredelay, roomMix,
    count
};

constexpr int kNumRawParams = static_cast<int> (RawParam::count);
static_assert (kNumRawParams == 66);

struct RawParams
{
    std::array<const std::atomic<float>*, kNumRawParams> cells {};
    std::array<float, kNumRawParams> defaults {};
    // Each parameter's range; left unfilled, they only keep values finite.
    std::array<float, kNumRawParams> minimum = filled (std::numeric_limits<float>::lowest());
    std::array<float, kNumRawParams> maximum = filled (std::numeric_limits<float>::max());

    // A missing cell reads as the parameter's default. The framework passes a
    // NaN from a host (automation, a damaged project) straight into the cell,
    // and the engine divides, indexes and filters by these values, so NaN
    // reads as the default and anything else is held to the range (an
    // infinity lands on its nearest end). A value inside the range is
    // returned exactly as stored.
    float get (RawParam p) const noexcept
    {
        const auto i = static_cast<std::size_t> (p);
        const auto* cell = cells[i];
        if (cell == nullptr)
            return defaults[i];
        return sanitise (cell->load (std::memory_order_relaxed), minimum[i], maximum[i], defaults[i]);
    }

    bool isOn (RawParam p) const noexcept { return get (p) > 0.5f; }

    static float sanitise (float value, float lowest, float highest, float fallback) noexcept
    {
        if (std::isnan (value))
            return fallback;
        return value < lowest ? lowest : (value > highest ? highest : value);
    }

private:
    static std::array<float, kNumRawParams> filled (float value) noexcept
    {
        std::array<float, kNumRawParams> values {};
        values.fill (value);
        return values;
    }
};
} // namespace kv
