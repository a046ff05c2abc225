// Waveform column extremes: hand-worked small cases, the single-precision
// column boundaries, and the cache that keeps them between paints.

#include "support/AudioFixtures.h"

#include "core/PluginProcessor.h"
#include "editor/WaveformColumns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

namespace kv
{
// Exact comparison: the columns are copies of sample values or zero.
static bool operator== (const WaveColumn& a, const WaveColumn& b)
{
    return a.hi == b.hi && a.lo == b.lo;
}

static std::ostream& operator<< (std::ostream& out, const WaveColumn& c)
{
    return out << "{" << c.hi << ", " << c.lo << "}";
}
} // namespace kv

namespace
{
using kv::WaveColumn;

std::vector<WaveColumn> columns (const std::vector<float>& samples, int width)
{
    return kv::computeWaveformColumns (samples.data(), (int) samples.size(), width);
}

std::shared_ptr<kv::SampleData> payload (std::vector<float> firstChannel, int channels = 1)
{
    auto p = std::make_shared<kv::SampleData>();
    p->numChannels = channels;
    p->numSamples = (int) firstChannel.size();
    p->data = std::move (firstChannel);
    p->data.resize ((size_t) (channels * p->numSamples), 0.25f); // further channels are never drawn
    p->sampleRate = 48000.0;
    return p;
}
} // namespace

