#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <ostream>

#include "tools/render/Failure.h"

class KestrivaneAudioProcessor;
class KvPresetSource;

// What the render plays with, loaded into the processor as a host and a user
// would: a saved state, a preset, parameter settings and a sample.
namespace kv::render
{
// Sets one parameter from "id=value". The value is in the parameter's own
// units and must lie in its range; choices also take their names and
// switches on/off. Notifies the host like a knob move.
MaybeFailure applySetting (juce::AudioProcessorValueTreeState& state, const juce::String& assignment);

// Restores a saved state blob, as a host restoring a project. Sets `warning`
// when the state refers to a sample file that is no longer there.
MaybeFailure applyStateFile (KestrivaneAudioProcessor& processor, const juce::File& file, juce::String& warning);

// Loads a sample as a dropped file; `note` describes what was loaded.
MaybeFailure loadSample (KestrivaneAudioProcessor& processor, const juce::File& file, juce::String& note);

// Loads a factory or user preset by name, by index or from a preset file;
// `loadedName` names what was loaded.
MaybeFailure applyPreset (KvPresetSource& presets, const juce::String& wanted, juce::String& loadedName);

// Every preset with its index, one a line.
void listPresets (KvPresetSource& presets, std::ostream& out);
} // namespace kv::render
