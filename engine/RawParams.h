#pragma once

#include <array>
#include <atomic>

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

    // A missing cell reads as the parameter's default.
    float get (RawParam p) const noexcept
    {
        const auto i = static_cast<std::size_t> (p);
        const auto* cell = cells[i];
        return cell != nullptr ? cell->load (std::memory_order_relaxed) : defaults[i];
    }

    bool isOn (RawParam p) const noexcept { return get (p) > 0.5f; }
};
} // namespace kv
