#pragma once

#include <juce_core/juce_core.h>

// What the user types, read strictly: numbers and file paths.
namespace kv::render
{
// The whole text must be one finite decimal number.
bool parseNumber (const juce::String& text, double& value);
bool parseWholeNumber (const juce::String& text, double& value);

// "0.5", "100", "-7.25": no trailing zeros.
juce::String formatNumber (double v);

// A path as typed, relative to the working directory.
juce::File fileFromArgument (const juce::String& path);
} // namespace kv::render
