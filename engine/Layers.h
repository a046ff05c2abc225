#pragma once

#include "engine/EngineTypes.h"
#include "engine/SplitMix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kv
{
// ln(1000): the decay constants below give a fall of 60 dB over the decay time.
constexpr float kSixtyDbLn = 6.9077554f;

// Below this an envelope is cut to 0 (-120 dB), which ends the layer.
constexpr float kEnvelopeFloor = 0.000001f;

// Layer tags: the layer's name in ASCII as a 40-bit number, so layers that
// share a hit seed still draw different noise.
constexpr std::uint64_t kWiresTag = 0x5749524553ull; // "WIRES"
constexpr std::uint64_t kStickTag = 0x535449434Bull; // "STICK"

// Linear attack from 0 to 1, then an exponential decay that falls 60 dB over
// the decay time. Shared by every layer.
struct AdEnvelope
{
    float value = 0.0f;
    float increment = 0.0f;   // attack step per sample
    float decayFactor = 0.0f; // per-sample multiplier while decaying
    bool attacking = false;

    void start (float attackMs, float decayMs, float sampleRate) noexcept;

    // Advances one sample and returns the value before the step.
    float step() noexcept
    {
        const float v = value;

        if (attacking)
        {
            value += increment;
            if (value >= 1.0f)
            {
                value = 1.0f;
                attacking = false;
            }
        }
        else
        {
            value *= decayFactor;
            if (value < kEnvelopeFloor)
                value = 0.0f;
        }

        return v;
    }

    bool silent() const noexcept { return !attacking && value <= 0.0f; }
};

// One-pole section in topology-preserving form (trapezoidal integrator with a
// prewarped corner): exactly -3 dB at the corner for both outputs.
struct OnePoleTpt
{
    float G = 0.0f; // g / (1 + g), g = tan(pi f / fs)
    float s = 0.0f; // integrator state

    // Corner clamped to [10 Hz, 0.45 x sample rate]; the state is kept.
    void setFrequency (float frequency, float sampleRate) noexcept;

    void reset() noexcept { s = 0.0f; }

    float lowPass (float x) noexcept
    {
        const float v = (x - s) * G;
        const float y = s + v;
        s = y + v;
        return y;
    }

    float highPass (float x) noexcept { return x - lowPass (x); }
};

// White noise on [-1, 1) from a SplitMix64 stream, reproducible per hit.
struct NoiseStream
{
    std::uint64_t state = 0;

    void start (std::uint64_t hitSeed, std::uint64_t tag) noexcept { state = splitMixNext (hitSeed ^ tag); }

    float next() noexcept
    {
        state += kGoldenGamma;
        return 2.0f * unitFromMix (splitMix (state)) - 1.0f;
    }
};

// Level in dB to a linear gain; at or below the off level the layer is mute.
float layerGain (float levelDb) noexcept;

// The tuned drum body: two sine/triangle oscillators a fixed interval apart,
// swept down from above at the start of the hit.
struct BodyLayer
{
    float frequency = 0.0f;     // Hz
    float detune = 0.0f;        // semitones, second oscillator above the first
    float shape = 0.0f;         // 0 sine .. 1 triangle
    float pitchEnvDepth = 0.0f; // semitones
    float pitchTime = 0.0f;     // ms
    float attack = 0.0f;        // ms
    float decay = 0.0f;         // ms
    float level = 0.0f;         // dB
    float sampleRate = 44100.0f;

    float phase1 = 0.0f;
    float phase2 = 0.0f;
    float pitchEnvValue = 0.0f;
    float pitchEnvFactor = 0.0f;
    AdEnvelope envelope;
    float levelGain = 0.0f;
    float detuneRatio = 1.0f;  // 2^(detune / 12), fixed for the hit
    float maxFrequency = 0.0f; // 0.45 x sample rate

    void start (const VoiceParams& params, float engineSampleRate) noexcept;

    // Sine crossfaded into a triangle of the same phase and peak.
    static float wave (float phase, float shape) noexcept;

    float next() noexcept;

    bool silent() const noexcept { return envelope.silent(); }
};

// The snare wires: noise band-limited by two high-pass and two low-pass
// sections whose corners follow the wires tone.
struct WiresLayer
{
    NoiseStream noise;
    OnePoleTpt highPass1, highPass2, lowPass1, lowPass2;
    AdEnvelope envelope;
    float levelGain = 0.0f;

    void start (const VoiceParams& params, std::uint64_t hitSeed, float sampleRate) noexcept;

    float next() noexcept
    {
        float x = noise.next();
        x = highPass1.highPass (x);
        x = highPass2.highPass (x);
        x = lowPass1.lowPass (x);
        x = lowPass2.lowPass (x);
        const float e = envelope.step();
        return e * x * levelGain;
    }

    bool silent() const noexcept { return envelope.silent(); }
};

// The stick click: noise through two low-pass sections that open with the
// stick snap, starting at full level and dying within a few ms.
struct StickLayer
{
    NoiseStream noise;
    OnePoleTpt lowPass1, lowPass2;
    AdEnvelope envelope;
    float levelGain = 0.0f;

    void start (const VoiceParams& params, std::uint64_t hitSeed, float sampleRate) noexcept;

    float next() noexcept
    {
        float x = noise.next();
        x = lowPass1.lowPass (x);
        x = lowPass2.lowPass (x);
        const float e = envelope.step();
        return e * x * levelGain;
    }

    bool silent() const noexcept { return envelope.silent(); }
};

// ---------------------------------------------------------------------------

inline float BodyLayer::wave (float phase, float shapeAmount) noexcept
{
    constexpr float twoPi = 6.28318530717958647692f;

    float tri;
    if (phase < 0.25f)
        tri = 4.0f * phase;
    else if (phase < 0.75f)
        tri = 2.0f - 4.0f * phase;
    else
        tri = 4.0f * phase - 4.0f;

    return std::sin (twoPi * phase) * (1.0f - shapeAmount) + shapeAmount * tri;
}

inline float BodyLayer::next() noexcept
{
    const float e = envelope.step();

    const float p = pitchEnvValue;
    pitchEnvValue *= pitchEnvFactor;

    // Once the sweep has died away (or there is none) the exponent is 0 and
    // exp2 gives exactly 1, so it is skipped without changing a bit.
    const float sweep = p * pitchEnvDepth / 12.0f;
    const float f1 = sweep != 0.0f ? frequency * std::exp2 (sweep) : frequency;
    const float f2 = f1 * detuneRatio;

    const float o1 = wave (phase1, shape);
    const float o2 = wave (phase2, shape);
    const float out = (o1 + o2) * 0.5f * e * levelGain;

    // Hold the oscillators below Nyquist rather than let them alias.
    phase1 += std::min (maxFrequency, f1) / sampleRate;
    phase2 += std::min (maxFrequency, f2) / sampleRate;
    if (phase1 >= 1.0f)
        phase1 -= 1.0f;
    if (phase2 >= 1.0f)
        phase2 -= 1.0f;

    return out;
}
} // namespace kv
