#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/RawParams.h"

namespace kv
{
// The level parameters print "-inf" at or below this value, and a layer whose
// level is there is switched off for the hit.
constexpr float kLevelOffDb = -60.0f;

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// The parameter ids in the engine's raw-cell order (see RawParam).
const char* rawParamId (RawParam p) noexcept;

// Fills the engine's table from a parameter state; each id is looked up once.
RawParams makeRawParams (juce::AudioProcessorValueTreeState& state);

// Every id, in layout (host) order.
const juce::StringArray& parameterIds();
} // namespace kv
