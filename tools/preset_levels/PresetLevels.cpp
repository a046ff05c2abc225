// Prints every factory preset's hit level, peak and loudness with the
// out_level that puts it on the common target, so the table can be
// re-levelled whenever the engine's sound changes:
//
//   kv_preset_levels          the table, one preset per line
//   kv_preset_levels --json   {"index": suggested out_level, ...}
//
// Output level is applied after everything else in the chain, so a change of
// out_level moves the measured levels by exactly that many decibels.
#include "tools/preset_levels/PresetLoudness.h"

#include "presets/FactoryPresets.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
float rowValue (const kv::FactoryPreset& row, const char* id, float fallback)
{
    for (int i = 0; i < row.numValues; ++i)
        if (std::strcmp (row.values[i].id, id) == 0)
            return row.values[i].value;
    return fallback;
}

double toDb (float gain)
{
    return gain > 0.0f ? 20.0 * std::log10 (gain) : -200.0;
}
} // namespace

int main (int argc, char** argv)
{
    const bool json = argc > 1 && std::strcmp (argv[1], "--json") == 0;
    juce::ScopedJuceInitialiser_GUI juce; // the processor's parameter state runs a timer

    if (json)
        std::printf ("{");
    else
        std::printf ("target hit level %.2f dBFS; %d hits every %.2f s at velocity %d\n\n"
                     "%-3s %-28s %9s %8s %8s %9s %10s\n",
                     kvtools::kTargetHitLevel, kvtools::kPatternHits, kvtools::kPatternSpacingSeconds,
                     kvtools::kPatternVelocity, "#", "preset", "hit dBFS", "peak dB", "LUFS", "out_level", "suggested");

    for (int i = 0; i < kv::kNumFactoryPresets; ++i)
    {
        const auto& row = kv::factoryPresets()[(size_t) i];
        const auto m = kvtools::measureFactoryPreset (i);
        const float outLevel = rowValue (row, "out_level", 0.0f);
        const double suggested = outLevel + (kvtools::kTargetHitLevel - m.hitLevel);

        if (json)
            std::printf ("%s\"%d\": %.2f", i == 0 ? "" : ", ", i, suggested);
        else
            std::printf ("%-3d %-28s %9.2f %8.2f %8.2f %9.2f %10.2f%s\n", i, row.name, m.hitLevel, toDb (m.peak),
                         m.loudness, outLevel, suggested, m.finite ? "" : "  NOT FINITE");
    }

    if (json)
        std::printf ("}\n");
    return 0;
}
