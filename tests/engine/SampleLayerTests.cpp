#include <gtest/gtest.h>

#include "engine/SampleLayer.h"

#include <cmath>

namespace
{
constexpr double kRate = 48000.0;

kv::SampleData makeData (int channels, int frames, double rate = kRate)
{
    kv::SampleData d;
    d.numChannels = channels;
    d.numSamples = frames;
    d.sampleRate = rate;
    d.data.resize ((size_t) channels * (size_t) frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            d.data[(size_t) c * (size_t) frames + (size_t) i] = std::sin (0.01f * (float) i + (float) c) * 0.5f;
    return d;
}

kv::SampleItem neutralItem()
{
    kv::SampleItem item;
    item.enabled = true;
    return item; // start 0, no pitch, tone 0.5, attack 0, decay 3000 ms, level 0 dB
}

// Calls to next() until the player reports it stopped: the sounding frames
// plus the one call that finds the read position past the end.
int framesUntilStop (kv::SamplePlayer& p, int limit)
{
    float l, r;
    for (int n = 0; n < limit; ++n)
    {
        if (!p.playing)
            return n;
        p.next (l, r);
    }
    return limit;
}

TEST (SamplePlayer, NeutralToneIsTheDataTimesEnvelopeAndMonoPlaysBothSides)
{
    auto data = makeData (1, 1000);
    kv::SamplePlayer p;
    p.start (neutralItem(), &data, kRate);
    EXPECT_FALSE (p.highPassOn);
    EXPECT_FALSE (p.lowPassOn);

    kv::AdEnvelope env;
    env.start (0.0f, 3000.0f, (float) kRate);
    for (int i = 0; i < 1000; ++i)
    {
        float l, r;
        p.next (l, r);
        const float expected = env.step() * data.data[(size_t) i];
        ASSERT_FLOAT_EQ (l, expected) << i;
        ASSERT_EQ (l, r) << i;
    }
    EXPECT_EQ (framesUntilStop (p, 10), 1); // the frame after the last stops it
}

TEST (SamplePlayer, OctaveUpEndsAOneSecondSampleInHalfASecond)
{
    auto data = makeData (2, 48000);
    auto item = neutralItem();
    item.pitch = 12.0f;
    kv::SamplePlayer p;
    p.start (item, &data, kRate);
    EXPECT_DOUBLE_EQ (p.rate, 2.0);
    EXPECT_EQ (framesUntilStop (p, 100000), 24000 + 1); // 0.5 s of sound
}

TEST (SamplePlayer, ReverseStartsAtTheEndOrAnOffsetFromIt)
{
    auto data = makeData (2, 48000);
    auto item = neutralItem();
    item.reverse = true;

    kv::SamplePlayer p;
    p.start (item, &data, kRate);
    float l, r;
    p.next (l, r);
    EXPECT_FLOAT_EQ (l, data.channel (0)[47999]);
    EXPECT_FLOAT_EQ (r, data.channel (1)[47999]);

    item.startMs = 100.0f;
    p.start (item, &data, kRate);
    EXPECT_DOUBLE_EQ (p.position, 47999.0 - 4800.0);
    p.next (l, r);
    EXPECT_FLOAT_EQ (l, data.channel (0)[47999 - 4800]);
    EXPECT_EQ (framesUntilStop (p, 100000), (47999 - 4800) + 1); // down to frame 0, then stop
}

TEST (SamplePlayer, ToneCorners)
{
    auto data = makeData (1, 100);
    struct Case
    {
        float tone;
        bool lowPass;
        bool highPass;
        float corner;
    };
    const Case cases[] = {
        { 0.0f, true, false, 800.0f },
        { 1.0f, false, true, 1200.0f },
        { 0.5f, false, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto item = neutralItem();
        item.tone = c.tone;
        kv::SamplePlayer p;
        p.start (item, &data, kRate);
        EXPECT_EQ (p.lowPassOn, c.lowPass) << c.tone;
        EXPECT_EQ (p.highPassOn, c.highPass) << c.tone;

        if (c.corner > 0.0f)
        {
            kv::OnePoleTpt expected;
            expected.setFrequency (c.corner, (float) kRate);
            const auto& section = c.lowPass ? p.lowPass[0] : p.highPass[0];
            EXPECT_NEAR (section.G, expected.G, 1e-4f) << c.tone;
        }
    }
}

TEST (SamplePlayer, StartsSilentWithoutDataOrBeyondTheEnd)
{
    auto data = makeData (1, 480);
    kv::SamplePlayer p;
    p.start (neutralItem(), nullptr, kRate);
    EXPECT_FALSE (p.playing);

    auto item = neutralItem();
    item.startMs = 20.0f; // 960 frames, past the end
    p.start (item, &data, kRate);
    EXPECT_FALSE (p.playing);

    kv::SampleData empty;
    empty.numChannels = 2;
    p.start (neutralItem(), &empty, kRate);
    EXPECT_FALSE (p.playing);
    EXPECT_EQ (p.data, nullptr);
}

TEST (SamplePlayer, DecayReachesMinusSixtyAfterThreeSeconds)
{
    auto data = makeData (1, 200000);
    std::fill (data.data.begin(), data.data.end(), 1.0f);
    kv::SamplePlayer p;
    p.start (neutralItem(), &data, kRate);
    float l = 0, r = 0;
    p.next (l, r);
    EXPECT_FLOAT_EQ (l, 1.0f); // full level on the first sample
    for (int i = 1; i <= 144000; ++i)
        p.next (l, r);
    EXPECT_NEAR (20.0f * std::log10 (l), -60.0f, 0.1f);
}
} // namespace
