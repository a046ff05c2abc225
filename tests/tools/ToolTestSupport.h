#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <vector>

#include "support/AudioFixtures.h"

namespace kvtest
{
// One event of a MIDI file a test writes, at a position in quarter notes.
struct MidiEvent
{
    enum Kind
    {
        note,
        tempo,
        meter
    };

    static MidiEvent noteOn (double ppq, int velocity = 100, int noteNumber = 38)
    {
        return { note, ppq, noteNumber, velocity };
    }
    static MidiEvent tempoChange (double ppq, double bpm) { return { tempo, ppq, 0, 0, bpm }; }
    static MidiEvent meterChange (double ppq, int numerator, int denominator)
    {
        return { meter, ppq, numerator, denominator };
    }

    Kind kind;
    double ppq;
    int a = 0, b = 0; // note and velocity, or numerator and denominator
    double bpm = 0.0;
};

constexpr int kTestTicksPerQuarter = 960;

inline juce::MidiFile makeMidiFile (const std::vector<MidiEvent>& events, double endPpq = -1.0)
{
    juce::MidiMessageSequence track;
    double last = 0.0;
    for (const auto& e : events)
    {
        const double tick = std::round (e.ppq * kTestTicksPerQuarter);
        last = std::max (last, tick);
        switch (e.kind)
        {
            case MidiEvent::note:
                track.addEvent (juce::MidiMessage::noteOn (1, e.a, (juce::uint8) e.b), tick);
                track.addEvent (juce::MidiMessage::noteOff (1, e.a), tick + 10);
                break;
            case MidiEvent::tempo:
                track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60.0e6 / e.bpm)), tick);
                break;
            case MidiEvent::meter:
                track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (e.a, e.b), tick);
                break;
        }
    }
    track.addEvent (juce::MidiMessage::endOfTrack(), endPpq >= 0.0 ? endPpq * kTestTicksPerQuarter : last + 10);
    track.sort();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (kTestTicksPerQuarter);
    file.addTrack (track);
    return file;
}

inline bool writeMidiFile (const juce::File& file, const juce::MidiFile& midi)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && midi.writeTo (out);
}

// A standard MIDI file with `count` snare note-ons, all on the first tick,
// then `releases` note-offs (note-ons of velocity 0), written byte by byte
// (running status: three bytes an event) because building it through
// juce::MidiFile would take longer than the render.
inline bool writeNoteOnFlood (const juce::File& file, int count, int releases = 0)
{
    juce::MemoryOutputStream track;
    const juce::uint8 first[] = { 0x00, 0x90, 38, 100 };  // delta 0, note-on channel 1
    const juce::uint8 next[] = { 0x00, 38, 100 };         // delta 0, running status
    const juce::uint8 release[] = { 0x00, 38, 0 };        // the same, velocity 0
    const juce::uint8 end[] = { 0x00, 0xff, 0x2f, 0x00 }; // end of track
    track.write (first, sizeof (first));
    for (int i = 1; i < count; ++i)
        track.write (next, sizeof (next));
    for (int i = 0; i < releases; ++i)
        track.write (release, sizeof (release));
    track.write (end, sizeof (end));

    juce::MemoryOutputStream smf;
    smf.write ("MThd", 4);
    smf.writeIntBigEndian (6);
    smf.writeShortBigEndian (0); // format 0: one track
    smf.writeShortBigEndian (1);
    smf.writeShortBigEndian ((short) kTestTicksPerQuarter);
    smf.write ("MTrk", 4);
    smf.writeIntBigEndian ((int) track.getDataSize());
    smf << track.getMemoryBlock();
    return file.replaceWithData (smf.getData(), smf.getDataSize());
}

struct ToolRun
{
    int exitCode = -1;
    juce::String output; // standard output and standard error together
};

// Runs the built kestrivane-render with these arguments, directly (no shell).
inline ToolRun runTool (const juce::StringArray& args)
{
    juce::StringArray command { KV_RENDER_TOOL };
    command.addArray (args);

    ToolRun run;
    juce::ChildProcess process;
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

// As runTool, for a run that must end within `timeoutMs`: a tool still
// running then is stopped, and the run reports exit code -1.
inline ToolRun runToolWithin (const juce::StringArray& args, int timeoutMs)
{
    juce::StringArray command { KV_RENDER_TOOL };
    command.addArray (args);

    ToolRun run;
    juce::ChildProcess process;
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    if (!process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        run.output = "still running after " + juce::String (timeoutMs) + " ms";
        return run;
    }
    run.output = process.readAllProcessOutput(); // one line: the pipe holds it
    run.exitCode = (int) process.getExitCode();
    return run;
}

// The stereo audio of a WAV file, with its rate.
struct WavData
{
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    int bits = 0;
};

inline WavData readWav (const juce::File& file)
{
    WavData result;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return result;
    result.rate = reader->sampleRate;
    result.bits = (int) reader->bitsPerSample;
    result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return result;
}

inline int firstNonZeroFrame (const juce::AudioBuffer<float>& audio)
{
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < audio.getNumChannels(); ++c)
            if (audio.getSample (c, i) != 0.0f)
                return i;
    return -1;
}

// Points the user's application-data folder (and so the user preset folder)
// at a scratch folder while it lives, so the tool under test never touches
// the real one. The tool inherits the environment.
struct ScratchHome
{
#if defined(_WIN32)
    static constexpr const char* kVariable = "APPDATA";
#else
    static constexpr const char* kVariable = "HOME";
#endif

    TempDir home;
    juce::String previous = juce::SystemStats::getEnvironmentVariable (kVariable, {});

    ScratchHome()
    {
        setVariable (home.dir.getFullPathName());
    }
    ~ScratchHome()
    {
        setVariable (previous);
    }

    static void setVariable (const juce::String& value)
    {
#if defined(_WIN32)
        _putenv_s (kVariable, value.toRawUTF8());
#else
        if (value.isEmpty())
            unsetenv (kVariable);
        else
            setenv (kVariable, value.toRawUTF8(), 1);
#endif
    }
};
} // namespace kvtest
