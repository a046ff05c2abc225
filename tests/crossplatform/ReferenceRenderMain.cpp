// kv_reference_render <bundle.vst3> <folder>
// Renders every reference case through the given VST3 bundle into
// <folder>/<case>.wav and writes what a host learns about the plug-in into
// <folder>/identity.txt. The Windows build of this program runs under Wine; its
// output is compared with the Linux build's renders by cross_platform_tests.
#include "ReferenceRenders.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: kv_reference_render <bundle.vst3> <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto bundle = cwd.getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto folder = cwd.getChildFile (juce::String::fromUTF8 (argv[2]));
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::String identityError;
    const auto identity = kvtest::reference::describeIdentity (bundle, identityError);
    const auto identityFile = folder.getChildFile ("identity.txt");
    if (identity.isEmpty() || !identityFile.replaceWithText (identity.joinIntoString ("\n") + "\n"))
    {
        std::cerr << "identity: "
                  << (identityError.isNotEmpty() ? identityError : "cannot write " + identityFile.getFullPathName())
                  << "\n";
        return 1;
    }

    for (const auto& c : kvtest::reference::renderCases())
    {
        juce::String error;
        const auto audio = kvtest::reference::render (bundle, c, error);
        if (audio.getNumSamples() == 0)
        {
            std::cerr << c.name << ": " << error << "\n";
            return 1;
        }

        const auto file = folder.getChildFile (juce::String (c.name) + ".wav");
        if (!kvtest::reference::writeRender (file, audio, c.sampleRate))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << c.name << ": " << audio.getNumSamples() << " frames, peak "
                  << audio.getMagnitude (0, audio.getNumSamples()) << "\n";
    }
    return 0;
}
