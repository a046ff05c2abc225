#pragma once

// One run of the room's network, written once here and compiled for each
// vector set the room can use (RoomReverb.cpp for the baseline,
// RoomReverbAvx2.cpp for AVX2). Include only from those two files.

#include "engine/RoomReverb.h"
#include "engine/Transpose.h"
#include "engine/VectorArch.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <array>

namespace kv
{
namespace
{
constexpr float kAllPassFeedback = 0.5f;

// Every value written into a line, and each comb's damping state, is rounded
// the framework's way: adding and taking away 0.1 snaps it to the float grid
// at 0.1 (steps of 2^-27, about 7.45e-9, for small values). That rounding
// makes this network compute exactly what the framework's computes, sample
// for sample. It also keeps an excited network from ever decaying to zeros:
// a comb whose samples are all within a few steps of 0 recirculates them
// unchanged (a value k steps from 0 times the feedback rounds back to k
// while k x (1 - feedback) < 1/2 step: up to 14 steps at a feedback of 0.966,
// 25 at 0.98), a limit cycle that the all-passes spread to a few hundred
// steps and the output to about 1e-5. The room therefore drops that residue
// once its input is silent and everything it holds is that small (see
// RoomReverb::kRestLevel), and sleeps.
constexpr float kRoundingOffset = 0.1f;

inline float settle (float x) noexcept
{
    x += kRoundingOffset;
    x -= kRoundingOffset;
    return x;
}

template <class Arch>
inline xsimd::batch<float, Arch> settle (xsimd::batch<float, Arch> x) noexcept
{
    using Lanes = xsimd::batch<float, Arch>;
    return (x + Lanes (kRoundingOffset)) - Lanes (kRoundingOffset);
}

// n samples of one all-pass, its slots at buffer, x replaced by the output.
// Widens [low, high] to take in every value written.
template <class Arch>
inline void allPass (float* buffer, float* x, int n, xsimd::batch<float, Arch>& low,
                     xsimd::batch<float, Arch>& high) noexcept
{
    using Lanes = xsimd::batch<float, Arch>;
    constexpr int lanes = (int) Lanes::size;
    int i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const auto buffered = Lanes::load_unaligned (buffer + i);
        const auto in = Lanes::load_unaligned (x + i);
        const auto w = settle (in + buffered * Lanes (kAllPassFeedback));
        w.store_unaligned (buffer + i);
        (buffered - in).store_unaligned (x + i);
        low = xsimd::min (low, w);
        high = xsimd::max (high, w);
    }
    for (; i < n; ++i)
    {
        const float buffered = buffer[i];
        const float w = settle (x[i] + buffered * kAllPassFeedback);
        buffer[i] = w;
        x[i] = buffered - x[i];
        low = xsimd::min (low, Lanes (w));
        high = xsimd::max (high, Lanes (w));
    }
}
} // namespace

