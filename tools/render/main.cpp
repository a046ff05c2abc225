/*
 * Entry point: passes every argument after the program name, read as UTF-8, to runRenderTool with
 * the standard streams, and returns its result as the exit code.
 */
#include <juce_events/juce_events.h>

#include <cstdio>
#include <iostream>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "tools/render/RenderTool.h"

static bool standardErrorIsTerminal()
{
#if defined(_WIN32)
    return _isatty (_fileno (stderr)) != 0;
#else
    return isatty (STDERR_FILENO) != 0;
#endif
}

int main (int argc, char** argv)
{
    // The processor's parameter state runs on a message manager, as in a host.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    kv::render::Console console { std::cout, std::cerr, standardErrorIsTerminal() };
    return kv::render::runRenderTool (args, console);
}
