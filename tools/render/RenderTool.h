#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// kestrivane-render: plays a MIDI file (or a built-in groove) through the
// instrument, as a DAW would, and writes the result to a WAV file.
namespace kv::render
{
struct Console
{
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false; // shows a progress bar for long renders
};

// The whole tool: returns the process exit code.
int runRenderTool (const juce::StringArray& args, Console& console);
} // namespace kv::render
