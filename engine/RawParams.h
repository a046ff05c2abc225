#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <limits>

namespace kv
{
// Every parameter the engine reads, with its id, in the order of the
// engine's table of cells. This list is written once: the enum, the order of
// the cells and the id of each cell all come from it, and the processor's
// layout names each of its rows by one of these enumerators. Each id is its
// enumerator in lower snake case (fluxPitch, "flux_pitch"); the processor's
// parameter code checks that at compile time. The axis amounts and their
// manual switches run in axis order, because the engine reads them by offset.
#define KV_RAW_PARAMS(X)                       \
    X (flux, "flux")                           \
                                               \
    X (fluxPitch, "flux_pitch")                \
    X (fluxDecay, "flux_decay")                \
    X (fluxTone, "flux_tone")                  \
    X (fluxLevel, "flux_level")                \
    X (fluxAttack, "flux_attack")              \
    X (fluxPan, "flux_pan")                    \
    X (fluxTiming, "flux_timing")              \
    X (fluxWires, "flux_wires")                \
                                               \
    X (fluxPitchManual, "flux_pitch_manual")   \
    X (fluxDecayManual, "flux_decay_manual")   \
    X (fluxToneManual, "flux_tone_manual")     \
    X (fluxLevelManual, "flux_level_manual")   \
    X (fluxAttackManual, "flux_attack_manual") \
    X (fluxPanManual, "flux_pan_manual")       \
    X (fluxTimingManual, "flux_timing_manual") \
    X (fluxWiresManual, "flux_wires_manual")   \
                                               \
    X (wear, "wear")                           \
    X (wearSpan, "wear_span")                  \
    X (wearResetOnStop, "wear_reset_on_stop")  \
    X (timingMode, "timing_mode")              \
    X (repeatMode, "repeat_mode")              \
    X (globalSeed, "global_seed")              \
                                               \
    X (velocityCurve, "velocity_curve")        \
    X (velToTone, "vel_to_tone")               \
    X (velToWires, "vel_to_wires")             \
    X (outLevel, "out_level")                  \
                                               \
    X (bodyTune, "body_tune")                  \
    X (bodyDetune, "body_detune")              \
    X (bodyShape, "body_shape")                \
    X (bodyPitchEnv, "body_pitch_env")         \
    X (bodyPitchTime, "body_pitch_time")       \
    X (bodyAttack, "body_attack")              \
    X (bodyDecay, "body_decay")                \
    X (bodyLevel, "body_level")                \
                                               \
    X (wiresTone, "wires_tone")                \
    X (wiresAttack, "wires_attack")            \
    X (wiresDecay, "wires_decay")              \
    X (wiresLevel, "wires_level")              \
                                               \
    X (stickSnap, "stick_snap")                \
    X (stickDecay, "stick_decay")              \
    X (stickLevel, "stick_level")              \
                                               \
    X (sampleStart, "sample_start")            \
    X (samplePitch, "sample_pitch")            \
    X (sampleTone, "sample_tone")              \
    X (sampleAttack, "sample_attack")          \
    X (sampleDecay, "sample_decay")            \
    X (sampleReverse, "sample_reverse")        \
    X (sampleLevel, "sample_level")            \
                                               \
    X (sampleAutotune, "sample_autotune")      \
    X (sampleEmbed, "sample_embed")            \
                                               \
    X (keyTrack, "key_track")                  \
    X (pitch, "pitch")                         \
                                               \
    X (buzzAmount, "buzz_amount")              \
    X (buzzSens, "buzz_sens")                  \
    X (buzzTension, "buzz_tension")            \
    X (buzzDecay, "buzz_decay")                \
                                               \
    X (drive, "drive")                         \
    X (transAttack, "trans_attack")            \
    X (transSustain, "trans_sustain")          \
                                               \
    X (eqTilt, "eq_tilt")                      \
    X (eqPresenceFreq, "eq_presence_freq")     \
    X (eqPresenceGain, "eq_presence_gain")     \
                                               \
    X (roomSize, "room_size")                  \
    X (roomPredelay, "room_predelay")          \
    X (roomMix, "room_mix")

// The cells hold real (denormalised) values: choices their index, bools 0 or 1.
enum class RawParam : int
{
#define KV_RAW_PARAM_ENUMERATOR(name, id) name,
    KV_RAW_PARAMS (KV_RAW_PARAM_ENUMERATOR)
#undef KV_RAW_PARAM_ENUMERATOR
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
