#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace kv
{
// One parameter of a factory preset, in the parameter's own units.
struct FactoryPresetValue
{
    const char* id;
    float value;
};

// A factory preset: its name ("GENRE / NAME") and its values, sorted by id.
// Parameters a row does not name take their defaults when it loads, except
// the sample layer's, which keep their values.
struct FactoryPreset
{
    const char* name;
    const FactoryPresetValue* values;
    int numValues;
};

constexpr int kNumFactoryPresets = 100;

const std::array<FactoryPreset, kNumFactoryPresets>& factoryPresets() noexcept;

// Parameters whose id starts with this belong to the sample layer: factory
// presets neither set nor compare them, so a loaded sample keeps its settings.
constexpr const char* kSampleParameterPrefix = "sample_";

// Sets every parameter that is not the sample layer's to its default, then the
// row's values (snapped to each parameter's range and step), notifying the
// host. Ids that name no parameter are skipped. `index` must be a factory index.
void applyFactoryPreset (juce::AudioProcessorValueTreeState& state, int index);
} // namespace kv
