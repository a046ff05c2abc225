#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class KestrivaneAudioProcessor;

class KestrivaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int kWidth = 1200;
    static constexpr int kHeight = 750;

    explicit KestrivaneAudioProcessorEditor (KestrivaneAudioProcessor&);
    ~KestrivaneAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    KestrivaneAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrivaneAudioProcessorEditor)
};
