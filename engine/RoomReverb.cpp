#include "engine/RoomReverb.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>

namespace kv
{
namespace
{
// Line lengths at 44.1 kHz; the right side's lines are kStereoSpread longer.
constexpr int kCombTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int kAllPassTunings[] = { 556, 441, 341, 225 };
constexpr int kStereoSpread = 23;
constexpr int kTuningRate = 44100;

constexpr float kWetScale = 3.0f;
constexpr float kDryScale = 2.0f;
constexpr float kInputGain = 0.015f;
constexpr float kRoomScale = 0.28f;
constexpr float kRoomOffset = 0.7f;
constexpr float kDampScale = 0.4f;
constexpr float kAllPassFeedback = 0.5f;
constexpr double kGainSmoothingSeconds = 0.01;

// Every value written into a line, and each comb's damping state, is rounded
// the framework's way: adding and taking away 0.1 snaps it to the float grid
// at 0.1 (steps of 2^-27, about 7.45e-9, for small values). That rounding
// makes this network compute exactly what the framework's computes, sample
// for sample. It also means a state is either exactly 0 or at least one step
// (about -163 dBFS) away from it, so "decayed below -200 dBFS" and "holds
// exact zeros" are the same condition. Once excited, the framework's network
// never gets there: a comb whose samples are all within one step keeps
// recirculating them unchanged (the damping and the feedback both round one
// step back to itself), a limit cycle whose output reaches 2e-5 in a large
// room. Cutting that residue away would move the output away from the
// framework's by as much, so this room does not: it sleeps only while every
// line is exactly 0.
constexpr float kRoundingOffset = 0.1f;

using Lanes = xsimd::batch<float>;

inline float settle (float x) noexcept
{
    x += kRoundingOffset;
    x -= kRoundingOffset;
    return x;
}

inline Lanes settle (Lanes x) noexcept
{
    return (x + Lanes (kRoundingOffset)) - Lanes (kRoundingOffset);
}
} // namespace

RoomReverb::RoomReverb()
{
    setParameters (Parameters {});
}

void RoomReverb::prepare (double sampleRate)
{
    const int rate = (int) sampleRate;
    std::array<int, kCombs> combSizes {};
    std::array<std::array<int, kAllPassesPerSide>, 2> allPassSizes {};
    size_t total = 0;
    for (int side = 0; side < 2; ++side)
    {
        for (int i = 0; i < kCombsPerSide; ++i)
        {
            const int size = std::max (1, rate * (kCombTunings[i] + side * kStereoSpread) / kTuningRate);
            combSizes[(size_t) (side * kCombsPerSide + i)] = size;
            total += (size_t) size;
        }
        for (int i = 0; i < kAllPassesPerSide; ++i)
        {
            const int size = std::max (1, rate * (kAllPassTunings[i] + side * kStereoSpread) / kTuningRate);
            allPassSizes[(size_t) side][(size_t) i] = size;
            total += (size_t) size;
        }
    }

    storage.assign (total, 0.0f);
    float* next = storage.data();
    longestLine = 1;
    for (int c = 0; c < kCombs; ++c)
    {
        combs[(size_t) c] = Line { next, combSizes[(size_t) c], 0 };
        next += combSizes[(size_t) c];
        longestLine = std::max (longestLine, combSizes[(size_t) c]);
    }
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kAllPassesPerSide; ++i)
        {
            const int size = allPassSizes[(size_t) side][(size_t) i];
            allPasses[(size_t) side][(size_t) i] = Line { next, size, 0 };
            next += size;
            longestLine = std::max (longestLine, size);
        }

    for (auto* gain : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        gain->reset (sampleRate, kGainSmoothingSeconds);

    reset();
}

void RoomReverb::reset() noexcept
{
    std::fill (storage.begin(), storage.end(), 0.0f);
    combLast.fill (0.0f);
    for (auto& c : combs)
        c.index = 0;
    for (auto& side : allPasses)
        for (auto& a : side)
            a.index = 0;
    quietRun = longestLine;
    asleep = true;
}

void RoomReverb::setParameters (const Parameters& p) noexcept
{
    parameters = p;
    const float wet = p.wetLevel * kWetScale;
    dryGain.setTargetValue (p.dryLevel * kDryScale);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + p.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - p.width));
    inputGain = kInputGain;
    damping.setTargetValue (p.damping * kDampScale);
    feedback.setTargetValue (p.roomSize * kRoomScale + kRoomOffset);
}

void RoomReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (sleepsThroughSilence())
    {
        bool silentInput = true;
        for (int i = 0; i < numSamples && silentInput; ++i)
            silentInput = left[i] == 0.0f && right[i] == 0.0f;

        // Every line holds zeros and so do the inputs: the network would
        // write zeros and put out zeros (+0, whatever the sign of the input's
        // zeros). The read positions need not move: every slot holds 0.
        if (silentInput)
        {
            std::fill (left, left + numSamples, 0.0f);
            std::fill (right, right + numSamples, 0.0f);
            return;
        }
    }

    processAwake (left, right, numSamples);
}

void RoomReverb::processAwake (float* left, float* right, int numSamples) noexcept
{
    constexpr int lanes = (int) Lanes::size;
    static_assert (kCombs % lanes == 0, "the combs fill whole batches");

    for (int i = 0; i < numSamples; ++i)
    {
        const float input = (left[i] + right[i]) * inputGain;
        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();

        alignas (16) std::array<float, kCombs> out {};
        alignas (16) std::array<float, kCombs> written {};
        for (int c = 0; c < kCombs; ++c)
            out[(size_t) c] = combs[(size_t) c].data[combs[(size_t) c].index];

        const Lanes keep (1.0f - damp), dampLanes (damp), feedbackLanes (feedbackLevel), inputLanes (input);
        for (int c = 0; c < kCombs; c += lanes)
        {
            const auto o = Lanes::load_aligned (out.data() + c);
            auto last = Lanes::load_aligned (combLast.data() + c);
            last = settle (o * keep + last * dampLanes);
            last.store_aligned (combLast.data() + c);
            settle (inputLanes + last * feedbackLanes).store_aligned (written.data() + c);
        }

        bool allZero = true;
        for (int c = 0; c < kCombs; ++c)
        {
            auto& line = combs[(size_t) c];
            const float w = written[(size_t) c];
            line.data[line.index] = w;
            allZero = allZero && w == 0.0f;
            if (++line.index == line.size)
                line.index = 0;
        }

        // Summed in the same order as the framework, for the same rounding.
        float sum[2] = { 0.0f, 0.0f };
        for (int side = 0; side < 2; ++side)
        {
            for (int c = 0; c < kCombsPerSide; ++c)
                sum[side] += out[(size_t) (side * kCombsPerSide + c)];

            for (auto& line : allPasses[(size_t) side])
            {
                const float buffered = line.data[line.index];
                const float w = settle (sum[side] + buffered * kAllPassFeedback);
                line.data[line.index] = w;
                allZero = allZero && w == 0.0f;
                if (++line.index == line.size)
                    line.index = 0;
                sum[side] = buffered - sum[side];
            }
        }

        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();
        const float wet2 = wetGain2.getNextValue();
        left[i] = sum[0] * wet1 + sum[1] * wet2 + left[i] * dry;
        right[i] = sum[1] * wet1 + sum[0] * wet2 + right[i] * dry;

        // Asleep means every line holds exact zeros; a value written that
        // is not 0 wakes it. The decision falls on a sample, not on a chunk
        // boundary, so it does not depend on how the host cuts its blocks.
        if (!allZero)
            asleep = false;
        quietRun = allZero ? quietRun + 1 : 0;
        if (!asleep && quietRun >= longestLine && dampersQuiet())
            clearLines();
    }
}

bool RoomReverb::dampersQuiet() const noexcept
{
    for (const auto l : combLast)
        if (l != 0.0f)
            return false;
    return true;
}

void RoomReverb::clearLines() noexcept
{
    std::fill (storage.begin(), storage.end(), 0.0f);
    combLast.fill (0.0f);
    asleep = true;
}
} // namespace kv
