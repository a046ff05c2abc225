#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

#include "core/PluginProcessor.h"

namespace kvtest
{
// A host transport the tests can place anywhere in a song.
struct FakePlayHead : juce::AudioPlayHead
{
    double bpm = 120.0;
    int numerator = 4;
    bool playing = false;
    bool hasPosition = true;
    double ppq = 0.0; // position of the current block's first sample

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { numerator, 4 });
        if (hasPosition)
            info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }
};

struct Note
{
    int position; // absolute sample
    int note;
    int velocity;
};

inline void setParam (KestrivaneAudioProcessor& p, const char* id, float value)
{
    auto* param = p.getParameterState().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Plays notes through processBlock in host blocks of blockSize and returns the
// stereo output interleaved per channel: [left..., right...].
struct Render
{
    std::vector<float> left, right;
};

inline Render render (KestrivaneAudioProcessor& p, const std::vector<Note>& notes, int length, int blockSize,
                      FakePlayHead* playHead = nullptr, double sampleRate = 48000.0)
{
    Render out;
    out.left.reserve ((size_t) length);
    out.right.reserve ((size_t) length);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const double samplesPerBeat = playHead != nullptr ? sampleRate * 60.0 / playHead->bpm : 0.0;
    const double startPpq = playHead != nullptr ? playHead->ppq : 0.0;

    for (int pos = 0; pos < length; pos += blockSize)
    {
        const int n = std::min (blockSize, length - pos);
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        for (const auto& note : notes)
            if (note.position >= pos && note.position < pos + n)
                midi.addEvent (juce::MidiMessage::noteOn (1, note.note, (juce::uint8) note.velocity),
                               note.position - pos);

        if (playHead != nullptr && playHead->playing)
            playHead->ppq = startPpq + pos / samplesPerBeat;

        p.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            out.left.push_back (buffer.getSample (0, i));
            out.right.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}

inline int firstNonZero (const std::vector<float>& v)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] != 0.0f)
            return (int) i;
    return -1;
}
} // namespace kvtest