template <VectorSet set>
float RoomReverb::processRun (float* left, float* right, int n) noexcept
{
    using Arch = typename ArchFor<set>::type;
    using Lanes = xsimd::batch<float, Arch>;
    constexpr int lanes = (int) Lanes::size;
    static_assert (kCombs % lanes == 0, "the combs fill whole batches");
    constexpr int batches = kCombs / lanes;
    auto& s = scratch;

    // The gains sample by sample, as the framework steps them; settled, each
    // step gives its target.
    for (int i = 0; i < n; ++i)
        s.input[i] = (left[i] + right[i]) * inputGain;
    if (gainsSettled())
    {
        const auto hold = [n] (float* to, float value) { std::fill (to, to + n, value); };
        hold (s.damp, damping.getTargetValue());
        hold (s.keep, 1.0f - damping.getTargetValue());
        hold (s.feedback, feedback.getTargetValue());
        hold (s.dry, dryGain.getTargetValue());
        hold (s.wet1, wetGain1.getTargetValue());
        hold (s.wet2, wetGain2.getTargetValue());
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            s.damp[i] = damping.getNextValue();
            s.keep[i] = 1.0f - s.damp[i];
            s.feedback[i] = feedback.getNextValue();
            s.dry[i] = dryGain.getNextValue();
            s.wet1[i] = wetGain1.getNextValue();
            s.wet2[i] = wetGain2.getNextValue();
        }
    }

    // What each comb puts out over the run: a straight copy from its line,
    // then turned into rows of sixteen combs, sample by sample.
    for (int c = 0; c < kCombs; ++c)
    {
        const auto& line = combs[(size_t) c];
        const int head = std::min (n, line.size - line.index);
        std::copy (line.data + line.index, line.data + line.index + head, s.combReads[c]);
        std::copy (line.data, line.data + (n - head), s.combReads[c] + head);
    }
    const int rows = (n + lanes - 1) / lanes * lanes;
    transpose<Arch> (&s.combReads[0][0], kRun, &s.combOut[0][0], kCombs, kCombs, rows);

    // The combs' damping and feedback, sixteen side by side: the one
    // recursion within a run.
    std::array<Lanes, (std::size_t) batches> last;
    for (int b = 0; b < batches; ++b)
        last[(size_t) b] = Lanes::load_aligned (combLast.data() + b * lanes);
    // The lowest and highest values written, lane by lane, to the combs and
    // to the all-passes: a min and a max per vector, as cheap as testing each
    // value for 0.
    auto low = Lanes (0.0f), high = Lanes (0.0f);
    auto apLow = Lanes (0.0f), apHigh = Lanes (0.0f);
    for (int i = 0; i < n; ++i)
    {
        const Lanes keep (s.keep[i]), damp (s.damp[i]), feedbackLevel (s.feedback[i]), input (s.input[i]);
        for (int b = 0; b < batches; ++b)
        {
            const auto o = Lanes::load_aligned (&s.combOut[i][b * lanes]);
            auto& l = last[(size_t) b];
            l = settle (o * keep + l * damp);
            const auto w = settle (input + l * feedbackLevel);
            w.store_aligned (&s.combIn[i][b * lanes]);
            low = xsimd::min (low, w);
            high = xsimd::max (high, w);
        }
    }
    for (int b = 0; b < batches; ++b)
        last[(size_t) b].store_aligned (combLast.data() + b * lanes);

    // Back into comb-by-comb order and into the lines.
    transpose<Arch> (&s.combIn[0][0], kCombs, &s.combWrites[0][0], kRun, rows, kCombs);
    for (int c = 0; c < kCombs; ++c)
    {
        auto& line = combs[(size_t) c];
        const int head = std::min (n, line.size - line.index);
        std::copy (s.combWrites[c], s.combWrites[c] + head, line.data + line.index);
        std::copy (s.combWrites[c] + head, s.combWrites[c] + n, line.data);
        advance (line, n);
    }

    // Each side's comb outputs summed in the framework's order, for the
    // same rounding (a vector of samples at a time), then through its all-passes in
    // series.
    for (int side = 0; side < 2; ++side)
    {
        float* sum = s.sum[side];
        const int first = side * kCombsPerSide;
        for (int i = 0; i < rows; i += lanes)
        {
            auto x = Lanes (0.0f);
            for (int c = first; c < first + kCombsPerSide; ++c)
                x = x + Lanes::load_aligned (&s.combReads[c][i]);
            x.store_aligned (sum + i);
        }

        // Each slot is read, then written, once in a run: the samples of a
        // run are independent and go through a vector at a time.
        for (auto& line : allPasses[(size_t) side])
        {
            const int head = std::min (n, line.size - line.index);
            allPass<Arch> (line.data + line.index, sum, head, apLow, apHigh);
            allPass<Arch> (line.data, sum + head, n - head, apLow, apHigh);
            advance (line, n);
        }
    }

    for (int i = 0; i < n; ++i)
    {
        const float outL = s.sum[0][i], outR = s.sum[1][i];
        left[i] = outL * s.wet1[i] + outR * s.wet2[i] + left[i] * s.dry[i];
        right[i] = outR * s.wet1[i] + outL * s.wet2[i] + right[i] * s.dry[i];
    }
    alignas (32) float lows[(std::size_t) lanes], highs[(std::size_t) lanes];
    const Lanes toCombScale (1.0f / kAllPassRestScale);
    low = xsimd::min (low, apLow * toCombScale);
    high = xsimd::max (high, apHigh * toCombScale);
    low.store_aligned (lows);
    high.store_aligned (highs);
    float peak = 0.0f;
    for (int l = 0; l < lanes; ++l)
    {
        peak = -lows[l] > peak ? -lows[l] : peak;
        peak = highs[l] > peak ? highs[l] : peak;
    }
    return peak;
}

} // namespace kv
