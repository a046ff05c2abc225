#include <gtest/gtest.h>

#include "ReferenceRenders.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace kvtest::reference
{
// Failure messages name the case instead of dumping its bytes.
void PrintTo (const RenderCase& c, std::ostream* os)
{
    *os << c.name;
}
} // namespace kvtest::reference

namespace
{
using namespace kvtest::reference;

// Both builds run the same float operations in the same order (same compiler,
// baseline x86-64 without fused multiply-add, no fast-math); only the math
// libraries' last-bit rounding may differ. Anything larger is a portability
// fault, not noise.
constexpr float kTolerance = 1.0e-5f; // of full scale

// Anything quieter would make a comparison prove little.
constexpr float kAudiblePeak = 0.05f;

juce::File linuxBundle()
{
    return juce::File (KV_VST3_BUNDLE);
}

struct Difference
{
    float largest = 0.0f;
    int channel = 0;
    int frame = 0;
};

Difference compare (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    Difference d;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const float diff = std::abs (a.getSample (ch, i) - b.getSample (ch, i));
            if (!(diff <= d.largest)) // a NaN on either side counts as the worst
            {
                d = { std::isnan (diff) ? INFINITY : diff, ch, i };
                if (std::isnan (diff))
                    return d;
            }
        }
    return d;
}

struct ReferenceRenders : ::testing::TestWithParam<RenderCase>
{
    juce::AudioBuffer<float> renderHere()
    {
        juce::String error;
        auto audio = render (linuxBundle(), GetParam(), error);
        EXPECT_GT (audio.getNumSamples(), 0) << error;
        return audio;
    }
};

// Two fresh instances given the same state and MIDI give the same bits: the
// variation is seeded, nothing depends on the clock or on addresses. Without
// this a comparison between platforms could not be exact.
TEST_P (ReferenceRenders, RepeatBitForBitOnOnePlatform)
{
    const auto first = renderHere();
    const auto second = renderHere();
    ASSERT_EQ (first.getNumSamples(), second.getNumSamples());
    ASSERT_GT (first.getNumSamples(), 0);

    EXPECT_GT (first.getMagnitude (0, first.getNumSamples()), kAudiblePeak);
    const auto d = compare (first, second);
    EXPECT_EQ (d.largest, 0.0f) << "channel " << d.channel << ", frame " << d.frame;
}

// The Windows build, run under Wine, rendered the same cases into the folder
// named by KV_WINDOWS_RENDERS (tools/test.sh sets it).
TEST_P (ReferenceRenders, WindowsBuildSoundsTheSame)
{
    const char* folder = std::getenv ("KV_WINDOWS_RENDERS");
    if (folder == nullptr)
        GTEST_SKIP() << "KV_WINDOWS_RENDERS is not set";

    const auto& c = GetParam();
    const auto file = juce::File (folder).getChildFile (juce::String (c.name) + ".wav");
    juce::AudioBuffer<float> windows;
    double windowsRate = 0.0;
    ASSERT_TRUE (readRender (file, windows, windowsRate)) << file.getFullPathName();

    const auto onLinux = renderHere();
    ASSERT_EQ (windowsRate, c.sampleRate);
    ASSERT_EQ (windows.getNumChannels(), onLinux.getNumChannels());
    ASSERT_EQ (windows.getNumSamples(), onLinux.getNumSamples());
    EXPECT_GT (windows.getMagnitude (0, windows.getNumSamples()), kAudiblePeak);

    const auto d = compare (onLinux, windows);
    std::cout << c.name << ": largest difference " << d.largest << "\n";
    EXPECT_LE (d.largest, kTolerance) << "largest difference " << d.largest << " in channel " << d.channel
                                      << " at frame " << d.frame << " (" << d.frame / c.sampleRate << " s): Linux "
                                      << onLinux.getSample (d.channel, d.frame) << ", Windows "
                                      << windows.getSample (d.channel, d.frame);

    if (d.largest > kTolerance)
    {
        // Keep the Linux side next to the Windows one for listening and diffing.
        const auto linuxFile = file.getSiblingFile (juce::String (c.name) + ".linux.wav");
        if (writeRender (linuxFile, onLinux, c.sampleRate))
            std::cerr << "Linux render written to " << linuxFile.getFullPathName() << "\n";
    }
}

// Same name, vendor, version, category, class identifiers, buses and
// parameters: a project saved with one build opens with the other.
TEST (WindowsBuild, PresentsTheSameIdentityToHosts)
{
    const char* folder = std::getenv ("KV_WINDOWS_RENDERS");
    if (folder == nullptr)
        GTEST_SKIP() << "KV_WINDOWS_RENDERS is not set";

    juce::StringArray windows;
    windows.addLines (juce::File (folder).getChildFile ("identity.txt").loadFileAsString());
    windows.removeEmptyStrings();

    juce::String error;
    const auto onLinux = describeIdentity (linuxBundle(), error);
    ASSERT_FALSE (onLinux.isEmpty()) << error;
    ASSERT_EQ (windows.size(), onLinux.size());
    for (int i = 0; i < onLinux.size(); ++i)
        EXPECT_EQ (windows[i], onLinux[i]);
}

INSTANTIATE_TEST_SUITE_P (Cases, ReferenceRenders, ::testing::ValuesIn (renderCases()), [] (const auto& testInfo) {
    return juce::String (testInfo.param.name).replaceCharacter ('-', '_').toStdString();
});
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
