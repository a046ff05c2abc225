#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// What the user types, read strictly: numbers and file paths.
namespace kv::render
{
// The whole text must be one finite decimal number.
bool parseNumber (const juce::String& text, double& value);
bool parseWholeNumber (const juce::String& text, double& value);

// "0.5", "100", "-7.25": no trailing zeros.
juce::String formatNumber (double v);

// "1,000,001": whole numbers with their digits grouped in threes.
juce::String formatCount (std::int64_t n);

// "1.4 GB", "350 MB": a file size, in powers of 1000.
juce::String formatBytes (std::uint64_t bytes);

// A path as typed, relative to the working directory.
juce::File fileFromArgument (const juce::String& path);
} // namespace kv::render
