#pragma once

#include <array>
#include <cstdint>

namespace kv
{
// Sympathetic snare-wire buzz. A follower listens to the dry bus (body, stick
// and sample); whenever it rises above the threshold the resonator sprays
// random clicks through a resonant band-pass. Click density and band centre
// both rise with the wire tension, and the spray dies away with the buzz
// decay once the input falls. The output is mono, added to both sides of the
// buzz bus.
//
// Every hit that starts in a chunk reseeds the click stream at its own sample
// and sets the buzz strength, so the buzz of a hit is reproducible whatever
// the block size.
struct BuzzResonator
{
    static constexpr int kMaxHitsPerChunk = 16;

    // Reset for a new sample rate. Also clears follower, envelope, filter and
    // pending hits. The noise state is left alone: every hit reseeds it.
    void prepare (double sampleRate) noexcept;

    // Once per chunk, before process(). amountPercent 0..100, thresholdDb in
    // dB, tension 0..1, decayMs = time for the buzz to fall by 60 dB. While a
    // solo switch is on the output is muted but the follower keeps running.
    void setup (float amountPercent, float thresholdDb, float tension, float decayMs, bool soloActive) noexcept;

    // A hit starting at sample `offset` of the current chunk. Only the first
    // kMaxHitsPerChunk hits of a chunk are kept.
    void addHit (int offset, std::uint64_t seed, float strength) noexcept;

    // Listens to the dry bus and adds the buzz into buzzL/buzzR over
    // [0, length), then forgets this chunk's hits.
    // drySilent promises that the dry bus holds only zeros over [0, length),
    // which spares looking. Returns false when nothing was added.
    bool process (const float* dryL, const float* dryR, float* buzzL, float* buzzR, int length,
                  bool drySilent = false) noexcept;

    // The input follower (linear amplitude), shown by the buzz meter.
    float followerLevel() const noexcept { return follower; }

    // Read-only views of the per-chunk and running state.
    float envelopeLevel() const noexcept { return envelope; }
    float grainProbability() const noexcept { return grainProb; }
    float hitGainLevel() const noexcept { return hitGain; }

private:
    struct PendingHit
    {
        int offset = 0;
        std::uint64_t seed = 0;
        float strength = 0.0f;
        bool applied = false;
    };

    void applyHit (PendingHit& hit) noexcept;

    double sampleRate = 48000.0;

    // The last setup() arguments: the same ones again give the same values,
    // so the transcendental functions are not evaluated again.
    struct SetupArgs
    {
        float amountPercent, thresholdDb, tension, decayMs;
        bool soloActive;
    };
    SetupArgs lastSetup {};
    bool setupValid = false;

    float followerAttack = 0.0f;
    float followerRelease = 0.0f;
    float decayFactor = 0.0f;
    float grainProb = 0.000001f;
    float grainNormaliser = 1000.0f;
    float amount = 0.0f;
    float thresholdDb = 0.0f;
    float quietBelow = 0.0f; // follower level safely under the threshold
    float fullAbove = 0.0f;  // follower level safely over the full drive

    float follower = 0.0f;
    float envelope = 0.0f;
    float hitGain = 1.0f;

    std::array<PendingHit, kMaxHitsPerChunk> hits {};
    int numHits = 0;
    int numUnapplied = 0;

    // Trapezoidal state-variable band-pass, damping 1 (Q = 1).
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float ic1 = 0.0f, ic2 = 0.0f;

    std::uint64_t noiseState = 0;
};
} // namespace kv
