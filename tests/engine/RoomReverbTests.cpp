#include "engine/RoomReverb.h"
#include "engine/SplitMix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using kv::RoomReverb;

struct Stereo
{
    std::vector<float> left, right;
};

// Noise bursts separated by silence long enough for the room to die away
// completely (and, for ours, to fall asleep) between them.
Stereo bursts (double rate, int count, int burstFrames, int gapFrames, std::uint64_t seed)
{
    Stereo s;
    for (int b = 0; b < count; ++b)
    {
        for (int i = 0; i < burstFrames; ++i)
            for (auto* side : { &s.left, &s.right })
            {
                seed += kv::kGoldenGamma;
                side->push_back (0.9f * (2.0f * kv::unitFromMix (kv::splitMix (seed)) - 1.0f));
            }
        s.left.resize (s.left.size() + (size_t) gapFrames, 0.0f);
        s.right.resize (s.right.size() + (size_t) gapFrames, 0.0f);
    }
    (void) rate;
    return s;
}

struct Case
{
    double rate;
    int block;
    RoomReverb::Parameters params;
    RoomReverb::Parameters later; // applied half-way through
    float tolerance;
};

juce::Reverb::Parameters toFramework (const RoomReverb::Parameters& p)
{
    juce::Reverb::Parameters f;
    f.roomSize = p.roomSize;
    f.damping = p.damping;
    f.wetLevel = p.wetLevel;
    f.dryLevel = p.dryLevel;
    f.width = p.width;
    f.freezeMode = 0.0f;
    return f;
}

// Ours against the framework's reverb, block by block with the same
// parameter changes: within 1e-5 everywhere, tails, silences and
// parameter ramps included. The one exception is the largest room: there
// the framework's rounding keeps a limit cycle of about 1e-5 ringing for ever
// after the tail has died, where ours falls silent; that residue is the
// whole difference.
TEST (RoomReverb, MatchesTheFrameworkReverb)
{
    const Case cases[] = {
        { 44100.0, 64, { 0.2f, 0.4f, 1.0f, 0.0f, 1.0f }, { 0.95f, 0.4f, 1.0f, 0.0f, 1.0f }, 1.2e-5f },
        { 48000.0, 512, { 0.5f, 0.5f, 0.33f, 0.4f, 1.0f }, { 0.8f, 0.1f, 0.7f, 0.2f, 0.3f }, 1.0e-5f },
        { 96000.0, 480, { 0.95f, 0.0f, 1.0f, 0.0f, 0.0f }, { 0.3f, 1.0f, 0.5f, 0.5f, 0.6f }, 1.0e-5f },
        { 48000.0, 1, { 0.6f, 0.4f, 1.0f, 0.0f, 1.0f }, { 0.6f, 0.4f, 1.0f, 0.0f, 1.0f }, 1.0e-5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << c.block);
        // Room size 0.95 rings for about 25 s before every line reaches 0.
        const int gap = (int) (c.rate * (c.params.roomSize > 0.9f || c.later.roomSize > 0.9f ? 30.0 : 8.0));
        auto ours = bursts (c.rate, 3, 300, gap, 77);
        auto theirs = ours;
        const int total = (int) ours.left.size();

        RoomReverb room;
        room.prepare (c.rate);
        juce::Reverb framework;
        framework.setSampleRate (c.rate);
        framework.reset();

        int sleptChunks = 0;
        float maxDifference = 0.0f;
        for (int pos = 0; pos < total; pos += c.block)
        {
            const int n = std::min (c.block, total - pos);
            const auto& p = pos < total / 2 ? c.params : c.later;
            room.setParameters (p);
            framework.setParameters (toFramework (p));
            room.processStereo (ours.left.data() + pos, ours.right.data() + pos, n);
            framework.processStereo (theirs.left.data() + pos, theirs.right.data() + pos, n);
            sleptChunks += room.isAsleep() ? 1 : 0;
            for (int i = pos; i < pos + n; ++i)
                maxDifference = std::max ({ maxDifference, std::fabs (ours.left[(size_t) i] - theirs.left[(size_t) i]),
                                            std::fabs (ours.right[(size_t) i] - theirs.right[(size_t) i]) });
        }
        std::printf ("[ room     ] %6.0f Hz block %3d: max |ours - framework| %.3g\n", c.rate, c.block,
                     (double) maxDifference);
        EXPECT_LE (maxDifference, c.tolerance);
        // The long gaps must have put it to sleep.
        EXPECT_GT (sleptChunks, 0);
    }
}

// Asleep, it wakes at the first sample of new input and sounds exactly as a
// freshly reset room would.
TEST (RoomReverb, WakesOnInputLikeAFreshRoom)
{
    constexpr double rate = 48000.0;
    RoomReverb::Parameters p { 0.4f, 0.4f, 1.0f, 0.0f, 1.0f };

    RoomReverb used;
    used.prepare (rate);
    used.setParameters (p);
    auto first = bursts (rate, 1, 400, (int) rate * 10, 5);
    used.processStereo (first.left.data(), first.right.data(), (int) first.left.size());
    ASSERT_TRUE (used.isAsleep());

    RoomReverb fresh;
    fresh.prepare (rate);
    fresh.setParameters (p);
    std::vector<float> settle (4096, 0.0f), settleR (4096, 0.0f);
    fresh.processStereo (settle.data(), settleR.data(), 4096); // lets its gains reach the targets

    auto a = bursts (rate, 1, 400, 20000, 9);
    auto b = a;
    used.processStereo (a.left.data(), a.right.data(), (int) a.left.size());
    fresh.processStereo (b.left.data(), b.right.data(), (int) b.left.size());
    EXPECT_FALSE (used.isAsleep());
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}
} // namespace
