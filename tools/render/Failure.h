#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// How kestrivane-render reports a problem: a message for the user and the
// exit code that says what kind of problem it was.
namespace kv::render
{
enum ExitCode : int
{
    kExitOk = 0,
    kExitFailed = 1,      // the render itself went wrong
    kExitUsage = 2,       // the command line is wrong: options, values, names
    kExitBadInput = 3,    // a MIDI, state, sample or preset file cannot be used
    kExitCannotWrite = 4, // the output file cannot be written
    kExitNotFinite = 5    // the render came out as NaN or infinity; nothing is written
};

struct Failure
{
    int exitCode;
    juce::String message;
};

using MaybeFailure = std::optional<Failure>;

inline Failure usageError (const juce::String& message)
{
    return { kExitUsage, message };
}
inline Failure inputError (const juce::String& message)
{
    return { kExitBadInput, message };
}
inline Failure outputError (const juce::String& message)
{
    return { kExitCannotWrite, message };
}

inline juce::String quoted (const juce::String& s)
{
    return "\"" + s + "\"";
}
} // namespace kv::render
