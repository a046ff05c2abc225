#include "engine/SampleLayer.h"

#include <algorithm>
#include <cmath>

namespace kv
{
namespace
{
// The tone control: the centre is neutral, left closes a low-pass down to
// 800 Hz, right opens a high-pass up to 1200 Hz.
constexpr float kOpenLowPassHz = 18000.0f;
constexpr float kDarkestRatio = 0.044444446f; // 800 / 18000
constexpr float kOpenHighPassHz = 20.0f;
constexpr float kThinnestRatio = 60.0f;       // 1200 / 20
constexpr float kLowPassInUseBelowHz = 17000.0f;
constexpr float kHighPassInUseAboveHz = 25.0f;

inline float catmullRom (float y0, float y1, float y2, float y3, float d) noexcept
{
    return (((1.5f * y1 - 0.5f * y0 - 1.5f * y2 + 0.5f * y3) * d
             + (y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3)) * d
            + 0.5f * (y2 - y0)) * d
         + y1;
}
} // namespace

SampleItem makeSampleItem (const VoiceParams& p, const SampleData* data) noexcept
{
    SampleItem item;
    item.data = data;
    item.startMs = p.sampleStart;
    item.pitch = p.samplePitch;
    item.cents = p.sampleCents;
    item.tone = p.sampleTone;
    item.attackMs = p.sampleAttack;
    item.decayMs = p.sampleDecay;
    item.reverse = p.sampleReverse;
    item.levelDb = p.sampleLevel;
    item.enabled = p.sampleOn;
    return item;
}

void SamplePlayer::start (const SampleItem& item, const SampleData* sample, double engineSampleRate) noexcept
{
    if (sample == nullptr || ! sample->playable())
    {
        playing = false;
        data = nullptr;
        return;
    }

    data = sample;
    playing = true;

    rate = std::pow (2.0, ((double) item.pitch * 100.0 + (double) item.cents) / 1200.0)
         * (sample->sampleRate / engineSampleRate);

    const double startFrames = item.startMs * 0.001 * engineSampleRate;
    reverse = item.reverse;
    position = reverse ? (sample->numSamples - 1) - startFrames : startFrames;
    if (position < 0.0 || position >= sample->numSamples)
        playing = false; // an offset beyond the sample gives silence

    const float sr = (float) engineSampleRate;
    const float t = std::clamp (item.tone, 0.0f, 1.0f) - 0.5f;
    const float lowPassHz = t < 0.0f ? kOpenLowPassHz * std::pow (kDarkestRatio, -2.0f * t) : kOpenLowPassHz;
    const float highPassHz = t > 0.0f ? kOpenHighPassHz * std::pow (kThinnestRatio, 2.0f * t) : kOpenHighPassHz;
    lowPassOn = lowPassHz < kLowPassInUseBelowHz;
    highPassOn = highPassHz > kHighPassInUseAboveHz;

    for (auto& f : highPass)
    {
        f.setFrequency (highPassHz, sr);
        f.reset();
    }
    for (auto& f : lowPass)
    {
        f.setFrequency (lowPassHz, sr);
        f.reset();
    }

    envelope.start (item.attackMs, item.decayMs, sr);
    levelGain = layerGain (item.levelDb);
}

void SamplePlayer::next (float& left, float& right) noexcept
{
    left = right = 0.0f;
    if (! playing)
        return;

    const int frames = data->numSamples;
    if (position < 0.0 || position >= frames)
    {
        playing = false;
        return;
    }

    const double base = std::floor (position);
    const int i = (int) base;
    const float d = (float) (position - base);
    const int last = frames - 1;
    const int i0 = std::clamp (i - 1, 0, last);
    const int i1 = std::clamp (i, 0, last);
    const int i2 = std::clamp (i + 1, 0, last);
    const int i3 = std::clamp (i + 2, 0, last);

    // Mono plays on both sides; channels beyond the second are not used.
    const float* l = data->channel (0);
    const float* r = data->channel (data->numChannels >= 2 ? 1 : 0);
    float sl = catmullRom (l[i0], l[i1], l[i2], l[i3], d);
    float sr = catmullRom (r[i0], r[i1], r[i2], r[i3], d);

    position = reverse ? position - rate : position + rate;

    if (highPassOn)
    {
        sl = highPass[1].highPass (highPass[0].highPass (sl));
        sr = highPass[3].highPass (highPass[2].highPass (sr));
    }
    if (lowPassOn)
    {
        sl = lowPass[1].lowPass (lowPass[0].lowPass (sl));
        sr = lowPass[3].lowPass (lowPass[2].lowPass (sr));
    }

    const float e = envelope.step();
    left = e * sl * levelGain;
    right = e * sr * levelGain;

    if (! envelope.attacking && envelope.value <= 0.0f)
        playing = false;
}
} // namespace kv
