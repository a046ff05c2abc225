#include "editor/KvFluxBar.h"

#include "core/PluginProcessor.h"
#include "engine/Variation.h"

#include <algorithm>
#include <cmath>

static_assert (KvFluxBar::kNumAxes == kv::kNumAxes, "the bars show the engine's axes");

namespace
{
constexpr juce::uint32 kBackground = 0xff0d0d12;
constexpr juce::uint32 kManualFill = 0xffff7c42;
constexpr juce::uint32 kAutomaticFill = 0xff5c3a28;
constexpr juce::uint32 kBandColour = 0x1ae4e2df;
constexpr juce::uint32 kTickRgb = 0x00e4e2df;

// The bar leaves this many pixels at the top, so a full bar still shows the
// background above its top edge.
constexpr int kHeadroom = 6;

// The share of a channel's distance to white that the top edge keeps.
constexpr float kEdgeDistance = 0.71428573f;

// A deviation as a bar height on 0..1; a torn NaN read draws at the bottom
// rather than anywhere.
float magnitude (float deviation)
{
    const float m = std::abs (deviation);
    return std::isnan (m) ? 0.0f : std::min (m, 1.0f);
}

// The top edge of a fill colour: each of red, green and blue moved towards
// white, alpha opaque.
juce::uint32 topEdgeColour (juce::uint32 fill) noexcept
{
    // Computed in single precision on purpose: it gives exactly the shades
    // the design was drawn with (in double, 0x42 would come out one lower).
    const auto lighten = [] (juce::uint32 channel) {
        return (juce::uint32) (255.0f - (255.0f - (float) (channel & 0xffu)) * kEdgeDistance);
    };

    return 0xff000000u | (lighten (fill >> 16) << 16) | (lighten (fill >> 8) << 8) | lighten (fill);
}

// The alpha byte of tick n, where 0 is the newest hit.
juce::uint8 tickAlpha (int n) noexcept
{
    // The newest tick is opaque; older ones fade in equal steps.
    const float a = n == 0 ? 1.0f : 0.55f - 0.06f * (float) n;

    if (a <= 0.0f)
        return 0;
    if (a >= 1.0f)
        return 255;
    return (juce::uint8) std::nearbyint (a * 255.0f); // ties to even in the default rounding mode
}

} // namespace

juce::String KvFluxBar::parameterId (int axis, bool manual)
{
    return juce::String ("flux_") + kAxisNames[(size_t) axis] + (manual ? "_manual" : "");
}

KvFluxBar::KvFluxBar (KestrivaneAudioProcessor& p, int axisIndex)
    : processor (p), axis (juce::jlimit (0, kNumAxes - 1, axisIndex))
{
    jassert (axisIndex >= 0 && axisIndex < kNumAxes);

    // Every pixel is painted on each timer tick: saying so spares the window
    // from repainting the panel and background underneath each time.
    setOpaque (true);

    auto& state = processor.getParameterState();
    fluxAmount = state.getRawParameterValue ("flux");

    for (int i = 0; i < kNumAxes; ++i)
    {
        axisAmounts[(size_t) i] = state.getRawParameterValue (parameterId (i, false));
        manualSwitches[(size_t) i] = state.getRawParameterValue (parameterId (i, true));
    }

    amountParam = state.getParameter (parameterId (axis, false));
    manualParam = state.getParameter (parameterId (axis, true));

    setTitle ("FLUX " + juce::String (kAxisNames[(size_t) axis]).toUpperCase());
}

KvFluxBar::~KvFluxBar()
{
    endGesture();
}

void KvFluxBar::pushDeviation (float value)
{
    historyIndex = (historyIndex + 1) % kHistorySize;
    history[(size_t) historyIndex] = value;
    historyCount = std::min (historyCount + 1, kHistorySize);
    repaint();
}

