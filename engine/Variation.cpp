#include "engine/Variation.h"

#include "engine/SplitMix.h"

#include <algorithm>
#include <cmath>

namespace kv
{
namespace
{
// How strongly the overall flux amount drives each axis when it is not set
// by hand (pitch, decay, tone, level, attack, pan, timing, wires).
constexpr std::array<float, kNumAxes> kAxisWeights { 0.55f, 0.4f, 0.55f, 0.9f,
                                                     0.35f, 0.3f, 1.0f, 0.85f };

// Full-depth ranges of the axes.
constexpr float kPitchRangeCents = 150.0f;
constexpr float kDecayRange = 0.25f;      // decay x (1 +/- 0.25)
constexpr float kToneRange = 0.3f;
constexpr float kLevelRangeDb = 4.0f;
constexpr float kAttackRangeMs = 8.0f;
constexpr float kPanRange = 0.5f;
constexpr float kTimingRangeMs = 12.0f;
constexpr float kWiresRange = 0.3f;       // wires gain x (1 +/- 0.3)

// Full wear: 60 cents flat, 0.35 darker, 20 % shorter, wires +4 dB, buzz +30 %.
constexpr float kWearPitchCents = -60.0f;
constexpr float kWearTone = -0.35f;
constexpr float kWearDecay = 0.2f;
constexpr float kWearWiresDb = 4.0f;
constexpr float kWearBuzz = 0.3f;

constexpr float kMinWearSpanBars = 4.0f;
constexpr float kMaxWearSpanBars = 128.0f;

// Velocity: the curved velocity at which tone and wires are unchanged, and
// how far they move per unit of curved velocity at 100 %.
constexpr float kMinCurvedVelocity = 0.0001f;
constexpr float kVelocityNeutral = 0.75f;
constexpr float kVelocityToneScale = 0.4f;
constexpr float kVelocityWiresScale = 0.6f;

// Grid of the step within a bar.
constexpr int kStepsPerQuarter = 48;

constexpr float kMinDecayMs = 0.05f;
constexpr int kCentreNote = 38;  // plays at the written pitch under key tracking
constexpr float kPi = 3.14159265358979323846f;

inline std::uint32_t asUnsigned (std::int32_t v) noexcept
{
    return static_cast<std::uint32_t> (v);
}
} // namespace

std::array<float, kNumAxes> computeFluxDepths (float amount,
                                               const std::array<float, kNumAxes>& axisValues,
                                               const std::array<bool, kNumAxes>& manual) noexcept
{
    std::array<float, kNumAxes> depths {};

    for (int i = 0; i < kNumAxes; ++i)
    {
        float depth;

        if (manual[(size_t) i])
            depth = std::clamp (axisValues[(size_t) i], 0.0f, 100.0f) / 100.0f;
        else
            depth = std::clamp (amount, 0.0f, 100.0f) / 100.0f * kAxisWeights[(size_t) i];

        depths[(size_t) i] = std::clamp (depth, 0.0f, 1.0f);
    }

    return depths;
}

float wearAmountFromParam (float wearPercent) noexcept
{
    return std::clamp (wearPercent / 100.0f, 0.0f, 1.0f);
}

float wearSpanFromParam (float spanBars) noexcept
{
    return std::clamp (spanBars, kMinWearSpanBars, kMaxWearSpanBars);
}

WearTerms computeWear (float wearAmount, float wearSpan, float barPosition) noexcept
{
    // Before the song start the head is new.
    const float a = barPosition < 0.0f
                        ? 0.0f
                        : std::clamp (barPosition / wearSpan, 0.0f, 1.0f) * wearAmount;

    WearTerms w;
    w.pitchCents = kWearPitchCents * a;
    w.tone = kWearTone * a;
    w.decayFactor = 1.0f - kWearDecay * a;
    w.wiresDb = kWearWiresDb * a;
    w.buzzFactor = 1.0f + kWearBuzz * a;
    return w;
}

VelocityTerms computeVelocityTerms (float velocity, float curve,
                                    float velToTone, float velToWires) noexcept
{
    // Exponent 2 (curve 0) gives v^2, 1 (curve 0.5) gives v, 0.5 (curve 1) gives sqrt v.
    const float exponent = 2.0f * std::pow (0.25f, curve);

    VelocityTerms t;
    t.curved = std::max (kMinCurvedVelocity, std::pow (velocity, exponent));
    t.tone = velToTone / 100.0f * (t.curved - kVelocityNeutral) * kVelocityToneScale;
    t.levelDb = 20.0f * std::log10 (t.curved);
    t.wires = velToWires / 100.0f * (t.curved - kVelocityNeutral) * kVelocityWiresScale + 1.0f;
    return t;
}

void applyVelocityTerms (VariationGenerator& generator, const VelocityTerms& terms) noexcept
{
    generator.velocityTone = terms.tone;
    generator.velocityLevel = terms.levelDb;
    generator.velocityWires = terms.wires;
}

KeyedHit makeHitKey (int repeatMode, bool hostSync, double beatPosition, int beatsPerBar,
                     int note, std::uint32_t& hitCounter, float chunkBarPosition) noexcept
{
    KeyedHit hit;
    hit.key.note = note;

    if (! hostSync)
    {
        // Without a song position every hit is keyed by the counter alone.
        hit.key.counter = static_cast<std::int32_t> (hitCounter++);
        hit.barPosition = chunkBarPosition;
        return hit;
    }

    const double beatsInBar = (double) beatsPerBar;
    const auto barIndex = static_cast<std::int32_t> (std::floor (beatPosition / beatsInBar));
    const long rawStep = std::lround ((beatPosition - (double) (barIndex * beatsPerBar))
                                      * (double) kStepsPerQuarter);
    const long lastStep = (long) kStepsPerQuarter * beatsPerBar - 1;

    hit.key.step = static_cast<std::int32_t> (std::clamp (rawStep, 0L, lastStep));
    hit.barPosition = static_cast<float> (beatPosition / beatsInBar);

    if (repeatMode == kRepeatLocked)
    {
        // Same place in any bar, same hit.
    }
    else if (repeatMode == kRepeatEvolve)
    {
        hit.key.bar = barIndex;
    }
    else
    {
        hit.key.counter = static_cast<std::int32_t> (hitCounter++);
    }

    return hit;
}

HitKey auditionKey (std::uint32_t& hitCounter) noexcept
{
    HitKey key;
    key.note = kAuditionNote;
    key.counter = static_cast<std::int32_t> (hitCounter++);
    return key;
}

std::uint32_t seedFromParam (float globalSeed) noexcept
{
    return static_cast<std::uint32_t> (static_cast<std::int64_t> (globalSeed));
}

std::uint64_t hashHit (const HitKey& key, std::uint32_t seed) noexcept
{
    std::uint64_t h = splitMixNext ((std::uint64_t) asUnsigned (key.bar) ^ kGoldenGamma);
    h = splitMixNext (h ^ (std::uint64_t) asUnsigned (key.step));
    h = splitMixNext (h ^ (std::uint64_t) asUnsigned (key.note));
    h = splitMixNext (h ^ (std::uint64_t) asUnsigned (key.counter));
    return splitMixNext (h ^ (std::uint64_t) seed);
}

float hitDraw (std::uint64_t hitHash, int k) noexcept
{
    return unitFromMix (splitMix (hitHash + (std::uint64_t) k * kGoldenGamma));
}

HitVariation makeHitVariation (const VariationGenerator& generator, const HitKey& key,
                               std::uint32_t seed) noexcept
{
    const std::uint64_t h = hashHit (key, seed);

    // Nine signed draws b1..b9 on [-1, 1); index 0 is unused.
    std::array<float, 10> b {};
    for (int k = 1; k <= 9; ++k)
        b[(size_t) k] = 2.0f * hitDraw (h, k) - 1.0f;

    const auto& d = generator.depths;
    const auto& wear = generator.wear;

    // The sum of two draws gives the pan a triangular spread around the centre.
    const float t = (b[6] + b[7]) / 2.0f;
    const float T = generator.liveTiming ? std::fabs (b[8]) : b[8];

    HitVariation v;
    v.pitch = wear.pitchCents + d[kAxisPitch] * kPitchRangeCents * b[1];
    v.decayFactor = wear.decayFactor * (1.0f + d[kAxisDecay] * kDecayRange * b[2]);
    v.tone = wear.tone + generator.velocityTone + d[kAxisTone] * kToneRange * b[3];
    v.level = generator.velocityLevel + d[kAxisLevel] * kLevelRangeDb * b[4];
    v.attack = d[kAxisAttack] * kAttackRangeMs * b[5];
    v.pan = d[kAxisPan] * kPanRange * t;
    v.wiresGain = generator.velocityWires * (1.0f + d[kAxisWires] * kWiresRange * b[9]);
    v.timingOffset = static_cast<std::int32_t> (
        std::lround (d[kAxisTiming] * kTimingRangeMs * T * 0.001f * generator.sampleRate));
    v.wearWires = wear.wiresDb;
    v.wearBuzzFactor = wear.buzzFactor;
    v.seed = h;

    v.display = { b[1] * d[kAxisPitch], b[2] * d[kAxisDecay], b[3] * d[kAxisTone],
                  b[4] * d[kAxisLevel], b[5] * d[kAxisAttack], t * d[kAxisPan],
                  T * d[kAxisTiming], b[9] * d[kAxisWires] };
    return v;
}

VoiceParams makeVoiceParams (const LayerSnapshot& s, const HitVariation& v, int note) noexcept
{
    float cents = s.pitch * 100.0f;
    if (s.keyTrack)
        cents += (float) ((note - kCentreNote) * 100);

    VoiceParams p;

    p.bodyFrequency = s.bodyTune * std::exp2 ((cents + v.pitch) / 1200.0f);
    p.bodyDetune = s.bodyDetune;
    p.bodyShape = s.bodyShape;
    p.bodyPitchEnv = s.bodyPitchEnv;
    p.bodyPitchTime = s.bodyPitchTime;
    p.bodyAttack = std::max (0.0f, s.bodyAttack + v.attack);
    p.bodyDecay = std::max (kMinDecayMs, s.bodyDecay * v.decayFactor);
    p.bodyLevel = s.bodyLevel;

    p.wiresTone = std::clamp (s.wiresTone + v.tone, 0.0f, 1.0f);
    p.wiresAttack = std::max (0.0f, s.wiresAttack + v.attack);
    p.wiresDecay = std::max (kMinDecayMs, s.wiresDecay * v.decayFactor);
    p.wiresLevel = s.wiresLevel + v.wearWires;

    p.stickSnap = std::clamp (s.stickSnap + v.tone, 0.0f, 1.0f);
    p.stickDecay = std::max (kMinDecayMs, s.stickDecay * v.decayFactor);
    p.stickLevel = s.stickLevel;

    p.sampleStart = s.sampleStart;
    p.samplePitch = s.samplePitch;
    p.sampleCents = cents + v.pitch;
    p.sampleTone = std::clamp (s.sampleTone + v.tone, 0.0f, 1.0f);
    p.sampleAttack = std::max (0.0f, s.sampleAttack + v.attack);
    p.sampleDecay = std::max (kMinDecayMs, s.sampleDecay * v.decayFactor);
    p.sampleReverse = s.sampleReverse;
    p.sampleLevel = s.sampleLevel;

    // The wires switch looks at the knob, not at the worn level, so wear
    // cannot bring back a layer the user turned off.
    p.bodyOn = s.bodyLevel > kLayerOffDb;
    p.wiresOn = s.wiresLevel > kLayerOffDb;
    p.stickOn = s.stickLevel > kLayerOffDb;
    p.sampleOn = s.sampleLevel > kLayerOffDb;

    p.wiresGain = std::max (0.0f, v.wiresGain);
    p.hitGain = std::pow (10.0f, v.level / 20.0f);

    const float pan = std::clamp (v.pan, -1.0f, 1.0f);
    const float angle = (pan + 1.0f) * kPi / 4.0f;
    p.panLeft = std::cos (angle);
    p.panRight = std::sin (angle);
    return p;
}
} // namespace kv