TEST (WaveformColumns, HandWorkedCases)
{
    struct Case
    {
        const char* name;
        std::vector<float> samples;
        int width;
        std::vector<WaveColumn> expected;
    };
    const Case cases[] = {
        // Columns take samples [0, 1), [1, 3), [3, 5); each reaches the centre line.
        { "5 samples over 3 columns",
          { 0.5f, -0.25f, 0.75f, -0.5f, -0.1f },
          3,
          { { 0.5f, 0.0f }, { 0.75f, -0.25f }, { 0.0f, -0.5f } } },
        // Columns 0 and 2 get no sample of their own and show the one they start
        // on, without the centre line; columns 1 and 3 take one sample each.
        { "2 samples over 4 columns",
          { 0.5f, -0.75f },
          4,
          { { 0.5f, 0.5f }, { 0.5f, 0.0f }, { -0.75f, -0.75f }, { 0.0f, -0.75f } } },
        { "one sample over one column", { -0.3f }, 1, { { 0.0f, -0.3f } } },
        { "samples beyond full scale are kept", { 2.0f, -3.0f }, 1, { { 2.0f, -3.0f } } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (columns (c.samples, c.width), c.expected) << c.name;
}

TEST (WaveformColumns, NothingToDraw)
{
    const std::vector<float> samples { 0.5f, -0.5f };
    EXPECT_TRUE (kv::computeWaveformColumns (nullptr, 2, 10).empty());
    EXPECT_TRUE (kv::computeWaveformColumns (samples.data(), 0, 10).empty());
    EXPECT_TRUE (kv::computeWaveformColumns (samples.data(), 2, 0).empty());
    EXPECT_TRUE (kv::computeWaveformColumns (samples.data(), 2, -5).empty());
}

TEST (WaveformColumns, BoundariesAreComputedInSinglePrecision)
{
    // For 108 samples over 12 columns, 7 / 12 * 108 is 63 exactly, but in
    // single precision it truncates to 62, so sample 62 belongs to column 7,
    // not column 6. Every platform draws the same picture only if all of them
    // compute it the same way.
    std::vector<float> samples (108, 0.0f);
    samples[62] = 0.9f;

    const auto result = columns (samples, 12);
    ASSERT_EQ (result.size(), 12u);
    EXPECT_EQ (result[6], (WaveColumn { 0.0f, 0.0f }));
    EXPECT_EQ (result[7], (WaveColumn { 0.9f, 0.0f }));
}

TEST (WaveformColumns, EverySampleIsInExactlyOneColumn)
{
    // A single spike shows in exactly one column wherever it is, for widths
    // below, at and above the sample count.
    for (int n : { 7, 64, 1000 })
        for (int width : { 3, 64, 320 })
            for (int spike = 0; spike < n; spike += std::max (1, n / 13))
            {
                if (width > n)
                    continue; // wider than the samples: columns repeat samples
                std::vector<float> samples ((size_t) n, 0.0f);
                samples[(size_t) spike] = 1.0f;
                int showing = 0;
                for (const auto& c : columns (samples, width))
                    showing += c.hi == 1.0f ? 1 : 0;
                EXPECT_EQ (showing, 1) << n << " samples, width " << width << ", spike at " << spike;
            }
}

TEST (WaveformColumnCache, ReturnsTheColumnsOfTheCurrentPayloadAndWidth)
{
    kv::WaveformColumnCache cache;
    const auto a = payload ({ 0.5f, -0.25f, 0.75f, -0.5f, -0.1f, 0.2f, 0.9f });
    const auto b = payload ({ -0.9f, 0.1f, 0.3f });

    EXPECT_EQ (cache.get (a, 3), kv::computeWaveformColumns (a->channel (0), a->numSamples, 3));
    EXPECT_EQ (cache.getComputeCount(), 1);

    // Repaints of the same payload at the same width reuse the columns.
    EXPECT_EQ (cache.get (a, 3), kv::computeWaveformColumns (a->channel (0), a->numSamples, 3));
    EXPECT_EQ (cache.get (a, 3), kv::computeWaveformColumns (a->channel (0), a->numSamples, 3));
    EXPECT_EQ (cache.getComputeCount(), 1);

    // A new width or a new payload recomputes.
    EXPECT_EQ (cache.get (a, 5), kv::computeWaveformColumns (a->channel (0), a->numSamples, 5));
    EXPECT_EQ (cache.getComputeCount(), 2);
    EXPECT_EQ (cache.get (b, 5), kv::computeWaveformColumns (b->channel (0), b->numSamples, 5));
    EXPECT_EQ (cache.getComputeCount(), 3);

    // Back to the first payload: recomputed, the cache holds one entry.
    EXPECT_EQ (cache.get (a, 5), kv::computeWaveformColumns (a->channel (0), a->numSamples, 5));
    EXPECT_EQ (cache.getComputeCount(), 4);

    // The same owner with a different view of its samples recomputes too.
    EXPECT_EQ (cache.get (std::shared_ptr<const void> (a), a->channel (0), 3, 5),
               kv::computeWaveformColumns (a->channel (0), 3, 5));
    EXPECT_EQ (cache.getComputeCount(), 5);
}

TEST (WaveformColumnCache, NoSampleMeansNoColumns)
{
    kv::WaveformColumnCache cache;
    const auto a = payload ({ 0.5f, -0.5f });
    ASSERT_FALSE (cache.get (a, 4).empty());

    EXPECT_TRUE (cache.get (std::shared_ptr<const kv::SampleData>(), 4).empty()) << "no payload";
    EXPECT_TRUE (cache.get (payload ({ 0.5f, -0.5f }, 0), 4).empty()) << "no channels";
    EXPECT_TRUE (cache.get (payload ({}), 4).empty()) << "no frames";

    EXPECT_FALSE (cache.get (a, 4).empty());
}

TEST (WaveformColumnCache, AFreedPayloadsAddressNeverMatchesItsSuccessor)
{
    // Both payloads live in the same storage, as happens when the allocator
    // hands a freed block to the next sample: same address, same sample
    // pointer, same length.
    kv::SampleData storage;
    storage.numChannels = 1;
    storage.numSamples = 4;
    storage.data = { 0.5f, 0.5f, 0.5f, 0.5f };
    const auto notFreed = [] (const kv::SampleData*) {};

    kv::WaveformColumnCache cache;
    {
        const std::shared_ptr<const kv::SampleData> first (&storage, notFreed);
        EXPECT_EQ (cache.get (first, 2), (std::vector<WaveColumn> { { 0.5f, 0.0f }, { 0.5f, 0.0f } }));
    }

    storage.data = { -0.5f, -0.5f, -0.5f, -0.5f };
    const std::shared_ptr<const kv::SampleData> second (&storage, notFreed);
    EXPECT_EQ (cache.get (second, 2), (std::vector<WaveColumn> { { 0.0f, -0.5f }, { 0.0f, -0.5f } }));
}

TEST (WaveformColumnCache, CurrentSampleOfTheSlotWithItsOwner)
{
    kvtest::TempDir tmp;
    const auto file = tmp.file ("snare.wav");
    ASSERT_TRUE (kvtest::writeAudio (file, 48000.0, 1, 4800, [] (int, int i) { return i % 2 == 0 ? 0.5f : -0.5f; }));

    KestrivaneAudioProcessor processor;
    EXPECT_EQ (kv::currentSampleShared (processor.getSampleSlot()), nullptr);

    ASSERT_TRUE (processor.loadSampleFile (file).ok);
    const auto first = kv::currentSampleShared (processor.getSampleSlot());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first.get(), processor.getSampleSlot().current());

    // A reload publishes a new payload: a new owner, so the cache recomputes.
    kv::WaveformColumnCache cache;
    cache.get (first, 320);
    ASSERT_TRUE (processor.loadSampleFile (file).ok);
    const auto second = kv::currentSampleShared (processor.getSampleSlot());
    EXPECT_EQ (second.get(), processor.getSampleSlot().current());
    EXPECT_NE (second, first);
    cache.get (second, 320);
    EXPECT_EQ (cache.getComputeCount(), 2);

    processor.clearSample();
    EXPECT_EQ (kv::currentSampleShared (processor.getSampleSlot()), nullptr);
}