void KvFluxBar::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.fillAll (juce::Colour (kBackground));

    // The same depth the engine uses for the next hit.
    const auto plain = [] (const std::atomic<float>* cell) {
        return cell != nullptr ? cell->load (std::memory_order_relaxed) : 0.0f;
    };

    std::array<float, kNumAxes> amounts {};
    std::array<bool, kNumAxes> manual {};
    for (size_t i = 0; i < amounts.size(); ++i)
    {
        amounts[i] = plain (axisAmounts[i]);
        manual[i] = plain (manualSwitches[i]) > 0.5f;
    }

    const float depth = kv::computeFluxDepths (plain (fluxAmount), amounts, manual)[(size_t) axis];

    const juce::uint32 fill = manual[(size_t) axis] ? kManualFill : kAutomaticFill;
    const float usable = height - (float) kHeadroom;
    const float fillHeight = usable * depth;

    // An empty fill puts its two-pixel edge just below the bar, out of sight.
    g.setColour (juce::Colour (fill));
    g.fillRect (juce::Rectangle<float> (0.0f, height - fillHeight, width, fillHeight));
    g.setColour (juce::Colour (topEdgeColour (fill)));
    g.fillRect (juce::Rectangle<float> (0.0f, height - fillHeight, width, 2.0f));

    if (historyCount < 1)
        return;

    // The band spans the smallest to the largest recent deviation.
    float lo = 1.0f, hi = 0.0f;
    for (int k = 0; k < historyCount; ++k)
    {
        const float m = magnitude (history[(size_t) k]);
        lo = std::min (lo, m);
        hi = std::max (hi, m);
    }

    g.setColour (juce::Colour (kBandColour));
    g.fillRect (juce::Rectangle<float> (0.0f, height - hi * usable, width, std::max (1.0f, hi * usable - lo * usable)));

    // Oldest first, so newer ticks draw over older ones.
    for (int n = historyCount - 1; n >= 0; --n)
    {
        const float v = history[(size_t) ((historyIndex - n + kHistorySize) % kHistorySize)];
        const float y = height - usable * magnitude (v);

        g.setColour (juce::Colour (((juce::uint32) tickAlpha (n) << 24) | kTickRgb));

        // The newest spans the bar, two pixels ending on its row; older ones
        // are one pixel over the middle 60 % of the width.
        if (n == 0)
            g.fillRect (juce::Rectangle<float> (0.0f, y - 1.0f, width, 2.0f));
        else
            g.fillRect (juce::Rectangle<float> (0.2f * width, y, 0.6f * width, 1.0f));
    }
}

void KvFluxBar::mouseDown (const juce::MouseEvent& e)
{
    // One host gesture per press: hosts record the whole drag as one edit.
    if (!gestureOpen)
    {
        gestureOpen = true;
        if (manualParam != nullptr)
            manualParam->beginChangeGesture();
        if (amountParam != nullptr)
            amountParam->beginChangeGesture();
    }

    setFromMouse (e.position.y);
}

void KvFluxBar::mouseDrag (const juce::MouseEvent& e)
{
    setFromMouse (e.position.y);
}

void KvFluxBar::mouseUp (const juce::MouseEvent&)
{
    endGesture();
}

// A bar hidden or taken out of its window mid-drag may never see the release.
void KvFluxBar::visibilityChanged()
{
    if (!isVisible())
        endGesture();
}

void KvFluxBar::parentHierarchyChanged()
{
    if (!isShowing())
        endGesture();
}

void KvFluxBar::setFromMouse (float y)
{
    if (manualParam != nullptr)
        manualParam->setValueNotifyingHost (manualParam->convertTo0to1 (1.0f));

    if (amountParam != nullptr)
    {
        const float height = (float) getHeight();
        const float fromTop = height > 0.0f ? std::clamp (y / height, 0.0f, 1.0f) : 0.0f;
        amountParam->setValueNotifyingHost (amountParam->convertTo0to1 ((1.0f - fromTop) * 100.0f));
    }
}

void KvFluxBar::endGesture()
{
    if (!gestureOpen)
        return;

    gestureOpen = false;
    if (manualParam != nullptr)
        manualParam->endChangeGesture();
    if (amountParam != nullptr)
        amountParam->endChangeGesture();
}
